// SPDX-License-Identifier: MIT
#include "SqlConnection.h"

#include <exception>

#include "Credentials.h"
#include "FileServices.h"
#include "FbClient.h"
#include "ServerError.h"
#include "SqlTransaction.h"

namespace kalvetor {

// A prefix test for two backslashes. For \\srv\D:\x.fdb the next backslash is at 5, giving "srv" +
// ":" + "D:\x.fdb". A name with no further backslash is returned unchanged.
std::string ServerDatabaseName(const std::string& connectionPath) {
    if (connectionPath.rfind("\\\\", 0) == 0) {
        // This client has no named pipes: \\srv\D:\x.fdb goes as srv:D:\x.fdb over TCP.
        const std::string::size_type end = connectionPath.find('\\', 2);
        if (end == std::string::npos) return connectionPath;
        return connectionPath.substr(2, end - 2) + ":" + connectionPath.substr(end + 1);
    }
    return "localhost:" + ServerVisiblePath(connectionPath);
}

SqlConnection::SqlConnection(const FbClient& client, const Credentials& credentials)
    : client_(client), credentials_(credentials) {}

SqlConnection::~SqlConnection() { CloseQuietly(); }

ParameterBuffer SqlConnection::BuildParameterBuffer() const {
    // The buffer holds the version byte, then the user name and the password, each with a one-byte
    // length. More than 255 bytes in either throws.
    ParameterBuffer dpb(ParameterBuffer::Kind::Database, isc_dpb_version1);
    dpb.AddText(isc_dpb_user_name, credentials_.userName);
    dpb.AddText(isc_dpb_password, credentials_.password);
    return dpb;
}

void SqlConnection::Open() {
    if (Connected()) return;
    const ParameterBuffer dpb = BuildParameterBuffer();
    ISC_STATUS_ARRAY status = {};
    client_.isc_attach_database(status, 0, DatabaseName.c_str(), &handle_, dpb.Length(),
                                dpb.Data());
    // The library may have written the handle, so it is reset to keep Connected false after a
    // failure.
    if (Failed(status)) handle_ = 0;
    CheckStatus(client_, status);
}

void SqlConnection::Close() {
    if (!Connected()) return;
    std::exception_ptr failure;
    // The default transaction is committed before detaching. If the commit fails, a quiet rollback
    // ends it so the detach is not made with it still open.
    if (defaultTransaction_ && defaultTransaction_->Active()) {
        try {
            defaultTransaction_->Commit();
        } catch (...) {
            failure = std::current_exception();
            // Ended either way: a failed rollback drops the handle as well.
            defaultTransaction_->RollbackQuietly();
        }
    }
    ISC_STATUS_ARRAY status = {};
    client_.isc_detach_database(status, &handle_);
    // The handle is cleared whatever the detach reported.
    handle_ = 0;
    // A commit failure is raised in preference to any detach failure.
    if (failure) std::rethrow_exception(failure);
    CheckStatus(client_, status);
}

void SqlConnection::CloseQuietly() noexcept {
    try {
        Close();
    } catch (...) {
        // Clears the handle even when Close threw before reaching its own reset.
        handle_ = 0;
    }
}

}  // namespace kalvetor
