/*
 * Marks a window's class as present through a shared flock on a per-class lock file, and lets
 * other programs test for it with a short-lived exclusive flock. HoldPresence picks the folder
 * (the given one, or PresenceLockFolder's, vetted by CheckPrivateFolder) and calls Acquire, which
 * keeps the descriptor in m_fd until Release. IsPresent opens the same file name and reads
 * presence from whether its exclusive attempt is refused. Because a test briefly holds the
 * exclusive lock, Acquire retries its shared lock for up to kCheckerPatience.
 */
#include "platform/system/PresenceLock.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace common;

namespace platform {

Result<std::filesystem::path> ChoosePresenceFolder(const std::filesystem::path& given)
{
    // A given folder is used as it is, without CheckPrivateFolder.
    if (!given.empty())
        return {given, Status::Ok()};
    return PresenceLockFolder(true);
}

Status HoldPresence(PresenceLock& lock, const std::filesystem::path& given,
                    const std::string& className)
{
    const Result<std::filesystem::path> folder = ChoosePresenceFolder(given);
    if (!folder.status.ok)
        return folder.status;
    return lock.Acquire(folder.value, className);
}

std::string PresenceFailureText(const Status& failure)
{
    return "Pelmora Update cannot tell that this program is running. " + failure.message;
}

namespace {

// For className "TgtMainForm" in folder /run/user/1000 this gives /run/user/1000/TgtMainForm.lock.
std::filesystem::path LockFile(const std::filesystem::path& folder, const std::string& className)
{
    return folder / (className + ".lock");
}

std::string Reason(int error)
{
    return std::strerror(error);
}

// A checker holds the exclusive lock only for the instant of its test; a holder that meets it
// tries again for this long before it gives up.
constexpr auto kCheckerPatience = std::chrono::seconds(2);
constexpr auto kRetryPause = std::chrono::milliseconds(5);

// A shared lock on `fd` without waiting for it, retried while a checker's test holds it off.
int TakeSharedLock(int fd)
{
    // The deadline is fixed once, so repeated busy or interrupted attempts cannot stretch the wait
    // past two seconds. With 5 ms pauses that allows about 400 tries.
    const auto deadline = std::chrono::steady_clock::now() + kCheckerPatience;
    for (;;) {
        if (flock(fd, LOCK_SH | LOCK_NB) == 0)
            return 0;
        const int error = errno;
        // Any error other than a busy lock or an interrupted call ends the loop at once; the
        // caller then tells EWOULDBLOCK apart from the rest.
        if ((error != EWOULDBLOCK && error != EINTR) ||
            std::chrono::steady_clock::now() >= deadline)
            return error;
        std::this_thread::sleep_for(kRetryPause);
    }
}

} // namespace

Result<std::filesystem::path> PresenceLockFolder(bool create)
{
    Result<std::filesystem::path> result;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute path is taken, and it is returned without CheckPrivateFolder. A relative or
    // empty value falls through to the per-user folder under /tmp.
    if (runtime != nullptr && runtime[0] == '/') {
        result.value = runtime;
        return result;
    }
    // With uid 1000 the folder name under /tmp ends in "-1000". It is vetted, and made when
    // `create` is set, because /tmp is open to all users.
    result.value = "/tmp/pelmora-" + std::to_string(getuid());
    result.status = CheckPrivateFolder(result.value, create);
    return result;
}

Status CheckPrivateFolder(const std::filesystem::path& folder, bool create)
{
    // EEXIST is not a failure here; the lstat below decides whether the existing entry will do.
    if (create && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Status::Fail("Cannot create " + folder.string() + ": " + Reason(errno) + ".");
    struct stat info {};
    // lstat does not follow a symbolic link, so a link at this path fails S_ISDIR instead of being
    // followed to its target.
    if (lstat(folder.c_str(), &info) != 0) {
        if (errno == ENOENT && !create)
            return Status::Ok();
        return Status::Fail("Cannot open " + folder.string() + ": " + Reason(errno) + ".");
    }
    // Mode 0700 passes. Mode 0750 fails, because its group bits 050 survive the mask 077.
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0)
        return Status::Fail(
            folder.string() +
            " is not a private folder of this user, so it cannot hold presence locks.");
    return Status::Ok();
}

Status PresenceLock::Acquire(const std::filesystem::path& folder, const std::string& className)
{
    // Acquiring again first drops any lock this object holds, so one object never keeps two
    // descriptors.
    Release();
    const std::filesystem::path path = LockFile(folder, className);
    // O_NOFOLLOW refuses a symbolic link in place of the lock file. Mode 0600 applies only when
    // the file is made here.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Status::Fail("Cannot open " + path.string() + ": " + Reason(errno) + ".");
    if (const int error = TakeSharedLock(fd); error != 0) {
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
    // Opened read-only and without O_CREAT, so a test never makes the file. ENOENT returns with an
    // ok status.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno != ENOENT)
            result.status =
                Status::Fail("Cannot open " + path.string() + ": " + Reason(errno) + ".");
        return result;
    }
    // Every holder has a shared lock, so an exclusive one is refused while any of them runs.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        result.value = false;
    } else if (errno == EWOULDBLOCK) {
        result.value = true;
    } else {
        result.status = Status::Fail("Cannot lock " + path.string() + ": " + Reason(errno) + ".");
    }
    close(fd); // also drops the exclusive lock just taken, so holders may come again
    return result;
}

} // namespace platform
