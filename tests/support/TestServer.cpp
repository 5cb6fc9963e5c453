// SPDX-License-Identifier: MIT
#include "TestServer.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kalvetor::testing {

namespace {

// Looks for a line KEY=value and strips one pair of surrounding double quotes; a missing file or
// key gives an empty string, and so does a value of "".
std::string FromPasswordFile(const std::string& key) {
    std::ifstream file("/etc/firebird/3.0/SYSDBA.password");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind(key + "=", 0) != 0) continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

// A non-empty environment value wins; otherwise the file's value, or the fallback when that is
// empty. The result is exported so child processes such as isql-fb inherit it.
std::string Setting(const char* key, const std::string& fallback) {
    const char* value = std::getenv(key);
    if (value && *value) return value;
    std::string fromFile = FromPasswordFile(key);
    std::string result = fromFile.empty() ? fallback : fromFile;
    setenv(key, result.c_str(), 1);
    return result;
}

std::string ServerPath(const std::string& path) { return "localhost:" + path; }

std::string Trim(std::string text) {
    const char* blanks = " \t\r\n";
    text.erase(0, text.find_first_not_of(blanks));
    text.erase(text.find_last_not_of(blanks) + 1);
    return text;
}

}  // namespace

std::string SysdbaUser() { return Setting("ISC_USER", "sysdba"); }
std::string SysdbaPassword() {
    // Called first so the user is exported along with the password.
    SysdbaUser();
    return Setting("ISC_PASSWORD", "");
}

std::string HostName() {
    char name[256] = {};
    // One byte is kept back for the zero the buffer already holds, so a truncated name stays
    // terminated.
    gethostname(name, sizeof name - 1);
    return name;
}

ServerFolder::ServerFolder() {
    char pattern[] = "/tmp/kalvetor-test-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // Opened to everyone so the server process, running as another user, can create databases in
    // it.
    chmod(path_.c_str(), 0777);
}

ServerFolder::~ServerFolder() {
    std::error_code ignored;
    // The error_code form keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

int RunCommand(const std::string& command, std::string* output) {
    // stderr joins stdout, so error text reaches *output too.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    std::array<char, 4096> chunk;
    size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) text.append(chunk.data(), n);
    int status = pclose(pipe);
    if (output) *output = text;
    // A command ended by a signal gives -1, the same as a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// isql-fb reads the script from a file so that nothing secret is on a command line.
std::string IsqlRun(const std::string& path, const std::string& script, bool create) {
    // Makes sure the credentials are exported before isql-fb starts.
    SysdbaPassword();
    // The script file lives in its own scratch folder, removed when this returns.
    ServerFolder scratch;
    std::string scriptFile = scratch.File("script.sql");
    {
        std::ofstream out(scriptFile);
        // With create, the database is named in the script's own create statement, so no database
        // argument goes on the command line.
        if (create) out << "create database '" << ServerPath(path) << "';\n";
        out << script << "\n";
    }
    std::string command = "isql-fb -q -b -m -e -i " + scriptFile;
    if (!create) command += " " + ServerPath(path);
    std::string output;
    if (RunCommand(command, &output) != 0)
        throw std::runtime_error("isql-fb failed on " + path + ":\n" + output);
    return output;
}

}  // namespace

void RunIsql(const std::string& path, const std::string& script, bool create) {
    IsqlRun(path, script, create);
}

void CreateDatabase(const std::string& path, const std::string& script) {
    // A commit is added only after a non-empty script.
    RunIsql(path, script + (script.empty() ? "" : "\ncommit;"), true);
}

std::string QueryIsql(const std::string& path, const std::string& query) {
    SysdbaPassword();
    ServerFolder scratch;
    std::string scriptFile = scratch.File("query.sql");
    {
        std::ofstream out(scriptFile);
        // Without headings, the trimmed output of a one-value query is just the value, such as 40.
        out << "set heading off;\n" << query << "\n";
    }
    std::string output;
    if (RunCommand("isql-fb -q -b -i " + scriptFile + " " + ServerPath(path), &output) != 0)
        throw std::runtime_error("isql-fb failed on " + path + ":\n" + output);
    return Trim(output);
}

HeldConnection::HeldConnection(const std::string& path) {
    SysdbaPassword();
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    // In the child, stdin reads the parent's pipe and both stdout and stderr write to the other
    // pipe; 127 is the exit code if isql-fb cannot be started.
    if (pid_ == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        dup2(fromChild[1], 2);
        close(toChild[1]);
        close(fromChild[0]);
        std::string target = ServerPath(path);
        execlp("isql-fb", "isql-fb", "-q", target.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    // The marker is built by concatenation so the echoed statement never contains KVREADY; only a
    // result row does, which shows the attachment is made.
    const std::string ask = "select 'KV' || 'READY' from rdb$database;\n";
    if (write(input_, ask.data(), ask.size()) != static_cast<ssize_t>(ask.size()))
        throw std::runtime_error("cannot talk to isql-fb");
    std::string seen;
    char chunk[512];
    ssize_t n;
    // Reads until the marker appears or isql closes its output.
    while (seen.find("KVREADY") == std::string::npos &&
           (n = read(fromChild[0], chunk, sizeof chunk)) > 0)
        seen.append(chunk, n);
    // The read end stays open until isql has quit: a closed pipe would kill
    // it with SIGPIPE at its next line, and the database would be let go.
    output_ = fromChild[0];
    if (seen.find("KVREADY") == std::string::npos)
        throw std::runtime_error("isql-fb could not attach " + path + ":\n" + seen);
}

HeldConnection::~HeldConnection() {
    // quit lets isql detach by itself, and closing the pipe then gives it end of input as well.
    if (input_ >= 0) {
        const char quit[] = "quit;\n";
        ssize_t ignored = write(input_, quit, sizeof quit - 1);
        (void)ignored;
        close(input_);
    }
    if (output_ >= 0) {
        char chunk[512];
        // Drained to end of file, which comes when isql exits, before the process is reaped.
        while (read(output_, chunk, sizeof chunk) > 0) {
        }
        close(output_);
    }
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

}  // namespace kalvetor::testing
