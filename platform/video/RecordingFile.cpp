/*
 * Reserves capture files on the disk and writes recordings into them. ReserveCaptureFile first
 * checks free space, then allocates the whole size in steps while reporting progress, and removes
 * the file on any failure. DescriptorRecordingFile remembers how far its file is allocated in
 * m_reserved, extends that ahead of need in Reserve, and WriteAt writes at any offset until every
 * byte is out.
 */
#include "platform/video/RecordingFile.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace common;

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kMiB = 1024 * 1024;
constexpr int64_t kReserveStep = 32 * kMiB;
constexpr int64_t kRecordingReserveAhead = 16 * kMiB;

Status FailNaming(const fs::path& path, int error)
{
    return Status::Fail("Cannot reserve " + path.string() + ": " +
                        std::generic_category().message(error) + ".");
}

// True when the file system cannot give the file `total` bytes: then nothing is allocated,
// rather than filling the disk up to the last block before failing.
bool PlainlyTooBig(int descriptor, int64_t total)
{
    struct stat file {};
    struct statvfs system {};
    if (fstat(descriptor, &file) != 0 || fstatvfs(descriptor, &system) != 0)
        return false;
    // st_blocks counts 512-byte units, so this is what the file already occupies; only the rest
    // must come from free space.
    const int64_t has = static_cast<int64_t>(file.st_blocks) * 512;
    const auto available = static_cast<int64_t>(system.f_bavail * system.f_frsize);
    // Example: 100 MiB asked, 40 MiB already held, 50 MiB free: 60 > 50, so the caller gets ENOSPC
    // before anything is allocated.
    return total - has > available;
}

// Allocates [0, total) in steps, reporting each one; returns 0 or the errno value.
int AllocateInSteps(int descriptor, int64_t total, const PercentProgress& progress)
{
    if (progress)
        progress(0);
    for (int64_t done = 0; done < total;) {
        // The last step may be shorter: 70 MiB goes as 32, 32 and 6, reporting 45, 91 and 100
        // percent.
        const int64_t step = std::min(kReserveStep, total - done);
        const int rc = posix_fallocate(descriptor, done, step);
        if (rc != 0)
            return rc;
        done += step;
        if (progress)
            progress(static_cast<int>(done * 100 / total));
    }
    return 0;
}

} // namespace

Status ReserveCaptureFile(const fs::path& path, int megabytes, const PercentProgress& progress)
{
    if (megabytes <= 0)
        return Status::Fail("Cannot reserve " + path.string() + ": the size must be positive.");
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return FailNaming(path, errno);
    const int64_t total = int64_t{megabytes} * kMiB;
    int rc =
        PlainlyTooBig(descriptor, total) ? ENOSPC : AllocateInSteps(descriptor, total, progress);
    // A failed close is reported only when nothing failed before it, so the first error is the one
    // named.
    if (close(descriptor) != 0 && rc == 0)
        rc = errno;
    if (rc == 0)
        return Status::Ok();
    // The file is removed on any failure, even when it existed before the call.
    fs::remove(path, ec);
    return FailNaming(path, rc);
}

DescriptorRecordingFile::DescriptorRecordingFile(int descriptor) : m_descriptor(descriptor)
{
    struct stat info {};
    if (fstat(descriptor, &info) == 0)
        m_reserved = static_cast<int64_t>(info.st_blocks) * 512 >= info.st_size ? info.st_size : 0;
}

int DescriptorRecordingFile::Reserve(int64_t end)
{
    if (end <= m_reserved)
        return 0;
    // Ahead of need, so the disk is asked once in a while; when that much is not there, the
    // exact need may still be.
    int rc = posix_fallocate(m_descriptor, m_reserved, end + kRecordingReserveAhead - m_reserved);
    if (rc == 0) {
        m_reserved = end + kRecordingReserveAhead;
        return 0;
    }
    rc = posix_fallocate(m_descriptor, m_reserved, end - m_reserved);
    if (rc == 0)
        m_reserved = end;
    return rc;
}

int DescriptorRecordingFile::WriteAt(int64_t offset, const uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = pwrite(m_descriptor, data, size, offset);
        // EINTR is retried; a zero-byte write becomes EIO so the loop cannot spin; short writes go
        // on from where they stopped.
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        data += written;
        size -= static_cast<std::size_t>(written);
        offset += written;
    }
    return 0;
}

} // namespace platform
