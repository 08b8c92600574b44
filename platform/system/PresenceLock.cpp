#include "platform/system/PresenceLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace common;

namespace platform {

std::filesystem::path ChoosePresenceFolder(const std::filesystem::path& given)
{
    if (!given.empty())
        return given;
    const common::Result<std::filesystem::path> folder = PresenceLockFolder(true);
    return folder.status.ok ? folder.value : std::filesystem::path();
}

namespace {

std::filesystem::path LockFile(const std::filesystem::path& folder, const std::string& className)
{
    return folder / (className + ".lock");
}

std::string Reason(int error)
{
    return std::strerror(error);
}

} // namespace

Result<std::filesystem::path> PresenceLockFolder(bool create)
{
    Result<std::filesystem::path> result;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        result.value = runtime;
        return result;
    }
    result.value = "/tmp/pelmora-" + std::to_string(getuid());
    result.status = CheckPrivateFolder(result.value, create);
    return result;
}

Status CheckPrivateFolder(const std::filesystem::path& folder, bool create)
{
    if (create && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Status::Fail("Cannot create " + folder.string() + ": " + Reason(errno) + ".");
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) {
        if (errno == ENOENT && !create)
            return Status::Ok();
        return Status::Fail("Cannot open " + folder.string() + ": " + Reason(errno) + ".");
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0)
        return Status::Fail(
            folder.string() +
            " is not a private folder of this user, so it cannot hold presence locks.");
    return Status::Ok();
}

Status PresenceLock::Acquire(const std::filesystem::path& folder, const std::string& className)
{
    Release();
    const std::filesystem::path path = LockFile(folder, className);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Status::Fail("Cannot open " + path.string() + ": " + Reason(errno) + ".");
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            return Status::Fail(path.string() + " is held by another program.");
        return Status::Fail("Cannot lock " + path.string() + ": " + Reason(error) + ".");
    }
    m_fd = fd;
    return Status::Ok();
}

void PresenceLock::Release()
{
    if (m_fd >= 0) {
        close(m_fd); // closing the last descriptor of the file drops the flock
        m_fd = -1;
    }
}

Result<bool> IsPresent(const std::filesystem::path& folder, const std::string& className)
{
    Result<bool> result;
    const std::filesystem::path path = LockFile(folder, className);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno != ENOENT)
            result.status =
                Status::Fail("Cannot open " + path.string() + ": " + Reason(errno) + ".");
        return result;
    }
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
        result.value = false;
    } else if (errno == EWOULDBLOCK) {
        result.value = true;
    } else {
        result.status = Status::Fail("Cannot lock " + path.string() + ": " + Reason(errno) + ".");
    }
    close(fd); // also drops the shared lock just taken
    return result;
}

} // namespace platform
