#include "common/PendingFile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "common/RandomName.h"

namespace common {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryLetters = 6;

// A fresh name is drawn this often before giving up: a folder where that many are taken is
// being flooded, not shared.
constexpr int kNameAttempts = 100;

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

// The permission bits of a file made where none was: 0666 less the creation mask.
mode_t ModeOfANewFile()
{
    return 0666 & ~CurrentUmask();
}

fs::path TemporaryNameFor(const fs::path& target)
{
    return target.string() + std::string(kTemporaryMark) + RandomLetters(kTemporaryLetters);
}

// The journal keeps whole paths: the next program may start in another folder.
fs::path Absolute(const fs::path& path)
{
    std::error_code ec;
    fs::path whole = fs::absolute(path, ec);
    return ec ? path : whole;
}

fs::path FolderOf(const fs::path& target)
{
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// The file `target` names once its symbolic links are followed, each relative link read from
// the folder that holds it; 0 or the errno value (ELOOP for a chain longer than the kernel's).
int FollowLinks(const fs::path& target, fs::path& destination)
{
    constexpr int kMostLinks = 40; // the kernel's own limit
    destination = target;
    for (int followed = 0;; ++followed) {
        struct stat info {};
        if (::lstat(destination.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return 0; // a missing file is made; other failures are the making's to report
        if (followed == kMostLinks)
            return ELOOP;
        std::error_code ec;
        const fs::path link = fs::read_symlink(destination, ec);
        if (ec)
            return ec.value();
        destination = link.is_absolute() ? link : destination.parent_path() / link;
    }
}

// The bits of an existing file's mode that a file replacing it takes over: not set-user-ID and
// set-group-ID, which would make a newly written program run with its owner's rights.
mode_t KeptModeBits(mode_t mode)
{
    return mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID);
}

// 0 when the existing file `path` may be written by this process (or there is none), else the
// errno value. A user who took a file's write permission away did it so that it is not
// replaced; the rename onto it would need only the folder's.
int MayReplace(const fs::path& path)
{
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

// A replaced file at least this large is let go on another thread (HoldReplacedFile).
constexpr off_t kLargeReplacedFile = 4 << 20;

// Whether the file system of `fd` is a local one that frees a replaced file's blocks in the
// rename itself. A network share is left out: it would keep a file that is held open under a
// stand-in name of its own (NFS's ".nfs..." files) and free it on the server all the same.
bool FreesInTheRename(int fd)
{
    struct statfs mounted {};
    if (::fstatfs(fd, &mounted) != 0)
        return false;
    switch (static_cast<unsigned long>(mounted.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        return true;
    default:
        return false;
    }
}

// A hold on the file at `path` that a rename is about to replace, or -1. Replacing a file frees
// its blocks and its cached pages in the rename itself, about 0.25 ms a megabyte on ext4, tens
// of milliseconds after a large export; while a descriptor holds the old file, that work waits
// for its close instead, which ReleaseReplacedFile does on another thread. Small files, and
// files that other hard links keep anyway, are not held.
int HoldReplacedFile(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
        info.st_size >= kLargeReplacedFile && FreesInTheRename(fd))
        return fd;
    ::close(fd);
    return -1;
}

// Closes a hold of HoldReplacedFile's, on a thread of its own so that the writer does not wait
// for the file to be freed; here when no thread can be started.
void ReleaseReplacedFile(int fd)
{
    if (fd < 0)
        return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

// Whether open() refused O_TMPFILE because the file system (or the kernel) has no such files,
// rather than for a reason a named file would meet too.
bool NamelessFilesUnsupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Gives the open file `fd` the name `at`; 0 or the errno value. Linking through /proc needs no
// privilege; AT_EMPTY_PATH serves where /proc is not mounted.
int LinkDescriptor(int fd, const fs::path& at)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, at.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int error = errno;
    if (error != ENOENT || ::access("/proc/self/fd", F_OK) == 0)
        return error;
    return ::linkat(fd, "", AT_FDCWD, at.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

} // namespace

unsigned NewFileMode(const fs::path& target)
{
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0)
        return KeptModeBits(existing.st_mode);
    return ModeOfANewFile();
}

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

PendingFile::PendingFile(PendingFile&& other) noexcept
    : m_fd(other.m_fd), m_target(std::move(other.m_target)),
      m_destination(std::move(other.m_destination)), m_name(std::move(other.m_name)),
      m_replacing(other.m_replacing), m_group(other.m_group), m_mode(other.m_mode),
      m_entry(std::move(other.m_entry))
{
    other.m_fd = -1;
    other.m_name.clear();
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept
{
    if (this != &other) {
        Discard();
        m_fd = other.m_fd;
        m_target = std::move(other.m_target);
        m_destination = std::move(other.m_destination);
        m_name = std::move(other.m_name);
        m_replacing = other.m_replacing;
        m_group = other.m_group;
        m_mode = other.m_mode;
        m_entry = std::move(other.m_entry);
        other.m_fd = -1;
        other.m_name.clear();
    }
    return *this;
}

Status PendingFile::Fail(int error)
{
    Discard();
    return Status::Fail("Cannot write " + m_target.string() + ": " + std::strerror(error) + ".");
}

int PendingFile::Aim(const fs::path& target)
{
    Discard();
    m_target = target;
    if (const int error = FollowLinks(target, m_destination); error != 0)
        return error;
    struct stat existing {};
    m_replacing = ::stat(m_destination.c_str(), &existing) == 0;
    if (!m_replacing) {
        m_mode = ModeOfANewFile();
        return 0;
    }
    if (S_ISDIR(existing.st_mode))
        return EISDIR;
    if (const int error = MayReplace(m_destination); error != 0)
        return error;
    m_group = existing.st_gid;
    m_mode = KeptModeBits(existing.st_mode);
    return 0;
}

int PendingFile::TakeOverIdentity()
{
    if (m_replacing) {
        struct stat made {};
        if (::fstat(m_fd, &made) != 0)
            return errno;
        // Files shared through a group stay shared. A user may give a file only a group they
        // belong to; otherwise the file keeps the writer's group.
        if (made.st_gid != m_group && ::fchown(m_fd, static_cast<uid_t>(-1), m_group) != 0 &&
            errno != EPERM)
            return errno;
    }
    // After the group: a change of group may clear permission bits.
    return ::fchmod(m_fd, m_mode) == 0 ? 0 : errno;
}

Status PendingFile::Create(const fs::path& target)
{
    if (const int error = Aim(target); error != 0)
        return Fail(error);
    const int fd = ::open(FolderOf(m_destination).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        return NamelessFilesUnsupported(error) ? MakeNamed() : Fail(error);
    }
    m_fd = fd;
    if (const int error = TakeOverIdentity(); error != 0)
        return Fail(error);
    return Status::Ok();
}

Status PendingFile::CreateNamed(const fs::path& target)
{
    if (const int error = Aim(target); error != 0)
        return Fail(error);
    return MakeNamed();
}

Status PendingFile::MakeNamed()
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const fs::path name = TemporaryNameFor(m_destination);
        // Recorded before it exists: a kill right after the file is made must not leave it
        // unrecorded.
        m_entry.RecordIntent(Absolute(name));
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            m_entry.Forget();
            if (error == EEXIST)
                continue;
            return Fail(error);
        }
        m_fd = fd;
        m_name = name;
        FileIdentity made;
        if (!IdentityOf(m_fd, made))
            return Fail(errno);
        m_entry.RecordFile(Absolute(name), made);
        if (const int error = TakeOverIdentity(); error != 0)
            return Fail(error);
        return Status::Ok();
    }
    return Fail(EEXIST);
}

int PendingFile::NameBeside()
{
    FileIdentity made;
    if (!IdentityOf(m_fd, made))
        return errno;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const fs::path name = TemporaryNameFor(m_destination);
        m_entry.RecordFile(Absolute(name), made);
        const int error = LinkDescriptor(m_fd, name);
        if (error == 0) {
            m_name = name;
            return 0;
        }
        m_entry.Forget();
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

Status PendingFile::Close()
{
    if (m_fd < 0)
        return Status::Ok();
    if (m_name.empty()) {
        if (const int error = NameBeside(); error != 0)
            return Fail(error);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return Fail(errno);
    return Status::Ok();
}

Status PendingFile::Publish()
{
    if (!Pending())
        return Status::Fail("Cannot write " + m_target.string() + ": the file is not open.");
    if (m_name.empty()) {
        // No file of that name: the link makes it appear whole, and nothing else is named.
        const int error = LinkDescriptor(m_fd, m_destination);
        if (error == 0) {
            // The file is in place: a close of a file on a local file system (the only kind
            // with nameless files) reports nothing a write or a sync did not.
            ::close(m_fd);
            m_fd = -1;
            return Status::Ok();
        }
        if (error != EEXIST)
            return Fail(error);
        // A link cannot replace a file; a rename can, from a name of its own.
        if (const int named = NameBeside(); named != 0)
            return Fail(named);
    }
    // A file system without nameless files may report a write only at the close (a network
    // share): the target is replaced only after it.
    if (m_fd >= 0) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            return Fail(errno);
    }
    // Looked at again: a file that was protected while this one was written stays too.
    if (const int error = MayReplace(m_destination); error != 0)
        return Fail(error);
    const int replaced = HoldReplacedFile(m_destination);
    const int renamed = std::rename(m_name.c_str(), m_destination.c_str()) == 0 ? 0 : errno;
    ReleaseReplacedFile(replaced);
    if (renamed != 0)
        return Fail(renamed);
    m_name.clear();
    m_entry.Forget();
    return Status::Ok();
}

void PendingFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_name.empty()) {
        ::unlink(m_name.c_str());
        m_name.clear();
    }
    m_entry.Forget();
}

} // namespace common
