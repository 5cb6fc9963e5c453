// SPDX-License-Identifier: MIT
// File existence, the in-use test on plain files, and deletion.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "FileServices.h"
#include "TestServer.h"

namespace kalvetor {
namespace {

class FileServicesTest : public ::testing::Test {
protected:
    // The stream is a temporary, so it is closed again before any test body runs.
    void SetUp() override { std::ofstream(file) << "data"; }

    testing::ServerFolder folder;
    const std::string file = folder.File("firma.fdb");
    // Never created by any test, so it stays absent.
    const std::string missing = folder.File("missing.fdb");
};

// By these cases, only regular files count: not folders, not a link to a folder, and not the empty
// name.
TEST_F(FileServicesTest, OnlyRegularFilesExist) {
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(missing));
    EXPECT_FALSE(FileExists(folder.Path()));
    const std::string linkToFolder = folder.File("folder-link");
    ASSERT_EQ(symlink(folder.Path().c_str(), linkToFolder.c_str()), 0);
    EXPECT_FALSE(FileExists(linkToFolder));
    EXPECT_FALSE(FileExists(""));
}

TEST_F(FileServicesTest, MissingFileAndFolderAreNotInUse) {
    // Paths that cannot be opened as files are reported as not in use, rather than failing.
    EXPECT_FALSE(IsDatabaseInUse(missing));
    EXPECT_FALSE(IsDatabaseInUse(folder.Path()));
}

TEST_F(FileServicesTest, FreeFileIsNotInUseAndStaysFree) {
    // Checking the free file must itself leave no lock, or the exclusive lock below would fail.
    EXPECT_FALSE(IsDatabaseInUse(file));
    // The test kept no descriptor and no lock behind.
    const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    close(fd);
}

TEST_F(FileServicesTest, AnyLockOfAnotherHolderMeansInUse) {
    for (int lock : {LOCK_EX, LOCK_SH}) {
        // A read-only open suffices even for LOCK_EX, because flock ignores the open mode.
        const int holder = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(holder, lock | LOCK_NB), 0);
        EXPECT_TRUE(IsDatabaseInUse(file)) << "lock " << lock;
        close(holder);
        // Closing the holder drops its lock, and the file is free again at once.
        EXPECT_FALSE(IsDatabaseInUse(file)) << "lock " << lock;
    }
}

// The in-use test run by the user nobody, for whom file permissions count
// (root opens a read-only file anyway). 1 in use, 0 not, else a failure.
int InUseForNobody(const std::string& path) {
    // The result is -1 when the system has no nobody account, which makes the EXPECT_EQ fail.
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) return -1;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    // Forking confines the identity change to the child; the test process stays root.
    const pid_t child = fork();
    if (child == 0) {
        // Groups and group ID change first, because after setuid to nobody the right to change
        // them is gone. Exit code 3 reports a failed switch.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(3);
        // _exit skips the test framework's exit handlers and destructors inside the child.
        _exit(IsDatabaseInUse(path) ? 1 : 0);
    }
    int status = 0;
    // A crashed child or a failed wait or fork gives -1.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(FileServicesTest, ReadOnlyFileIsInUse) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the check as nobody";
    const std::string writable = folder.File("writable.fdb");
    std::ofstream(writable) << "data";
    ASSERT_EQ(chmod(writable.c_str(), 0666), 0);
    // 0444 lets nobody open the file only for reading.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);

    EXPECT_EQ(InUseForNobody(writable), 0);
    EXPECT_EQ(InUseForNobody(file), 1);
    // Root could open it, but the file is read-only all the same.
    EXPECT_TRUE(IsDatabaseInUse(file));
    EXPECT_FALSE(IsDatabaseInUse(writable));
}

TEST_F(FileServicesTest, SameFileFollowsTheInodeNotTheName) {
    const std::string link = folder.File("link.fdb");
    ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
    const std::string other = folder.File("other.fdb");
    std::ofstream(other) << "data";
    // SameFile compares file identity, not names: a hard link and a path through "." both match,
    // while a missing file does not.
    EXPECT_TRUE(SameFile(file, link));
    EXPECT_TRUE(SameFile(file, folder.Path() + "/./firma.fdb"));
    EXPECT_FALSE(SameFile(file, other));
    EXPECT_FALSE(SameFile(file, folder.File("missing.fdb")));
}

TEST_F(FileServicesTest, DeleteRemovesTheFile) {
    EXPECT_TRUE(DeleteFile(file));
    EXPECT_FALSE(FileExists(file));
    // Deleting again fails because the file is already gone.
    EXPECT_FALSE(DeleteFile(file));
}

}  // namespace
}  // namespace kalvetor
