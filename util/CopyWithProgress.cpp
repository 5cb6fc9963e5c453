// SPDX-License-Identifier: MIT
// The safety copy: 16 KiB blocks, a moving gauge, window events between blocks.
#include "CopyWithProgress.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>

#include "Error.h"

namespace kalvetor {

namespace {

constexpr std::size_t kBlockSize = 16384;
// Written data is handed to the disk in stretches of this size as the copy
// goes (see StartWriteback).
constexpr std::int64_t kWritebackChunk = 8 * 1024 * 1024;

// Owns one descriptor; closing it also gives back its flock.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ~FileHandle() {
        if (fd_ >= 0) close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle& operator=(FileHandle&&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// The full path, as the user is shown it in an error.
std::string FullPath(const std::string& path) {
    std::error_code failed;
    const auto full = std::filesystem::absolute(path, failed);
    return failed ? path : full.lexically_normal().string();
}

[[noreturn]] void Fail(const char* verb, const std::string& path, int error) {
    throw Error(std::string("Cannot ") + verb + " file \"" + FullPath(path) + "\". " +
                std::strerror(error));
}

// A signal that interrupts the open (a slow device, a pipe) is not a failure.
int OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
    for (;;) {
        const int fd = open(path.c_str(), flags, mode);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

// Others may go on reading the source, nobody may write it: the server opens
// a database only after taking its exclusive flock.
FileHandle OpenSource(const std::string& path) {
    FileHandle file(OpenRetrying(path, O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) Fail("open", path, errno);
    struct stat info;
    if (fstat(file.Get(), &info) != 0) Fail("open", path, errno);
    if (S_ISDIR(info.st_mode)) Fail("open", path, EISDIR);
    if (flock(file.Get(), LOCK_SH | LOCK_NB) != 0) Fail("open", path, errno);
    return file;
}

std::int64_t SizeOf(const FileHandle& file, const std::string& path) {
    struct stat info;
    if (fstat(file.Get(), &info) != 0) Fail("read", path, errno);
    return info.st_size;
}

// The copy holds the database's data: it gets the source's read and write
// permissions (less the umask, as cp does), never wider ones.
mode_t CopyMode(const FileHandle& source) {
    struct stat info;
    return fstat(source.Get(), &info) == 0 ? (info.st_mode & 0666) : 0600;
}

// Nobody else may open the copy while it is written. The lock comes before
// the truncation, so that a file someone holds (the source itself under
// another name, an attached database) is refused and left whole. A symbolic
// link planted under the predictable name is refused too (O_NOFOLLOW), so
// that it cannot point the copy at another file.
FileHandle CreateDestination(const std::string& path, mode_t mode) {
    FileHandle file(OpenRetrying(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode));
    if (file.Get() < 0) Fail("create", path, errno);
    if (flock(file.Get(), LOCK_EX | LOCK_NB) != 0) Fail("create", path, errno);
    struct stat info;
    if (fstat(file.Get(), &info) != 0) Fail("create", path, errno);
    if (S_ISREG(info.st_mode) && ftruncate(file.Get(), 0) != 0) Fail("create", path, errno);
    return file;
}

// Up to one block; 0 at the end of the source.
std::size_t ReadBlock(int fd, char* buffer, const std::string& path) {
    for (;;) {
        const ssize_t n = read(fd, buffer, kBlockSize);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) Fail("read", path, errno);
    }
}

// All of it: a short write is completed before the next block is read.
void WriteAll(int fd, const char* data, std::size_t size, const std::string& path) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("write", path, errno);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Starts writing a finished stretch to the disk without waiting for it, so
// that the disk works while the copy goes on and the closing fsync, during
// which no window event runs, finds little left. A pipe or a device refuses
// (ESPIPE, EINVAL); real write errors surface at the fsync.
void StartWriteback(int fd, std::int64_t offset, std::int64_t length) {
    sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
}

// The copy must survive a crash that follows the test, data and name alike.
void FlushToDisk(int fd, const std::string& path) {
    // A device or a pipe has nothing to flush (EINVAL, EROFS).
    if (fsync(fd) != 0 && errno != EINVAL && errno != EROFS) Fail("write", path, errno);
    const auto folder = std::filesystem::path(path).parent_path();
    const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    fsync(dir);
    close(dir);
}

// written ÷ size × 100 to the nearest whole number, a half going to the even
// neighbour (12.5 gives 12, 13.5 gives 14). Bounded to the gauge's range, which
// the gauge would apply anyway, so that a source that grew cannot overflow.
int Percent(std::int64_t written, std::int64_t size) {
    if (size <= 0) return 100;
    const double exact = static_cast<double>(written) / static_cast<double>(size) * 100.0;
    double whole = std::floor(exact);
    const double fraction = exact - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    if (whole < 0.0) return 0;
    if (whole > 100.0) return 100;
    return static_cast<int>(whole);
}

}  // namespace

void CopyWithProgress(const std::string& source, const std::string& destination,
                      ProgressGauge& gauge) {
    // Declared in order of acquisition, so they are released in reverse:
    // the buffer, then the destination, then the source.
    const FileHandle in = OpenSource(source);

    gauge.SetMinValue(0);
    gauge.SetMaxValue(100);
    gauge.SetProgress(0);

    const std::int64_t size = SizeOf(in, source);

    const FileHandle out = CreateDestination(destination, CopyMode(in));
    std::unique_ptr<char[]> buffer(new char[kBlockSize]);

    std::size_t stored = ReadBlock(in.Get(), buffer.get(), source);
    WriteAll(out.Get(), buffer.get(), stored, destination);
    std::int64_t written = static_cast<std::int64_t>(stored);

    std::int64_t handedOver = 0;
    if (written > 0) {
        do {
            QCoreApplication::processEvents();
            stored = ReadBlock(in.Get(), buffer.get(), source);
            WriteAll(out.Get(), buffer.get(), stored, destination);
            written += static_cast<std::int64_t>(stored);
            if (written - handedOver >= kWritebackChunk) {
                StartWriteback(out.Get(), handedOver, written - handedOver);
                handedOver = written;
            }
            gauge.SetProgress(Percent(written, size));
            gauge.RepaintNow();
            QCoreApplication::processEvents();
        } while (stored > 0);
    }
    FlushToDisk(out.Get(), destination);
}

}  // namespace kalvetor
