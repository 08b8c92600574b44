#include "common/AtomicFile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

// Bytes written between two starts of write-back. Large files then go to the disk while the
// rest is still being written, instead of all at once in Commit's flush.
constexpr off_t kWriteBackBytes = 8 << 20;

// The process's file-creation mask, read without changing it (umask() would have to set it
// twice, which races with other threads creating files).
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "Umask:") {
            std::string octal;
            status >> octal;
            return static_cast<mode_t>(std::stoul(octal, nullptr, 8));
        }
        std::getline(status, key);
    }
    return 022;
}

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

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryLetters = 6; // mkstemp's XXXXXX

} // namespace

bool IsTemporaryFileName(std::string_view name)
{
    const std::size_t tail = kTemporaryMark.size() + kTemporaryLetters;
    if (name.size() <= tail)
        return false;
    const std::string_view end = name.substr(name.size() - tail);
    if (end.substr(0, kTemporaryMark.size()) != kTemporaryMark)
        return false;
    for (char c : end.substr(kTemporaryMark.size()))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    std::size_t removed = 0;
    std::error_code ec;
    // Links are not followed: only what lies under the root itself is looked at.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError) || it->is_symlink(entryError))
            continue;
        if (!IsTemporaryFileName(it->path().filename().string()))
            continue;
        if (fs::remove(it->path(), entryError))
            ++removed;
    }
    return removed;
}

unsigned NewFileMode(const std::filesystem::path& target)
{
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    return 0666 & ~CurrentUmask();
}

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
    if (m_fd >= 0 && fchmod(m_fd, static_cast<mode_t>(mode)) != 0)
        RecordFailure("write", errno);
    return m_error;
}

Status AtomicFile::Open(const std::filesystem::path& target)
{
    Discard();
    m_target = target;
    m_error = Status::Ok();

    std::error_code ec;
    if (std::filesystem::is_directory(target, ec)) {
        RecordFailure("write", EISDIR);
        return m_error;
    }

    std::string pattern = target.string() + ".tmp-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        RecordFailure("write", errno);
        return m_error;
    }
    m_fd = fd;
    m_written = 0;
    m_writeBackStart = 0;
    m_temporary = pattern;

    if (fchmod(m_fd, static_cast<mode_t>(NewFileMode(target))) != 0) {
        RecordFailure("write", errno);
        Discard();
        return m_error;
    }
    return Status::Ok();
}

void AtomicFile::Write(const char* data, std::size_t size)
{
    if (m_fd < 0) {
        if (m_error.ok)
            m_error = Status::Fail("Cannot write " + m_target.string() + ": the file is not open.");
        return;
    }
    if (!m_error.ok)
        return;
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size);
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
        (void)::sync_file_range(m_fd, m_writeBackStart, m_written - m_writeBackStart,
                                SYNC_FILE_RANGE_WRITE);
        m_writeBackStart = m_written;
    }
}

Status AtomicFile::Commit()
{
    if (m_fd < 0 && m_error.ok)
        m_error = Status::Fail("Cannot write " + m_target.string() + ": the file is not open.");
    if (!m_error.ok) {
        Discard();
        return m_error;
    }
    if (::fsync(m_fd) != 0) {
        RecordFailure("write", errno);
        Discard();
        return m_error;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        RecordFailure("write", errno);
        Discard();
        return m_error;
    }
    if (std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        RecordFailure("replace", errno);
        Discard();
        return m_error;
    }
    m_temporary.clear();
    // The new name is on disc only once its folder is: a crash would otherwise bring the old
    // file back, or none.
    if (const int error = SyncFolderOf(m_target); error != 0) {
        RecordFailure("write", error);
        return m_error;
    }
    return Status::Ok();
}

void AtomicFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

Status ReplaceFileUnsynced(const std::filesystem::path& target, std::string_view bytes)
{
    auto failure = [&target](int error) {
        return Status::Fail("Cannot write " + target.string() + ": " + std::strerror(error) + ".");
    };
    std::string temporary = target.string() + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return failure(errno);
    int error = 0;
    if (::fchmod(fd, static_cast<mode_t>(NewFileMode(target))) != 0)
        error = errno;
    for (std::size_t done = 0; done < bytes.size() && error == 0;) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failure(error);
    }
    return Status::Ok();
}

} // namespace common
