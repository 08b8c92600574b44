#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/system/PresenceLock.h"

namespace platform {

// The main windows of the suite that write into the shared data root, by their presence lock.
inline constexpr const char* kScannerPresence = "TmsrMainForm";
inline constexpr const char* kBuilderPresence = "TgtMainForm";

// At start-up, before this program takes its own presence: deletes the temporary files
// (common::IsTemporaryFileName) that writers killed in the middle of a write left under
// `dataRoot`, but only when nobody can be writing one now: none of `writers` (this program among
// them, since every instance holds its presence) is present in `lockFolder`. Returns how many
// files went.
std::size_t RemoveStaleTemporariesWhenAlone(const std::filesystem::path& lockFolder,
                                            std::initializer_list<const char*> writers,
                                            const std::filesystem::path& dataRoot);

} // namespace platform
