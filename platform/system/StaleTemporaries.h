#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/system/PresenceLock.h"

namespace platform {

// The main windows of the suite that write into the shared data root, by their presence lock.
inline constexpr const char* kScannerPresence = "TmsrMainForm";
inline constexpr const char* kBuilderPresence = "TgtMainForm";

// At start-up: deletes the temporary files (common::IsTemporaryFileName) that writers killed in
// the middle of a write left under `dataRoot`, but only when nobody can be writing one now: this
// program holds its own presence `own` (no other instance runs) and none of `others` is present
// in `lockFolder`. Returns how many files went.
std::size_t RemoveStaleTemporariesWhenAlone(const PresenceLock& own,
                                            const std::filesystem::path& lockFolder,
                                            std::initializer_list<const char*> others,
                                            const std::filesystem::path& dataRoot);

} // namespace platform
