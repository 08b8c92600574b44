#include "common/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

// What a file that is not a regular file is, in the words of the refusal.
const char* KindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a named pipe (FIFO)";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "something other than a file";
}

// The first read of a file whose size is not known asks for this much.
constexpr std::size_t kUnknownSizeStep = 4096;

} // namespace

InputFile::~InputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Status InputFile::Open(const std::filesystem::path& path, WholeFileFailure* why)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path = path;
    m_statedSize = 0;
    m_mode = 0;
    m_ended = false;
    auto fail = [&](WholeFileFailure::Step step, int error, std::string reason) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (why != nullptr)
            *why = {step, error};
        return Status::Fail("Cannot read " + path.string() + ": " + reason + ".");
    };
    // Tested twice: before the open, so no device is opened, and on the opened file, so nothing
    // put in the file's place meanwhile is read.
    auto refuseType = [&](const struct stat& info) {
        if (S_ISDIR(info.st_mode))
            return fail(WholeFileFailure::Step::Open, EISDIR, std::strerror(EISDIR));
        return fail(WholeFileFailure::Step::NotRegular, 0,
                    std::string("it is ") + KindOf(info.st_mode) + ", not a regular file");
    };
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return fail(WholeFileFailure::Step::Open, errno, std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return refuseType(info);
    // O_NONBLOCK: a named pipe put in the file's place would wait in open() for a writer.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0)
        return fail(WholeFileFailure::Step::Open, errno, std::strerror(errno));
    if (::fstat(m_fd, &info) != 0)
        return fail(WholeFileFailure::Step::Open, errno, std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return refuseType(info);
    // A regular file reads alike either way; blocking reads keep the loops plain.
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(WholeFileFailure::Step::Open, errno, std::strerror(errno));
    m_statedSize = static_cast<uint64_t>(info.st_size);
    m_mode = static_cast<unsigned>(info.st_mode & 07777);
    if (why != nullptr)
        *why = {};
    return Status::Ok();
}

Status InputFile::ReadUpTo(std::string& bytes, std::size_t limit, WholeFileFailure* why)
{
    std::size_t done = bytes.size();
    while (done < limit && !m_ended) {
        if (bytes.size() == done) {
            // Room for what the system says the file holds, plus one byte to meet its end in
            // the same read; a file of no stated size, or one that grew, gets room by doubling.
            const bool stated = m_statedSize > 0 && done <= m_statedSize;
            const uint64_t target =
                stated ? m_statedSize + 1 : std::max<uint64_t>(done + kUnknownSizeStep, done * 2);
            bytes.resize(static_cast<std::size_t>(std::min<uint64_t>(target, limit)));
        }
        const std::size_t want = std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 30);
        const ssize_t n = ::read(m_fd, bytes.data() + done, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            bytes.resize(done);
            if (why != nullptr)
                *why = {WholeFileFailure::Step::Read, error};
            return Status::Fail("Cannot read " + m_path.string() + ": " + std::strerror(error) +
                                ".");
        }
        m_ended = n == 0;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return Status::Ok();
}

Result<std::string> ReadWholeFile(const std::filesystem::path& path, WholeFileFailure* why,
                                  uint64_t maxBytes)
{
    Result<std::string> result;
    InputFile file;
    if (result.status = file.Open(path, why); !result.status.ok)
        return result;
    auto tooLarge = [&] {
        if (why != nullptr)
            *why = {WholeFileFailure::Step::TooLarge, 0};
        result.value.clear();
        result.status = Status::Fail("Cannot read " + path.string() + ": it is larger than " +
                                     std::to_string(maxBytes) + " bytes.");
        return result;
    };
    if (file.StatedSize() > maxBytes)
        return tooLarge();
    // One byte beyond the limit tells a file that grew, or whose size was not stated, from one
    // that fits.
    const uint64_t limit = std::min<uint64_t>(maxBytes, std::string().max_size() - 1) + 1;
    if (result.status = file.ReadUpTo(result.value, static_cast<std::size_t>(limit), why);
        !result.status.ok) {
        result.value.clear();
        return result;
    }
    if (result.value.size() > maxBytes)
        return tooLarge();
    return result;
}

} // namespace common
