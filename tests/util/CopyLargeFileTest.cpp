// SPDX-License-Identifier: MIT
// A source beyond 2 GiB: the counts do not overflow and the gauge reaches 100.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "CopyFixture.h"
#include "CopyWithProgress.h"

namespace kalvetor {
namespace {

constexpr std::int64_t kSize = 3LL * 1024 * 1024 * 1024;
constexpr std::int64_t kBlocks = kSize / 16384;

TEST(CopyLargeFileTest, ThreeGibibytesMoveTheGaugeToTheEnd) {
    testing::ServerFolder folder;
    struct statvfs disk;
    ASSERT_EQ(statvfs(folder.Path().c_str(), &disk), 0);
    if (static_cast<std::int64_t>(disk.f_bavail) * disk.f_frsize < kSize + kSize / 4)
        GTEST_SKIP() << "less than 3.75 GiB free under " << folder.Path();

    // Sparse, with a mark at the very end to prove the last block arrives.
    const std::string source = folder.File("big.fdb");
    const std::string destination = folder.File("big-copy.fdb");
    const std::string mark = "end!";
    {
        const int fd = open(source.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, kSize), 0);
        ASSERT_EQ(pwrite(fd, mark.data(), mark.size(), kSize - mark.size()),
                  static_cast<ssize_t>(mark.size()));
        close(fd);
    }

    testing::Log log;
    testing::RecordingGauge gauge(log);
    CopyWithProgress(source, destination, gauge);

    const std::int64_t copied = testing::FileSize(destination);
    std::string tail(mark.size(), '\0');
    const int fd = open(destination.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = pread(fd, tail.data(), tail.size(), kSize - mark.size());
    close(fd);
    unlink(destination.c_str());  // 3 GiB on disk: gone at once

    EXPECT_EQ(copied, kSize);
    EXPECT_EQ(got, static_cast<ssize_t>(mark.size()));
    EXPECT_EQ(tail, mark);
    // One start, one update per further block and one for the empty pass.
    const auto& progress = gauge.progress;
    ASSERT_EQ(static_cast<std::int64_t>(progress.size()), 1 + (kBlocks - 1) + 1);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress[progress.size() / 2], 50);
    EXPECT_EQ(progress[progress.size() - 2], 100);
    EXPECT_EQ(progress.back(), 100);
}

}  // namespace
}  // namespace kalvetor
