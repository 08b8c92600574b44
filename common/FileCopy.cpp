#include "common/FileCopy.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "common/AtomicFile.h"
#include "common/WholeFile.h"

namespace common {

namespace {

Status ReadFailure(const std::filesystem::path& source, int error)
{
    return Status::Fail("Cannot read " + source.string() + ": " + std::strerror(error) + ".");
}

Status WriteFailure(const std::filesystem::path& target, int error)
{
    return Status::Fail("Cannot write " + target.string() + ": " + std::strerror(error) + ".");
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

int WriteBytes(int out, std::string_view bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = write(out, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

} // namespace

Status CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target,
                         bool keepSourceMode)
{
    InputFile in;
    if (Status opened = in.Open(source); !opened.ok)
        return opened;
    AtomicFile out;
    Status status = out.Open(target);
    // Not set-user-ID or set-group-ID: the copy must not run with its owner's rights.
    if (status.ok && keepSourceMode)
        status = out.SetMode(in.Mode() & 01777);
    if (!status.ok)
        return status;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(in.Descriptor(), buffer, sizeof buffer);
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

std::size_t FileBatch::DefaultHeldOpen()
{
    // Without a limit to go by, as many as a usual limit allows.
    constexpr rlim_t kUsualLimit = 1024;
    struct rlimit limit {};
    const rlim_t soft = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                            ? limit.rlim_cur
                            : kUsualLimit;
    return static_cast<std::size_t>(soft / 2);
}

FileBatch::FileBatch(std::size_t heldOpen) : m_heldOpen(heldOpen) {}

FileBatch::~FileBatch()
{
    m_files.clear(); // deletes what was not put in place
    for (const Folder& folder : m_folders)
        close(folder.fd);
}

Status FileBatch::Failed(Status status)
{
    m_files.clear();
    m_open = 0;
    m_failure = status;
    return status;
}

Status FileBatch::Begin(const std::filesystem::path& target, PendingFile& file)
{
    if (Status made = file.Create(target); !made.ok)
        return made;
    // The folder the file goes to, which a symbolic link at the target may put elsewhere.
    std::filesystem::path folder = file.Destination().parent_path();
    if (folder.empty())
        folder = ".";
    const bool known = std::any_of(m_folders.begin(), m_folders.end(),
                                   [&folder](const Folder& f) { return f.path == folder; });
    if (!known) {
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return WriteFailure(target, errno);
        m_folders.push_back({folder, fd});
    }
    return Status::Ok();
}

Status FileBatch::Keep(PendingFile&& file)
{
    // Starts the disk writes and does not wait: the batch's sync waits for all of them at once.
    (void)sync_file_range(file.Descriptor(), 0, 0, SYNC_FILE_RANGE_WRITE);
    // A file with a name needs no descriptor; one without keeps it while the budget allows.
    if (!file.Name().empty() || m_open >= m_heldOpen) {
        if (Status closed = file.Close(); !closed.ok)
            return closed;
    } else {
        ++m_open;
    }
    m_files.push_back(std::move(file));
    return Status::Ok();
}

Status FileBatch::AddCopy(const std::filesystem::path& source, const std::filesystem::path& target)
{
    if (!m_failure.ok)
        return m_failure;
    InputFile in;
    if (Status opened = in.Open(source); !opened.ok)
        return Failed(opened);
    PendingFile file;
    if (Status made = Begin(target, file); !made.ok)
        return Failed(made);
    // Whether the kernel copies or not, a read error and a write error look alike here; the
    // source was opened and read as a regular file, so the destination is the likely culprit.
    if (const int error = CopyBytes(in.Descriptor(), file.Descriptor()); error != 0)
        return Failed(WriteFailure(target, error));
    if (Status kept = Keep(std::move(file)); !kept.ok)
        return Failed(kept);
    return Status::Ok();
}

Status FileBatch::AddBytes(const std::filesystem::path& target, std::string_view bytes)
{
    if (!m_failure.ok)
        return m_failure;
    PendingFile file;
    if (Status made = Begin(target, file); !made.ok)
        return Failed(made);
    if (const int error = WriteBytes(file.Descriptor(), bytes); error != 0)
        return Failed(WriteFailure(target, error));
    if (Status kept = Keep(std::move(file)); !kept.ok)
        return Failed(kept);
    return Status::Ok();
}

Status FileBatch::Commit()
{
    if (!m_failure.ok)
        return m_failure;
    // Every file's data and inode on disc: one sync of each file system the folders are on.
    // syncfs reports a write-back error of that file system since the folder was opened.
    std::vector<dev_t> synced;
    for (const Folder& folder : m_folders) {
        struct stat info {};
        if (fstat(folder.fd, &info) != 0)
            return Failed(WriteFailure(folder.path, errno));
        if (std::find(synced.begin(), synced.end(), info.st_dev) != synced.end())
            continue;
        if (syncfs(folder.fd) != 0)
            return Failed(WriteFailure(folder.path, errno));
        synced.push_back(info.st_dev);
    }
    Status status = Status::Ok();
    for (PendingFile& file : m_files) {
        status = file.Publish();
        if (!status.ok)
            break;
    }
    m_files.clear();
    m_open = 0;
    // The names given so far are made to last even after a failure: each is a whole file.
    for (const Folder& folder : m_folders)
        if (fsync(folder.fd) != 0 && status.ok)
            status = WriteFailure(folder.path, errno);
    m_failure = status;
    return status;
}

} // namespace common
