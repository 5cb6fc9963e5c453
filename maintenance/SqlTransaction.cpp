// SPDX-License-Identifier: MIT
#include "SqlTransaction.h"

#include <algorithm>
#include <exception>

#include "FbClient.h"
#include "ServerError.h"
#include "SqlConnection.h"
#include "SqlDataset.h"

namespace kalvetor {

namespace {

// One entry of isc_start_multiple's list, laid out as the client library reads it.
struct TransactionEntry {
    // The field order and types must stay as they are, because isc_start_multiple reads the entry
    // array by this layout: the pointer to the connection's handle first, then the buffer's length
    // and bytes.
    isc_db_handle* database;
    ISC_LONG bufferLength;
    const char* buffer;
};

}  // namespace

SqlTransaction::SqlTransaction(SqlConnection& database) : database_(database) {}

// Rolls back first, then clears the connection's default only when it is this object, so another
// transaction set as default is left in place.
SqlTransaction::~SqlTransaction() {
    RollbackQuietly();
    if (database_.DefaultTransaction() == this) database_.SetDefaultTransaction(nullptr);
}

ParameterBuffer SqlTransaction::BuildParameterBuffer() {
    ParameterBuffer tpb(ParameterBuffer::Kind::Transaction, isc_tpb_version3);
    tpb.AddFlag(isc_tpb_read_committed).AddFlag(isc_tpb_rec_version).AddFlag(isc_tpb_nowait);
    return tpb;
}

void SqlTransaction::Start() {
    if (Active()) throw Error("The transaction is already started");
    if (!database_.Connected()) throw Error("The database is not connected");
    const ParameterBuffer tpb = BuildParameterBuffer();
    // The entry points into tpb, which lives until the end of Start, so the buffer stays valid for
    // the whole call.
    TransactionEntry entry{database_.Handle(), tpb.Length(), tpb.Data()};
    ISC_STATUS_ARRAY status = {};
    database_.Client().isc_start_multiple(status, &handle_, 1, &entry);
    // The handle is reset before CheckStatus throws, so Active() stays false and a later
    // StartIfNeeded tries to start again.
    if (Failed(status)) handle_ = 0;
    CheckStatus(database_.Client(), status);
}

// Every registered dataset is freed even when one of them throws; only the first failure is kept
// and rethrown after the loop.
void SqlTransaction::ReleaseStatements() {
    std::exception_ptr failure;
    for (SqlDataset* dataset : datasets_) {
        try {
            dataset->FreeHandle();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

void SqlTransaction::Commit() {
    if (!Active()) return;
    // If releasing a statement throws, no commit is sent and the handle is kept, so the
    // transaction is still active.
    ReleaseStatements();
    ISC_STATUS_ARRAY status = {};
    database_.Client().isc_commit_transaction(status, &handle_);
    CheckStatus(database_.Client(), status);
    // Cleared only after CheckStatus passes, which is how a failed commit leaves the transaction
    // open.
    handle_ = 0;
}

void SqlTransaction::Rollback() {
    if (!Active()) return;
    std::exception_ptr failure;
    try {
        // A release failure is held back so that the rollback is still sent and the handle
        // cleared; that failure is then rethrown in place of the server's status.
        ReleaseStatements();
    } catch (...) {
        failure = std::current_exception();
    }
    ISC_STATUS_ARRAY status = {};
    database_.Client().isc_rollback_transaction(status, &handle_);
    handle_ = 0;
    if (failure) std::rethrow_exception(failure);
    CheckStatus(database_.Client(), status);
}

void SqlTransaction::RollbackQuietly() noexcept {
    try {
        Rollback();
    } catch (...) {
    }
    // Runs after the catch as well, so the transaction counts as ended even if Rollback threw.
    handle_ = 0;
}

void SqlTransaction::AddDataset(SqlDataset* dataset) { datasets_.push_back(dataset); }

void SqlTransaction::RemoveDataset(SqlDataset* dataset) {
    // Erase-remove drops every copy of the pointer; a pointer that was never added changes
    // nothing.
    datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), dataset), datasets_.end());
}

}  // namespace kalvetor
