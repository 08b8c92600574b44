#include "common/TemporaryJournal.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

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
// A journal a sweep is rewriting, before it takes the journal's name.
constexpr std::string_view kRewriteExtension = ".rewrite";

// A journal is a few lines a write; one larger than this is no journal of ours.
constexpr std::uintmax_t kMaxJournalBytes = 64 << 20;

// Room set aside for a new journal's first lines, so that a full file system shows when the
// journal is made rather than at some later write.
constexpr off_t kJournalReserve = 4096;

Status NoFolderGiven()
{
    return Status::Fail("No folder was given for the journal of temporary names.");
}

// This process's journal, made when a folder is given.
struct Journal {
    std::mutex mutex;
    fs::path folder;
    fs::path file;
    int fd = -1;
    std::size_t pending = 0; // entries recorded and not struck out
    Status recording = NoFolderGiven();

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

// Takes the lock of the file `fd` opened as `path`, and checks that the name still leads to it.
// Whoever deletes or replaces a journal (or a rewrite) holds its lock and has made this check,
// so a file that passes it stays under its name until the lock is let go.
bool LockUnderItsName(int fd, const fs::path& path)
{
    struct stat opened {};
    struct stat named {};
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
           ::lstat(path.c_str(), &named) == 0 && SameFile(opened, named);
}

std::string CannotWriteIn(const fs::path& folder, int error)
{
    return "Cannot write in " + folder.string() + ": " + std::strerror(error) + ".";
}

// Makes a new file "<folder>/<stem>-XXXXXX<extension>" and locks it. A program starting at the
// same moment may sweep the new, still unlocked file as an ended process's and delete it; then
// another is made. Returns the descriptor, or -1 with the reason in `failure`.
int MakeLockedFile(const fs::path& folder, const std::string& stem, std::string_view extension,
                   fs::path& file, std::string& failure)
{
    constexpr int kAttempts = 10;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        file = folder / (stem + "-" + RandomLetters(6) + std::string(extension));
        const int fd = ::open(
            file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            failure = CannotWriteIn(folder, errno);
            return -1;
        }
        if (LockUnderItsName(fd, file))
            return fd;
        ::close(fd);
    }
    failure = "Cannot keep a journal in " + folder.string() + ": other programs took every one.";
    return -1;
}

// Sets space aside in the new file `fd`; 0, or why it cannot be had. A file system that cannot
// set space aside (a network share of an older protocol) is taken at its word.
int ReserveSpace(int fd)
{
    int result = 0;
    do
        result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, kJournalReserve);
    while (result != 0 && errno == EINTR);
    if (result == 0 || errno == EOPNOTSUPP || errno == ENOSYS)
        return 0;
    return errno;
}

// Makes this process's journal in its folder and locks it.
Status OpenJournal(Journal& journal)
{
    std::string failure;
    const int fd = MakeLockedFile(journal.folder, std::to_string(::getpid()), kJournalExtension,
                                  journal.file, failure);
    if (fd < 0)
        return Status::Fail(failure);
    if (const int error = ReserveSpace(fd); error != 0) {
        ::unlink(journal.file.c_str());
        ::close(fd);
        return Status::Fail(CannotWriteIn(journal.folder, error));
    }
    journal.fd = fd;
    return Status::Ok();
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
    return journal.fd >= 0 && WriteAll(journal.fd, line);
}

struct Recorded {
    bool fileKnown = false; // false: recorded before the file was made
    FileIdentity file;
};

using PendingMap = std::map<std::string, Recorded>;

template <class Number> bool ReadNumber(std::string_view& text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() + text.size() || *end != ' ')
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
    return true;
}

// The names a journal recorded and did not strike out. A line cut short by the kill ends it.
PendingMap PendingNames(std::string_view text)
{
    PendingMap pending;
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

// The journal's text for `pending`, as the writer would have left it.
std::string JournalText(const PendingMap& pending)
{
    std::string text;
    for (const auto& [path, recorded] : pending)
        text += recorded.fileKnown ? Line('+', path, recorded.file) : Line('?', path);
    return text;
}

enum class Sameness { Same, Other, Unproven };

// Whether `now`, the file at a recorded name, is the one recorded.
Sameness CompareWithRecord(const Recorded& recorded, const struct statx& now)
{
    if (!S_ISREG(now.stx_mode))
        return Sameness::Other;
    if (!recorded.fileKnown)
        return now.stx_size == 0 ? Sameness::Same : Sameness::Other;
    const FileIdentity& file = recorded.file;
    const bool bornBoth = file.bornKnown && (now.stx_mask & STATX_BTIME) != 0;
    const bool bornAlike = bornBoth && now.stx_btime.tv_sec == file.bornSeconds &&
                           now.stx_btime.tv_nsec == file.bornNanoseconds;
    if (bornBoth && !bornAlike)
        return Sameness::Other;
    if (makedev(now.stx_dev_major, now.stx_dev_minor) == file.device)
        return now.stx_ino == file.inode ? Sameness::Same : Sameness::Other;
    // Mounted anew: its inode numbers say nothing, and only the moment it was made is proof.
    return bornAlike ? Sameness::Same : Sameness::Unproven;
}

enum class Settled { Removed, Gone, Kept };

// Removes the file a journal recorded at `path` when it is still the recorded one, and says
// whether the entry has more to do: kept while its folder is away (a stick unplugged, a share not
// mounted), while the file is there unproven, or while it cannot be removed.
Settled SettleEntry(const std::string& path, const Recorded& recorded)
{
    // A name the writer did not record whole would be taken against this program's folder.
    if (path.empty() || path.front() != '/')
        return Settled::Gone;
    const fs::path whole(path);
    const fs::path name = whole.filename();
    const int folder = ::open(whole.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return Settled::Kept;
    Settled settled = Settled::Kept;
    struct statx now {};
    if (::statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &now) !=
        0) {
        if (errno == ENOENT)
            settled = Settled::Gone;
    } else {
        switch (CompareWithRecord(recorded, now)) {
        case Sameness::Same:
            if (::unlinkat(folder, name.c_str(), 0) == 0)
                settled = Settled::Removed;
            else if (errno == ENOENT)
                settled = Settled::Gone;
            break;
        case Sameness::Other:
            settled = Settled::Gone;
            break;
        case Sameness::Unproven:
            break;
        }
    }
    ::close(folder);
    return settled;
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

// Opens the file `path` of the journal folder and locks it when it belongs to no running process:
// a regular file (a FIFO would hold the open, a device would give no end) whose lock no one
// holds. Returns the descriptor, or -1.
int OpenEnded(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && LockUnderItsName(fd, path))
        return fd;
    ::close(fd);
    return -1;
}

// Replaces the ended journal `path`, whose lock is held, by one that holds `text`: written whole
// under a name of its own first, so a kill or a full disc leaves the old journal as it was.
void RewriteJournal(const fs::path& path, const std::string& text)
{
    fs::path rewrite;
    std::string failure;
    const int fd = MakeLockedFile(path.parent_path(), path.stem().string(), kRewriteExtension,
                                  rewrite, failure);
    if (fd < 0)
        return;
    if (!WriteAll(fd, text) || ::fsync(fd) != 0 || ::rename(rewrite.c_str(), path.c_str()) != 0)
        ::unlink(rewrite.c_str());
    ::close(fd);
}

// Settles the entries of the ended journal `path`, whose lock is held; the journal goes with
// its last entry, else it keeps those not settled. Returns how many files went.
std::size_t SweepJournal(int fd, const fs::path& path)
{
    std::string text;
    if (!ReadWhole(fd, text))
        return 0;
    std::size_t removed = 0;
    PendingMap unsettled;
    for (const auto& [name, recorded] : PendingNames(text)) {
        const Settled settled = SettleEntry(name, recorded);
        removed += settled == Settled::Removed;
        if (settled == Settled::Kept)
            unsettled.emplace(name, recorded);
    }
    if (unsettled.empty())
        ::unlink(path.c_str());
    else if (const std::string kept = JournalText(unsettled); kept != text)
        RewriteJournal(path, kept);
    return removed;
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
    if (journal.folder == folder && (folder.empty() || journal.fd >= 0))
        return;
    journal.Close();
    journal.folder = folder;
    journal.file.clear();
    journal.pending = 0;
    journal.recording = folder.empty() ? NoFolderGiven() : OpenJournal(journal);
}

Status RecordingOfTemporaries()
{
    Journal& journal = TheJournal();
    std::lock_guard lock(journal.mutex);
    return journal.recording;
}

std::size_t RemoveTemporariesOfEndedWriters(const fs::path& folder)
{
    // The names first: a rewritten journal is a new entry of the folder, which the listing might
    // show once more.
    std::vector<fs::path> journals;
    std::vector<fs::path> rewrites;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (path.extension() == kJournalExtension)
            journals.push_back(path);
        else if (path.extension() == kRewriteExtension)
            rewrites.push_back(path);
    }
    // What a sweep killed while rewriting a journal left: the journal itself still stands.
    for (const fs::path& path : rewrites)
        if (const int fd = OpenEnded(path); fd >= 0) {
            ::unlink(path.c_str());
            ::close(fd);
        }
    std::size_t removed = 0;
    for (const fs::path& path : journals)
        if (const int fd = OpenEnded(path); fd >= 0) {
            removed += SweepJournal(fd, path);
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
