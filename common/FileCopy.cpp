#include "common/FileCopy.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "common/AtomicFile.h"

namespace common {

namespace {

Status ReadFailure(const std::filesystem::path& source, int error)
{
    return Status::Fail("Cannot read " + source.string() + ": " + std::strerror(error) + ".");
}

// Closes the descriptor when the copy ends, however it ends.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

} // namespace

Status CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target,
                         bool keepSourceMode)
{
    Descriptor in{open(source.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat info {};
    if (in.fd < 0 || fstat(in.fd, &info) != 0)
        return ReadFailure(source, errno);
    if (!S_ISREG(info.st_mode))
        return ReadFailure(source, EISDIR);
    AtomicFile out;
    Status status = out.Open(target);
    if (status.ok && keepSourceMode)
        status = out.SetMode(info.st_mode & 07777);
    if (!status.ok)
        return status;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(in.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            out.Discard();
            return ReadFailure(source, error);
        }
        if (got == 0)
            break;
        out.Write(buffer, static_cast<std::size_t>(got));
    }
    return out.Commit();
}

} // namespace common
