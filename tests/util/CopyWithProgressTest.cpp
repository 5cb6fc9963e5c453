// SPDX-License-Identifier: MIT
// The safety copy: gauge steps, event processing between blocks, locks, errors.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "CopyFixture.h"
#include "CopyWithProgress.h"
#include "Error.h"

namespace kalvetor {
namespace {

using testing::EventRecorder;
using testing::FileSize;
using testing::Log;
using testing::Message;
using testing::RandomBytes;
using testing::ReadFile;
using testing::RecordingGauge;
using testing::WriteFile;

// Whether another open of the file could take the flock `operation` now.
bool CanLock(const std::string& path, int operation) {
    // The probe opens read-only because flock does not depend on the open mode. A failed open
    // counts as "cannot lock".
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // LOCK_NB makes a conflicting lock fail at once instead of blocking the test. Because this is
    // a separate open of the file, it also conflicts with locks that the copy holds in this same
    // process.
    const bool locked = flock(fd, operation | LOCK_NB) == 0;
    // Closing the only descriptor of this open drops any lock just taken, so the probe leaves
    // nothing behind for later checks.
    close(fd);
    return locked;
}

// The descriptor that this process holds open on path, or -1.
int DescriptorOf(const std::string& path) {
    // Each entry of /proc/self/fd is a symlink named by a descriptor number and pointing at the
    // opened path. This makes the helper Linux-only.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code failed;
        // The error_code overload keeps an entry that vanishes during the walk from throwing. The
        // match is on exact text, so path must be spelled as the copy opened it.
        if (std::filesystem::read_symlink(entry.path(), failed) == path && !failed)
            return std::stoi(entry.path().filename().string());
    }
    return -1;
}

// The text of the Error that the copy raises, or "no error".
std::string CopyError(const std::string& source, const std::string& destination,
                      ProgressGauge& gauge) {
    // Only Error is caught here; any other exception escapes and fails the test.
    try {
        CopyWithProgress(source, destination, gauge);
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

// Each test gets a fresh folder. The destination name has the dated safety-copy form, but
// CopyWithProgress takes it as given.
class CopyTest : public ::testing::Test {
protected:
    testing::ServerFolder folder;
    Log log;
    // The gauge appends to log, so log must be declared and built before it.
    RecordingGauge gauge{log};
    // Members are initialized in declaration order, so folder exists before these names are
    // derived from it.
    const std::string source = folder.File("firma.fdb");
    const std::string destination = folder.File("firma-20240307-090502.fdb");
};

struct SequenceCase {
    const char* name;
    std::size_t size;
    // The exact sequence of gauge calls and event processings expected in the shared log.
    Log expected;
};

class CopySequenceTest : public CopyTest, public ::testing::WithParamInterface<SequenceCase> {};

// Each "events N" is one processing of pending events, N the bytes then in
// the destination: events run before each read and after each gauge update,
// never before the first block.
TEST_P(CopySequenceTest, GaugeAndEventsFollowTheBlocks) {
    const SequenceCase& c = GetParam();
    // The seed fixes the bytes, so a failure repeats with the same content.
    const std::string bytes = RandomBytes(c.size, 7);
    WriteFile(source, bytes);
    // The recorder writes into the same log as the gauge, so "events" entries interleave with
    // gauge entries in the order they happen.
    EventRecorder recorder(log, destination);

    CopyWithProgress(source, destination, gauge);

    EXPECT_EQ(log, c.expected);
    EXPECT_EQ(ReadFile(destination), bytes);
    // The recorder's event was pending all along; it waited only for processing.
    const int during = recorder.deliveries;
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.deliveries, during + 1);
}

// The gauge is set to range 0..100 at value 0 before any block is read. An empty source ends right
// there, with no events.
const Log kStart = {"min 0", "max 100", "progress 0"};

// Appends the per-block entries after the three start entries.
Log Start(std::initializer_list<std::string> rest) {
    Log log = kStart;
    log.insert(log.end(), rest);
    return log;
}

// In ThreeBlocks, the first block gets no update of its own. After the second, 32768 of 49152
// bytes is 66.7 percent, logged as 67. The third reaches 100, and the final read of zero bytes
// logs 100 once more.
INSTANTIATE_TEST_SUITE_P(
    Blocks, CopySequenceTest,
    ::testing::Values(
        SequenceCase{"Empty", 0, kStart},
        SequenceCase{"OneBlock", 16384, Start({"events 16384", "progress 100", "repaint",
                                               "events 16384"})},
        SequenceCase{"OneBlockAndOneByte", 16385,
                     Start({"events 16384", "progress 100", "repaint", "events 16385",
                            "events 16385", "progress 100", "repaint", "events 16385"})},
        SequenceCase{"ThreeBlocks", 49152,
                     Start({"events 16384", "progress 67", "repaint", "events 32768",
                            "events 32768", "progress 100", "repaint", "events 49152",
                            "events 49152", "progress 100", "repaint", "events 49152"})}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

// The updates are 2/8 through 8/8 of the file, plus the empty pass. 37.5 rounds to 38 and 62.5 to
// 62, showing that ties go to the even neighbour.
TEST_F(CopyTest, HalfPercentsGoToTheEvenNeighbour) {
    // Eight blocks: 37.5, 62.5 and 87.5 percent on the way.
    WriteFile(source, RandomBytes(8 * 16384, 3));
    CopyWithProgress(source, destination, gauge);
    EXPECT_EQ(gauge.progress, (std::vector<int>{0, 25, 38, 50, 62, 75, 88, 100, 100}));
}

TEST_F(CopyTest, SourceSharedAndDestinationExclusiveWhileCopying) {
    WriteFile(source, RandomBytes(49152, 5));
    bool checked = false, sourceReadable = false, sourceWritable = true, copyOpenable = true;
    // The value 0 update comes before any data is read. The first non-zero update arrives
    // mid-copy, while both files are open and locked.
    gauge.onProgress = [&](int value) {
        if (value == 0) return;  // before the first block
        checked = true;
        sourceReadable = CanLock(source, LOCK_SH);
        sourceWritable = CanLock(source, LOCK_EX);
        copyOpenable = CanLock(destination, LOCK_SH);
        // Clearing the callback makes the lock probes run only once.
        gauge.onProgress = nullptr;
    };

    CopyWithProgress(source, destination, gauge);

    ASSERT_TRUE(checked);
    EXPECT_TRUE(sourceReadable);
    EXPECT_FALSE(sourceWritable);
    EXPECT_FALSE(copyOpenable);
    // After the copy returns, both locks are released.
    EXPECT_TRUE(CanLock(source, LOCK_EX));
    EXPECT_TRUE(CanLock(destination, LOCK_EX));
}

// The destination starts five times longer than the source. Equal contents afterwards prove it was
// truncated, not just overwritten in front.
TEST_F(CopyTest, ExistingDestinationIsReplaced) {
    const std::string bytes = RandomBytes(20000, 9);
    WriteFile(source, bytes);
    // 100000 bytes against a 20000-byte source.
    WriteFile(destination, std::string(100000, 'x'));
    CopyWithProgress(source, destination, gauge);
    EXPECT_EQ(ReadFile(destination), bytes);
}

TEST_F(CopyTest, CopyGetsNoWiderPermissionsThanTheSource) {
    // A fixed umask of 022 makes the expected modes independent of the environment.
    const mode_t saved = umask(022);
    // The pairs fit the source mode without execute bits, narrowed by the umask. For example, 0755
    // gives 0644 and 0666 gives 0644.
    for (const auto& [sourceMode, copyMode] : {std::pair<mode_t, mode_t>{0640, 0640},
                                               {0666, 0644}, {0755, 0644}, {0600, 0600}}) {
        WriteFile(source, "x");
        chmod(source.c_str(), sourceMode);
        // Removing the copy first means each round creates it anew, so its mode comes from that
        // creation.
        unlink(destination.c_str());
        CopyWithProgress(source, destination, gauge);
        struct stat info;
        ASSERT_EQ(stat(destination.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, copyMode) << std::oct << sourceMode;
    }
    umask(saved);
}

TEST_F(CopyTest, MissingSourceCreatesNothingAndLeavesTheGauge) {
    // Nothing is logged, so the source is opened before the gauge is touched.
    EXPECT_EQ(CopyError(source, destination, gauge),
              "Cannot open file \"" + source + "\". " + Message(ENOENT));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(FileSize(destination), -1);
}

TEST_F(CopyTest, ErrorNamesTheFullPath) {
    const std::string relative = "kalvetor-no-such-database.fdb";
    // The message carries the relative name made absolute against the working directory.
    const std::string full = (std::filesystem::current_path() / relative).string();
    EXPECT_EQ(CopyError(relative, destination, gauge),
              "Cannot open file \"" + full + "\". " + Message(ENOENT));
}

TEST_F(CopyTest, FolderIsNoSource) {
    // A folder as source is refused with EISDIR, and no destination appears.
    EXPECT_EQ(CopyError(folder.Path(), destination, gauge),
              "Cannot open file \"" + folder.Path() + "\". " + Message(EISDIR));
    EXPECT_EQ(FileSize(destination), -1);
}

TEST_F(CopyTest, DestinationInMissingFolderIsReported) {
    WriteFile(source, RandomBytes(100, 1));
    const std::string target = folder.File("missing/firma.fdb");
    // The log holds only the start, so the gauge is set before the destination is created. The
    // lock probe shows the source descriptor was closed on this error path.
    EXPECT_EQ(CopyError(source, target, gauge),
              "Cannot create file \"" + target + "\". " + Message(ENOENT));
    EXPECT_EQ(log, kStart);
    EXPECT_TRUE(CanLock(source, LOCK_EX)) << "the source was left open";
}

// A hard link gives a second name for the same inode. flock locks belong to the inode, so an
// exclusive lock on the destination meets the copy's own lock on the source. The expected
// EWOULDBLOCK fits that.
TEST_F(CopyTest, SourceIsNeverItsOwnDestination) {
    const std::string bytes = RandomBytes(40000, 2);
    WriteFile(source, bytes);
    const std::string otherName = folder.File("same-file.fdb");
    ASSERT_EQ(link(source.c_str(), otherName.c_str()), 0);

    for (const std::string& target : {source, otherName}) {
        EXPECT_EQ(CopyError(source, target, gauge),
                  "Cannot create file \"" + target + "\". " + Message(EWOULDBLOCK));
        // Unchanged source bytes show the refusal comes before anything truncates the file.
        EXPECT_EQ(ReadFile(source), bytes);
    }
}

TEST_F(CopyTest, LinkUnderTheCopysNameIsNotFollowed) {
    WriteFile(source, RandomBytes(1000, 6));
    const std::string victim = folder.File("victim.conf");
    WriteFile(victim, "keep me");
    ASSERT_EQ(symlink(victim.c_str(), destination.c_str()), 0);
    // ELOOP is what open with O_NOFOLLOW reports when the last path component is a symlink.
    EXPECT_EQ(CopyError(source, destination, gauge),
              "Cannot create file \"" + destination + "\". " + Message(ELOOP));
    EXPECT_EQ(ReadFile(victim), "keep me");
}

TEST_F(CopyTest, FailingWriteIsReported) {
    WriteFile(source, RandomBytes(49152, 4));
    // /dev/full accepts the open, but every write fails with ENOSPC. The first write already
    // fails, before any update beyond the start.
    EXPECT_EQ(CopyError(source, "/dev/full", gauge),
              std::string("Cannot write file \"/dev/full\". ") + Message(ENOSPC));
    EXPECT_EQ(log, kStart);
}

TEST_F(CopyTest, WriteFailingMidwayIsReportedNotFinished) {
    WriteFile(source, RandomBytes(49152, 4));
    gauge.onProgress = [&](int value) {
        if (value == 0) return;
        // From now on every write into the copy meets a full disk.
        const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
        // dup2 swaps what the copy's descriptor number refers to, without the copy noticing.
        dup2(full, DescriptorOf(destination));
        close(full);
    };
    EXPECT_EQ(CopyError(source, destination, gauge),
              "Cannot write file \"" + destination + "\". " + Message(ENOSPC));
    // The switch happens at the 67 update, after the second block, so the third write fails and no
    // 100 is reported.
    EXPECT_EQ(gauge.progress, (std::vector<int>{0, 67}));
}

TEST_F(CopyTest, ReadFailingMidwayIsReportedNotFinished) {
    WriteFile(source, RandomBytes(49152, 4));
    gauge.onProgress = [&](int value) {
        if (value == 0) return;
        // The source's descriptor now refuses reading.
        const int writeOnly = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // A write-only descriptor under the same number makes the next read fail with EBADF.
        dup2(writeOnly, DescriptorOf(source));
        close(writeOnly);
    };
    EXPECT_EQ(CopyError(source, destination, gauge),
              "Cannot read file \"" + source + "\". " + Message(EBADF));
    EXPECT_EQ(gauge.progress, (std::vector<int>{0, 67}));
    // The two blocks written before the failing read stay in the destination: 2 × 16384 bytes.
    EXPECT_EQ(FileSize(destination), 32768);
}

// A pipe as destination, read slowly while signals keep interrupting the
// copy: writes come back short or with EINTR, and no byte may go missing.
TEST_F(CopyTest, ShortAndInterruptedWritesAreCompleted) {
    // 2 MiB is far more than a pipe buffer holds, so the writes must block and be cut short
    // repeatedly.
    const std::string bytes = RandomBytes(2 * 1024 * 1024, 8);
    WriteFile(source, bytes);
    ASSERT_EQ(mkfifo(destination.c_str(), 0600), 0);

    struct sigaction nothing {}, saved{};
    nothing.sa_handler = [](int) {};
    sigemptyset(&nothing.sa_mask);
    nothing.sa_flags = 0;  // no SA_RESTART: interrupted calls return early
    sigaction(SIGUSR1, &nothing, &saved);

    std::string received;
    std::thread reader([&] {
        // Opening a FIFO for reading blocks until a writer opens it, so this thread waits for the
        // copy to open its destination.
        const int fd = open(destination.c_str(), O_RDONLY | O_CLOEXEC);
        char chunk[3000];
        for (;;) {
            const ssize_t n = read(fd, chunk, sizeof chunk);
            // A read of zero means every writer has closed the pipe.
            if (n == 0) break;
            if (n > 0) received.append(chunk, static_cast<std::size_t>(n));
            // Reading slowly keeps the pipe full, so the copy's writes block while signals arrive.
            usleep(20);
        }
        close(fd);
    });
    std::atomic<bool> copying{true};
    // pthread_kill aims each signal at the copying thread alone, not at the reader.
    const pthread_t copier = pthread_self();
    std::thread signaller([&] {
        while (copying) {
            pthread_kill(copier, SIGUSR1);
            usleep(50);
        }
    });

    const std::string outcome = CopyError(source, destination, gauge);
    copying = false;
    signaller.join();
    // Should the copy have failed before opening the pipe, release the reader.
    const int unblock = open(destination.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (unblock >= 0) close(unblock);
    reader.join();
    // The handler is restored only after both helper threads are gone, since none of them can
    // raise the signal any more.
    sigaction(SIGUSR1, &saved, nullptr);

    EXPECT_EQ(outcome, "no error");
    // EXPECT_TRUE avoids printing 2 MiB of bytes on failure; the message gives the counts instead.
    EXPECT_TRUE(received == bytes) << "received " << received.size() << " of " << bytes.size();
}

}  // namespace
}  // namespace kalvetor
