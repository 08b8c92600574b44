#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "common/Status.h"

namespace platform {

// The main windows of the suite that write into the shared data root, by their presence lock.
inline constexpr const char* kScannerPresence = "TmsrMainForm";
inline constexpr const char* kBuilderPresence = "TgtMainForm";

// The folder where the suite's programs keep the journals of the temporary names they give files
// (common/TemporaryJournal.h): "$XDG_STATE_HOME/pelmora/unfinished" when XDG_STATE_HOME is an
// absolute path, else "$HOME/.local/state/pelmora/unfinished", made when missing. It lies outside
// the data root, since the temporaries it records may lie in any folder the user saved to. Fails
// when neither variable gives a folder, or when the folder is not a private folder of this user
// (closed to others, who could otherwise have files deleted).
common::Result<std::filesystem::path> UnfinishedWritesFolder();

// What a start made of the unfinished writes.
struct TakenOverWrites {
    std::size_t removed = 0; // files that ended programs left, removed now
    // Fails with the reason when this program's own temporary names go unrecorded.
    common::Status recording;
};

// At start-up: removes the temporary files that ended programs of this user, killed in the middle
// of a write, left in whatever folder they wrote to (common::RemoveTemporariesOfEndedWriters),
// and records this program's own temporary names from now on. The folder is `given` (tests), or
// UnfinishedWritesFolder(). Without a usable folder nothing is removed or recorded, and the
// writes go on unrecorded: the result says why.
TakenOverWrites TakeOverUnfinishedWrites(const std::filesystem::path& given);

// What a program says once, at its start, when its writes go unrecorded (status panel 2, or
// stderr without a window): "Unfinished Saves Are Not Recorded: <reason>". Empty when they are
// recorded.
std::string UnrecordedWritesNotice(const TakenOverWrites& taken);

} // namespace platform
