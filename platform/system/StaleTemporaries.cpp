#include "platform/system/StaleTemporaries.h"

#include <cstdlib>
#include <system_error>

#include "common/TemporaryJournal.h"
#include "platform/system/PresenceLock.h"

using namespace common;

namespace platform {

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
    std::filesystem::create_directories(result.value, ec);
    result.value /= "unfinished";
    result.status = CheckPrivateFolder(result.value, true);
    return result;
}

std::size_t TakeOverUnfinishedWrites(const std::filesystem::path& given)
{
    std::filesystem::path folder = given;
    if (folder.empty()) {
        const Result<std::filesystem::path> chosen = UnfinishedWritesFolder();
        if (!chosen.status.ok)
            return 0;
        folder = chosen.value;
    } else if (!CheckPrivateFolder(folder, true).ok) {
        return 0;
    }
    RecordTemporariesIn(folder);
    return RemoveTemporariesOfEndedWriters(folder);
}

} // namespace platform
