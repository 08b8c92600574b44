#pragma once

#include <filesystem>

#include "common/Status.h"

namespace common {

// Copies `source` byte for byte to `target` through an AtomicFile: the target is replaced only by
// a whole, flushed copy, and stays as it was when anything fails. The copy gets the usual
// permissions of a new file, or with `keepSourceMode` those of the source (a program copied
// beside its files stays runnable). The failure names the file and the reason.
Status CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target,
                         bool keepSourceMode = false);

} // namespace common
