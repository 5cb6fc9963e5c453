// SPDX-License-Identifier: MIT
// The file checks that the actions make before they touch a database.
#pragma once

#include <string>

namespace kalvetor {

// True only for an existing regular file (a folder does not count).
bool FileExists(const std::string& path);

// True when the file exists and cannot be opened read-write with nobody else
// in: the Firebird server holds a flock on every database it has attached; a
// file without write permission is read-only. Keeps nothing open, never throws.
bool IsDatabaseInUse(const std::string& path);

// Removes the file; whatever that meets is the caller's to ignore.
bool DeleteFile(const std::string& path);

// True when both paths name one existing file (one inode, whatever the names).
bool SameFile(const std::string& first, const std::string& second);

// A relative local path made absolute against this process's folder, so that
// the server, whose own folder differs, works on the file the tool checked.
// Absolute and UNC paths stay as they are.
std::string ServerVisiblePath(const std::string& path);

}  // namespace kalvetor
