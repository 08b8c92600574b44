#include "common/FileCopy.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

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
    Descriptor() = default;
    explicit Descriptor(int opened) : fd(opened) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }
    Descriptor& operator=(Descriptor&&) = delete;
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
    Descriptor in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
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

namespace common {

namespace {

// The copies of a batch under their temporary names; whatever is left of them goes when the
// batch ends, however it ends.
struct TemporaryCopies {
    std::vector<std::filesystem::path> paths; // one per item copied so far, in item order
    ~TemporaryCopies()
    {
        for (const std::filesystem::path& path : paths)
            if (!path.empty())
                ::unlink(path.c_str());
    }
};

// The folders the targets are in, each open for its sync.
struct TargetFolders {
    std::vector<std::filesystem::path> paths;
    std::vector<Descriptor> fds;
};

Status WriteFailure(const std::filesystem::path& target, int error)
{
    return Status::Fail("Cannot write " + target.string() + ": " + std::strerror(error) + ".");
}

Status OpenTargetFolders(const std::vector<FileCopyItem>& items, TargetFolders& folders)
{
    for (const FileCopyItem& item : items) {
        std::filesystem::path folder = item.target.parent_path();
        if (folder.empty())
            folder = ".";
        if (std::find(folders.paths.begin(), folders.paths.end(), folder) != folders.paths.end())
            continue;
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return WriteFailure(item.target, errno);
        folders.paths.push_back(folder);
        folders.fds.emplace_back(fd);
    }
    return Status::Ok();
}

// Writes all of `in` from its current offset to `out`, in the kernel where it can.
int CopyBytes(int in, int out)
{
    for (bool kernelCopy = true;;) {
        ssize_t got = 0;
        if (kernelCopy) {
            got = copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
            if (got < 0 &&
                (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                continue;
            }
        } else {
            char buffer[1 << 16];
            got = read(in, buffer, sizeof buffer);
            for (ssize_t done = 0; got > 0 && done < got;) {
                const ssize_t put = write(out, buffer + done, static_cast<std::size_t>(got - done));
                if (put < 0 && errno == EINTR)
                    continue;
                if (put < 0)
                    return errno;
                done += put;
            }
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
    }
}

// One item to its temporary copy, written and its write-back started; the path is kept in
// `copies` as soon as the file exists.
Status WriteTemporaryCopy(const FileCopyItem& item, TemporaryCopies& copies)
{
    Descriptor in(open(item.source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (in.fd < 0 || fstat(in.fd, &info) != 0)
        return ReadFailure(item.source, errno);
    if (!S_ISREG(info.st_mode))
        return ReadFailure(item.source, EISDIR);
    std::error_code ec;
    if (std::filesystem::is_directory(item.target, ec))
        return WriteFailure(item.target, EISDIR);
    std::string pattern = item.target.string() + ".tmp-XXXXXX";
    Descriptor out(mkstemp(pattern.data()));
    if (out.fd < 0)
        return WriteFailure(item.target, errno);
    copies.paths.emplace_back(pattern);
    if (fchmod(out.fd, static_cast<mode_t>(NewFileMode(item.target))) != 0)
        return WriteFailure(item.target, errno);
    // Whether the kernel copies or not, a read error and a write error look alike here; the
    // source was opened and read as a regular file, so the destination is the likely culprit.
    if (const int error = CopyBytes(in.fd, out.fd); error != 0)
        return WriteFailure(item.target, error);
    // Starts the disk writes and does not wait: the batch's sync waits for all of them at once.
    (void)sync_file_range(out.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    const int fd = out.fd;
    out.fd = -1;
    if (close(fd) != 0)
        return WriteFailure(item.target, errno);
    return Status::Ok();
}

// Every copy's data and inode on disc: one sync of each file system the folders are on. syncfs
// reports a write-back error of that file system since the folder was opened.
Status SyncFileSystems(const TargetFolders& folders)
{
    std::vector<dev_t> synced;
    for (std::size_t i = 0; i < folders.fds.size(); ++i) {
        struct stat info {};
        if (fstat(folders.fds[i].fd, &info) != 0)
            return WriteFailure(folders.paths[i], errno);
        if (std::find(synced.begin(), synced.end(), info.st_dev) != synced.end())
            continue;
        if (syncfs(folders.fds[i].fd) != 0)
            return WriteFailure(folders.paths[i], errno);
        synced.push_back(info.st_dev);
    }
    return Status::Ok();
}

} // namespace

Status CopyFilesReplacing(const std::vector<FileCopyItem>& items,
                          const std::function<void(std::size_t)>& afterEach)
{
    // The folders are opened first, so their sync reports any write-back error of the copies.
    TargetFolders folders;
    Status status = OpenTargetFolders(items, folders);
    if (!status.ok)
        return status;
    TemporaryCopies copies;
    for (std::size_t k = 0; k < items.size(); ++k) {
        status = WriteTemporaryCopy(items[k], copies);
        if (!status.ok)
            return status;
        if (afterEach)
            afterEach(k);
    }
    status = SyncFileSystems(folders);
    if (!status.ok)
        return status;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (std::rename(copies.paths[k].c_str(), items[k].target.c_str()) != 0) {
            status = Status::Fail("Cannot replace " + items[k].target.string() + ": " +
                                  std::strerror(errno) + ".");
            break;
        }
        copies.paths[k].clear();
    }
    // The names given so far are made to last even after a failed rename: each is a whole copy.
    for (std::size_t i = 0; i < folders.fds.size(); ++i)
        if (fsync(folders.fds[i].fd) != 0 && status.ok)
            status = WriteFailure(folders.paths[i], errno);
    return status;
}

} // namespace common
