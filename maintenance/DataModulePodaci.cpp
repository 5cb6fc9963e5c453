// SPDX-License-Identifier: MIT
#include "DataModulePodaci.h"

namespace kalvetor {

TDMPodaci::TDMPodaci() : TDMPodaci(FbClient::DefaultLibraryName()) {}

TDMPodaci::TDMPodaci(const std::string& libraryName)
    : client_(libraryName),
      credentials_(Credentials::Load()),
      IBBackup(ServiceKind::Backup, client_, credentials_),
      IBRestore(ServiceKind::Restore, client_, credentials_),
      IBValidate(ServiceKind::Validation, client_, credentials_) {}

}  // namespace kalvetor
