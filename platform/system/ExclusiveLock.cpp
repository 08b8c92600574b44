/*
 * Takes an exclusive flock on a lock file without waiting, and keeps the open descriptor in m_fd
 * until Release closes it. Held only looks at that descriptor. TryAcquire reports a busy lock as
 * false with an ok status, and every other failure as a failed status built by Failed.
 */
#include "platform/system/ExclusiveLock.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace common;

namespace platform {

namespace {

// Joins the action, the file and errno's message into one sentence, such as "Cannot open
// /x/a.lock: Permission denied."
Status Failed(const char* action, const std::filesystem::path& file, int error)
{
    return Status::Fail(std::string("Cannot ") + action + " " + file.string() + ": " +
                        std::strerror(error) + ".");
}

} // namespace

Result<bool> ExclusiveLock::TryAcquire(const std::filesystem::path& file)
{
    Result<bool> result;
    if (Held()) {
        result.value = true;
        return result;
    }
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        result.status = Failed("open", file, errno);
        return result;
    }
    int error = 0;
    // EINTR only means a signal came before the lock was decided, so the call is repeated. error
    // is reset to 0 so that a later success leaves it 0.
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno;
        if (error != EINTR)
            break;
        error = 0;
    }
    if (error != 0) {
        close(fd);
        if (error != EWOULDBLOCK)
            result.status = Failed("lock", file, error);
        return result; // EWOULDBLOCK: another holder has it
    }
    m_fd = fd;
    result.value = true;
    return result;
}

void ExclusiveLock::Release()
{
    if (m_fd >= 0) {
        close(m_fd); // closing the only descriptor of this open drops the flock
        m_fd = -1;
    }
}

} // namespace platform
