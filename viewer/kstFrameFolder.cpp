#include "viewer/kstFrameFolder.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/AtomicFile.h"

using namespace common;

namespace viewer {

namespace {

Status FailFile(const char* action, const std::filesystem::path& path, int error)
{
    return Status::Fail(std::string("Cannot ") + action + " " + path.string() + ": " +
                        std::strerror(error) + ".");
}

} // namespace

std::string FrameFileName(int index, const std::string& extension)
{
    return std::to_string(index) + extension;
}

int CountFrameFiles(const std::filesystem::path& folder)
{
    int count = 0;
    std::error_code ec;
    while (std::filesystem::is_regular_file(folder / FrameFileName(count, ".jpg"), ec))
        ++count;
    return count;
}

Result<FrameBytes> ReadFrameFile(const std::filesystem::path& path)
{
    Result<FrameBytes> result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.status = FailFile("read", path, errno);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.status = FailFile("read", path, errno);
        ::close(fd);
        return result;
    }
    FrameBytes bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.status = FailFile("read", path, errno);
            ::close(fd);
            return result;
        }
        if (got == 0)
            break; // the file shrank while we read it; keep what is there
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes.resize(done);
    result.value = std::move(bytes);
    return result;
}

Status WriteWholeFile(const std::filesystem::path& path, const FrameBytes& bytes)
{
    AtomicFile file;
    if (Status opened = file.Open(path); !opened.ok)
        return opened;
    file.Write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return file.Commit();
}

Status CreateNewFolder(const std::filesystem::path& folder)
{
    if (::mkdir(folder.c_str(), 0777) != 0)
        return FailFile("create the folder", folder, errno);
    return Status::Ok();
}

} // namespace viewer
