// SPDX-License-Identifier: MIT
// File existence, the in-use test and deletion, on the plain system calls.
#include "FileServices.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvetor {

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsDatabaseInUse(const std::string& path) {
    if (!FileExists(path)) return false;
    // Whatever stops a read-write open with nobody else in counts as in use:
    // the server's flock on an attached database, no write permission.
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return true;
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);  // also gives our lock back
    return locked;
}

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

}  // namespace kalvetor
