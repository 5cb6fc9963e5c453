// SPDX-License-Identifier: MIT
#include "DataModulePodaci.h"

namespace kalvetor {

namespace {

// Ten lines, each ended by CR LF. Every user index is named, active or not;
// the indexes that a foreign key refers to come before the foreign keys.
constexpr const char* kActivationBlock =
    "EXECUTE BLOCK AS\r\n"
    "DECLARE VARIABLE stmt VARCHAR(1000);\r\n"
    "BEGIN\r\n"
    "for select 'ALTER INDEX '||rdb$index_name ||' ACTIVE;'\r\n"
    "from rdb$indices\r\n"
    "where (rdb$system_flag is null or rdb$system_flag = 0)\r\n"
    "order by rdb$foreign_key nulls first\r\n"
    "into :stmt\r\n"
    "do EXECUTE STATEMENT :stmt;\r\n"
    "END\r\n";

}  // namespace

TDMPodaci::TDMPodaci() : TDMPodaci(FbClient::DefaultLibraryName()) {}

TDMPodaci::TDMPodaci(const std::string& libraryName)
    : client_(libraryName),
      credentials_(Credentials::Load()),
      IBaza(client_, credentials_),
      ITransaction(IBaza),
      IBBackup(ServiceKind::Backup, client_, credentials_),
      IBRestore(ServiceKind::Restore, client_, credentials_),
      IBValidate(ServiceKind::Validation, client_, credentials_),
      AktivirajIndexe(IBaza, ITransaction),
      PregledBaze(IBaza, ITransaction) {
    IBaza.SetDefaultTransaction(&ITransaction);
    AktivirajIndexe.SQL = kActivationBlock;
}

// A connection still open at the end commits its transaction, as closing
// it always does.
TDMPodaci::~TDMPodaci() { IBaza.CloseQuietly(); }

}  // namespace kalvetor
