// SPDX-License-Identifier: MIT
// A database location (local path or \\server\D\dir\file.fdb) turned into the
// forms that the Services Manager and the SQL connection need. Pure text
// operations apart from asking the system for the computer name.
#pragma once

#include <string>

namespace kalvetor {

// The index-th token of text, cut at separator and counted from 1; a token
// counts only when a separator follows it (the blank separator excepted).
std::string ExtractToken(std::string text, char separator, int index);

// This computer's network name (gethostname), empty when it cannot be read.
std::string LocalComputerName();

// The host whose Services Manager serves the location.
std::string ServiceServerName(const std::string& location);

// The database path as the server sees it: \\srv\D\x.fdb gives D:\x.fdb.
std::string ServiceDatabasePath(const std::string& location);

// The SQL connection string: \\srv\D\x.fdb gives \\srv\D:\x.fdb.
std::string SqlConnectionPath(const std::string& location);

}  // namespace kalvetor
