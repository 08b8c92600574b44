#include "common/WholeFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Reads to the end, growing `bytes` from the size the system states (0 for /proc files).
int ReadToEnd(int fd, std::size_t statedSize, std::string& bytes)
{
    std::size_t done = 0;
    bytes.resize(statedSize > 0 ? statedSize + 1 : 4096);
    for (;;) {
        if (done == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            bytes.clear();
            return errno;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return 0;
}

} // namespace

Result<std::string> ReadWholeFile(const std::filesystem::path& path, WholeFileFailure* why)
{
    Result<std::string> result;
    auto fail = [&](WholeFileFailure::Step step, int error) {
        if (why != nullptr)
            *why = {step, error};
        result.status =
            Status::Fail("Cannot read " + path.string() + ": " + std::strerror(error) + ".");
        return result;
    };
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        return fail(WholeFileFailure::Step::Open, errno);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        return fail(WholeFileFailure::Step::Open, errno);
    if (S_ISDIR(info.st_mode))
        return fail(WholeFileFailure::Step::Open, EISDIR);
    const std::size_t stated = S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0;
    if (const int error = ReadToEnd(file.Get(), stated, result.value); error != 0)
        return fail(WholeFileFailure::Step::Read, error);
    if (why != nullptr)
        *why = {};
    return result;
}

} // namespace common
