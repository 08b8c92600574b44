#include "common/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

// Bytes written between two starts of write-back. Large files then go to the disk while the
// rest is still being written, instead of all at once in Commit's flush.
constexpr off_t kWriteBackBytes = 8 << 20;

// Syncs the folder holding `file`: 0, or the error.
int SyncFolderOf(const std::filesystem::path& file)
{
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace

AtomicFile::~AtomicFile()
{
    Discard();
}

void AtomicFile::RecordFailure(const char* action, int error)
{
    if (m_error.ok)
        m_error = Status::Fail(std::string("Cannot ") + action + " " + m_target.string() + ": " +
                               std::strerror(error) + ".");
}

Status AtomicFile::SetMode(unsigned mode)
{
    if (m_file.Descriptor() >= 0 && fchmod(m_file.Descriptor(), static_cast<mode_t>(mode)) != 0)
        RecordFailure("write", errno);
    return m_error;
}

Status AtomicFile::Open(const std::filesystem::path& target)
{
    Discard();
    m_target = target;
    m_written = 0;
    m_writeBackStart = 0;
    m_error = m_file.Create(target);
    return m_error;
}

void AtomicFile::Write(const char* data, std::size_t size)
{
    const int fd = m_file.Descriptor();
    if (fd < 0) {
        if (m_error.ok)
            m_error = Status::Fail("Cannot write " + m_target.string() + ": the file is not open.");
        return;
    }
    if (!m_error.ok)
        return;
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            RecordFailure("write", errno);
            return;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        m_written += written;
    }
    if (m_written - m_writeBackStart >= kWriteBackBytes) {
        // Only starts the disk writes and does not wait for them; Commit's fsync still checks
        // that everything arrived, so a failure here needs no report of its own.
        (void)::sync_file_range(fd, m_writeBackStart, m_written - m_writeBackStart,
                                SYNC_FILE_RANGE_WRITE);
        m_writeBackStart = m_written;
    }
}

Status AtomicFile::Commit()
{
    if (m_file.Descriptor() < 0 && m_error.ok)
        m_error = Status::Fail("Cannot write " + m_target.string() + ": the file is not open.");
    if (!m_error.ok) {
        Discard();
        return m_error;
    }
    if (::fsync(m_file.Descriptor()) != 0) {
        RecordFailure("write", errno);
        Discard();
        return m_error;
    }
    if (Status placed = m_file.Publish(); !placed.ok) {
        m_error = std::move(placed);
        return m_error;
    }
    // The new name is on disc only once its folder is: a crash would otherwise bring the old
    // file back, or none.
    if (const int error = SyncFolderOf(m_file.Destination()); error != 0) {
        RecordFailure("write", error);
        return m_error;
    }
    return Status::Ok();
}

void AtomicFile::Discard()
{
    m_file.Discard();
}

Status ReplaceFileUnsynced(const std::filesystem::path& target, std::string_view bytes)
{
    PendingFile file;
    if (Status created = file.Create(target); !created.ok)
        return created;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(file.Descriptor(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Status::Fail("Cannot write " + target.string() + ": " + std::strerror(errno) +
                                ".");
        done += static_cast<std::size_t>(n);
    }
    return file.Publish();
}

} // namespace common
