// SPDX-License-Identifier: MIT
// The local Firebird server as the integration tests use it: its credentials,
// folders that the server user can write, and databases made with isql-fb.
#pragma once

#include <string>

namespace kalvetor::testing {

// ISC_USER / ISC_PASSWORD from the environment, else the server's own file
// (/etc/firebird/3.0/SYSDBA.password). Both are exported to the environment
// so that isql-fb and the tool's profile find them.
std::string SysdbaUser();
std::string SysdbaPassword();

std::string HostName();

// A fresh folder under /tmp that the firebird user can write; removed with
// everything in it when the object goes.
class ServerFolder {
public:
    ServerFolder();
    ~ServerFolder();
    ServerFolder(const ServerFolder&) = delete;
    ServerFolder& operator=(const ServerFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Runs an isql-fb script (statements ending in ";") against the database at
// path, through the local server; with create, the script starts by creating
// it. Throws std::runtime_error with isql's output when isql fails.
void RunIsql(const std::string& path, const std::string& script, bool create = false);
void CreateDatabase(const std::string& path, const std::string& script = "");

// isql-fb's output of a query, trimmed ("select count(*) from t;" gives the number).
std::string QueryIsql(const std::string& path, const std::string& query);

// An open isql-fb session on the database that holds it attached until the
// object goes; the server then has the file locked.
class HeldConnection {
public:
    explicit HeldConnection(const std::string& path);
    ~HeldConnection();
    HeldConnection(const HeldConnection&) = delete;
    HeldConnection& operator=(const HeldConnection&) = delete;

private:
    int pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

// Runs a shell command; returns its exit status, output in *output when given.
int RunCommand(const std::string& command, std::string* output = nullptr);

}  // namespace kalvetor::testing
