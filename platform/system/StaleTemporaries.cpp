/*
 * Picks and vets the folder for the journal of temporary file names, then at start-up hands it to
 * common/TemporaryJournal.h and removes what ended writers left. TakeOverUnfinishedWrites resolves
 * the folder, calls RecordTemporariesIn, reads back RecordingOfTemporaries, and only then calls
 * RemoveTemporariesOfEndedWriters. UnrecordedWritesNotice turns the recording status into the
 * start-up notice, or empty text.
 */
#include "platform/system/StaleTemporaries.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "common/TemporaryJournal.h"

using namespace common;

namespace platform {

namespace {

// Makes `folder` (mode 0700) when missing and checks that it is a real folder of this user,
// closed to everyone else: whoever may write there could have this user's files deleted.
Status PrepareJournalFolder(const std::filesystem::path& folder)
{
    // EEXIST passes on to the lstat below, which judges an existing entry. Because lstat does not
    // follow links, a link here fails the folder test.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Status::Fail("Cannot create " + folder.string() + ": " + std::strerror(errno) + ".");
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0)
        return Status::Fail("Cannot open " + folder.string() + ": " + std::strerror(errno) + ".");
    if (!S_ISDIR(info.st_mode))
        return Status::Fail(folder.string() + " is not a folder.");
    if (info.st_uid != getuid())
        return Status::Fail(folder.string() + " belongs to another user.");
    if ((info.st_mode & 077) != 0)
        return Status::Fail(folder.string() + " is open to other users.");
    return Status::Ok();
}

} // namespace

Result<std::filesystem::path> UnfinishedWritesFolder()
{
    Result<std::filesystem::path> result;
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state != nullptr && state[0] == '/') {
        result.value = std::filesystem::path(state) / "pelmora";
    } else if (home != nullptr && home[0] == '/') {
        result.value = std::filesystem::path(home) / ".local/state/pelmora";
    } else {
        result.status = Status::Fail("Neither XDG_STATE_HOME nor HOME names a folder for the "
                                     "journal of unfinished writes.");
        return result;
    }
    std::error_code ec;
    // The error is ignored on purpose: if a parent is missing, the mkdir in PrepareJournalFolder
    // fails and reports it with its reason.
    std::filesystem::create_directories(result.value, ec);
    result.value /= "unfinished";
    result.status = PrepareJournalFolder(result.value);
    return result;
}

TakenOverWrites TakeOverUnfinishedWrites(const std::filesystem::path& given)
{
    TakenOverWrites taken;
    // A given folder skips the environment lookup but is still vetted by PrepareJournalFolder.
    Result<std::filesystem::path> folder{given, Status::Ok()};
    if (given.empty())
        folder = UnfinishedWritesFolder();
    else
        folder.status = PrepareJournalFolder(given);
    if (!folder.status.ok) {
        RecordTemporariesIn({});
        taken.recording = folder.status;
        return taken;
    }
    RecordTemporariesIn(folder.value);
    taken.recording = RecordingOfTemporaries();
    // Removal runs only after recording is set up, and only in a vetted folder; on any earlier
    // failure removed stays 0.
    taken.removed = RemoveTemporariesOfEndedWriters(folder.value);
    return taken;
}

std::string UnrecordedWritesNotice(const TakenOverWrites& taken)
{
    if (taken.recording.ok)
        return {};
    return "Unfinished Saves Are Not Recorded: " + taken.recording.message;
}

} // namespace platform
