// SPDX-License-Identifier: MIT
// The SQL connection of the profile: one database attachment through the
// server, with the transaction that it commits when it closes.
#pragma once

#include <ibase.h>

#include <string>

#include "ParameterBuffer.h"

namespace kalvetor {

class FbClient;
struct Credentials;
class SqlTransaction;

// The database name that reaches the file through the server. A local path is
// given "localhost:" in front (made absolute first): a bare path would open
// the file with the embedded engine of this process instead, which checks no
// password and locks the server out of the file. The named-pipe form of a UNC
// location (\\srv\D:\dir\x.fdb) becomes the TCP form srv:D:\dir\x.fdb, the
// one this platform's client speaks.
std::string ServerDatabaseName(const std::string& connectionPath);

class SqlConnection {
public:
    // Every statement is prepared in this dialect, whatever the database's own.
    static constexpr unsigned short kSqlDialect = 1;

    SqlConnection(const FbClient& client, const Credentials& credentials);
    ~SqlConnection();  // closes quietly
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // Set for each run; kept until the next.
    std::string DatabaseName;

    // The transaction that closing commits; it refers back to this connection.
    void SetDefaultTransaction(SqlTransaction* transaction) { defaultTransaction_ = transaction; }
    SqlTransaction* DefaultTransaction() const { return defaultTransaction_; }

    bool Connected() const { return handle_ != 0; }

    // isc_attach_database with the database parameter buffer. After a failure
    // no handle is held and the server's error is raised.
    void Open();
    // Commits the default transaction if it is still open, rolling it back
    // when the commit fails, then detaches. No handle is held afterwards,
    // whatever failed; the first failure is raised after that.
    void Close();
    void CloseQuietly() noexcept;

    // 01, then 1C with the user name and 1D with the password: nothing else.
    ParameterBuffer BuildParameterBuffer() const;

    const FbClient& Client() const { return client_; }
    isc_db_handle* Handle() { return &handle_; }

private:
    const FbClient& client_;
    const Credentials& credentials_;
    SqlTransaction* defaultTransaction_ = nullptr;
    isc_db_handle handle_ = 0;
};

}  // namespace kalvetor
