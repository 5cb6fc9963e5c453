// SPDX-License-Identifier: MIT
// File existence, the in-use test and deletion, on the plain system calls.
#include "FileServices.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvetor {

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsDatabaseInUse(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // A file that nobody may write is read-only, even to root who could open it.
    if ((info.st_mode & 0222) == 0) return true;
    // Whatever stops a read-write open with nobody else in counts as in use:
    // the server's flock on an attached database, no write permission.
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return true;
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);  // also gives our lock back
    return locked;
}

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool SameFile(const std::string& first, const std::string& second) {
    struct stat a, b;
    return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

std::string ServerVisiblePath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path.rfind("\\\\", 0) == 0) return path;
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) return path;
    return std::string(here) + "/" + path;
}

}  // namespace kalvetor
