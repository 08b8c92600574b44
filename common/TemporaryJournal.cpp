#include "common/TemporaryJournal.h"

#include <cerrno>
#include <charconv>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "common/RandomName.h"

namespace common {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kJournalExtension = ".journal";

// A journal is a few lines a write; one larger than this is no journal of ours.
constexpr std::uintmax_t kMaxJournalBytes = 64 << 20;

// This process's journal. The file is made at the first record, so a program that never needs a
// temporary name leaves none.
struct Journal {
    std::mutex mutex;
    fs::path folder;
    fs::path file;
    int fd = -1;
    std::size_t pending = 0; // entries recorded and not struck out
    bool unusable = false;   // the file could not be made: no retry until a new folder is given

    ~Journal() { Close(); }

    void Close()
    {
        if (fd < 0)
            return;
        // A journal with nothing pending tells nothing; one with entries stays for the sweep.
        if (pending == 0)
            ::unlink(file.c_str());
        ::close(fd);
        fd = -1;
    }
};

Journal& TheJournal()
{
    static Journal journal;
    return journal;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Makes this process's journal file and locks it. A program starting at the same moment may
// sweep the new, still unlocked file as an ended process's and delete it; then another is made.
bool OpenJournal(Journal& journal)
{
    constexpr int kAttempts = 10;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const fs::path file = journal.folder / (std::to_string(::getpid()) + "-" +
                                                RandomLetters(6) + std::string(kJournalExtension));
        const int fd = ::open(
            file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        struct stat opened {};
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
            ::stat(file.c_str(), &named) == 0 && SameFile(opened, named)) {
            journal.file = file;
            journal.fd = fd;
            return true;
        }
        ::close(fd);
    }
    return false;
}

// "<op> <device> <inode> <born known> <born s> <born ns> <length> <path>\n": the path by its
// length, since a file name may hold any byte but '/' and NUL, a line end included.
std::string Line(char op, const std::string& path, const FileIdentity& file = {})
{
    return std::string(1, op) + " " + std::to_string(file.device) + " " +
           std::to_string(file.inode) + " " + (file.bornKnown ? "1 " : "0 ") +
           std::to_string(file.bornSeconds) + " " + std::to_string(file.bornNanoseconds) + " " +
           std::to_string(path.size()) + " " + path + "\n";
}

bool WriteAll(int fd, const std::string& text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Appends one line to this process's journal; false when it is not kept.
bool Append(Journal& journal, const std::string& line)
{
    if (journal.folder.empty() || journal.unusable)
        return false;
    if (journal.fd < 0 && !OpenJournal(journal)) {
        journal.unusable = true;
        return false;
    }
    return WriteAll(journal.fd, line);
}

struct Recorded {
    bool fileKnown = false; // false: recorded before the file was made
    FileIdentity file;
};

template <class Number> bool ReadNumber(std::string_view& text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() + text.size() || *end != ' ')
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
    return true;
}

// The names a journal recorded and did not strike out. A line cut short by the kill ends it.
std::map<std::string, Recorded> PendingNames(std::string_view text)
{
    std::map<std::string, Recorded> pending;
    while (text.size() > 2 && text[1] == ' ') {
        const char op = text[0];
        text.remove_prefix(2);
        unsigned long long device = 0;
        unsigned long long inode = 0;
        int born = 0;
        int64_t bornSeconds = 0;
        uint32_t bornNanoseconds = 0;
        std::size_t length = 0;
        if (!ReadNumber(text, device) || !ReadNumber(text, inode) || !ReadNumber(text, born) ||
            !ReadNumber(text, bornSeconds) || !ReadNumber(text, bornNanoseconds) ||
            !ReadNumber(text, length) || text.size() < length + 1 || text[length] != '\n')
            break;
        std::string path(text.substr(0, length));
        text.remove_prefix(length + 1);
        if (op == '-')
            pending.erase(path);
        else if (op == '?')
            pending[path] = Recorded{};
        else if (op == '+')
            pending[path] =
                Recorded{true, FileIdentity{static_cast<dev_t>(device), static_cast<ino_t>(inode),
                                            born == 1, bornSeconds, bornNanoseconds}};
    }
    return pending;
}

// Whether the file now at a recorded name is the one recorded.
bool StillTheRecordedFile(const Recorded& recorded, const std::string& path)
{
    struct statx now {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME,
                &now) != 0 ||
        !S_ISREG(now.stx_mode))
        return false;
    if (!recorded.fileKnown)
        return now.stx_size == 0;
    const FileIdentity& file = recorded.file;
    if (file.bornKnown && (now.stx_mask & STATX_BTIME) != 0 &&
        (now.stx_btime.tv_sec != file.bornSeconds || now.stx_btime.tv_nsec != file.bornNanoseconds))
        return false;
    const dev_t device = makedev(now.stx_dev_major, now.stx_dev_minor);
    return device != file.device || now.stx_ino == file.inode;
}

std::size_t RemovePending(const std::map<std::string, Recorded>& pending)
{
    std::size_t removed = 0;
    for (const auto& [path, recorded] : pending)
        if (StillTheRecordedFile(recorded, path) && ::unlink(path.c_str()) == 0)
            ++removed;
    return removed;
}

bool ReadWhole(int fd, std::string& text)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || static_cast<std::uintmax_t>(info.st_size) > kMaxJournalBytes)
        return false;
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    text.resize(done);
    return true;
}

} // namespace

bool IdentityOf(int fd, FileIdentity& identity)
{
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &info) != 0)
        return false;
    identity.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    identity.inode = info.stx_ino;
    identity.bornKnown = (info.stx_mask & STATX_BTIME) != 0;
    identity.bornSeconds = identity.bornKnown ? info.stx_btime.tv_sec : 0;
    identity.bornNanoseconds = identity.bornKnown ? info.stx_btime.tv_nsec : 0;
    return true;
}

void RecordTemporariesIn(const fs::path& folder)
{
    Journal& journal = TheJournal();
    std::lock_guard lock(journal.mutex);
    if (journal.folder == folder)
        return;
    journal.Close();
    journal.folder = folder;
    journal.file.clear();
    journal.pending = 0;
    journal.unusable = false;
}

std::size_t RemoveTemporariesOfEndedWriters(const fs::path& folder)
{
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path path = it->path();
        if (path.extension() != kJournalExtension)
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct stat info {};
        std::string text;
        // A running process holds its journal's lock.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ReadWhole(fd, text)) {
            removed += RemovePending(PendingNames(text));
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
    return removed;
}

JournalEntry::JournalEntry(JournalEntry&& other) noexcept : m_path(std::move(other.m_path))
{
    other.m_path.clear();
}

JournalEntry& JournalEntry::operator=(JournalEntry&& other) noexcept
{
    if (this != &other) {
        Forget();
        m_path = std::move(other.m_path);
        other.m_path.clear();
    }
    return *this;
}

void JournalEntry::RecordIntent(const fs::path& path)
{
    Forget();
    Journal& journal = TheJournal();
    std::lock_guard lock(journal.mutex);
    if (Append(journal, Line('?', path.string()))) {
        m_path = path.string();
        ++journal.pending;
    }
}

void JournalEntry::RecordFile(const fs::path& path, const FileIdentity& identity)
{
    Journal& journal = TheJournal();
    std::lock_guard lock(journal.mutex);
    const bool wasRecorded = !m_path.empty() && m_path == path.string();
    if (!wasRecorded && !m_path.empty()) {
        // Another name: the old one is struck out first.
        if (Append(journal, Line('-', m_path)) && journal.pending > 0)
            --journal.pending;
        m_path.clear();
    }
    if (Append(journal, Line('+', path.string(), identity))) {
        if (!wasRecorded)
            ++journal.pending;
        m_path = path.string();
    }
}

void JournalEntry::Forget()
{
    if (m_path.empty())
        return;
    Journal& journal = TheJournal();
    std::lock_guard lock(journal.mutex);
    if (journal.fd >= 0 && WriteAll(journal.fd, Line('-', m_path)) && journal.pending > 0 &&
        --journal.pending == 0)
        // Nothing pending: the journal starts afresh, so it does not grow with every write.
        (void)::ftruncate(journal.fd, 0);
    m_path.clear();
}

} // namespace common
