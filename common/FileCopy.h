#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

#include "common/Status.h"

namespace common {

// Copies `source` byte for byte to `target` through an AtomicFile: the target is replaced only by
// a whole, flushed copy, and stays as it was when anything fails. The copy gets the usual
// permissions of a new file, or with `keepSourceMode` those of the source (a program copied
// beside its files stays runnable). The failure names the file and the reason.
Status CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target,
                         bool keepSourceMode = false);

// One file of a batch copy.
struct FileCopyItem {
    std::filesystem::path source;
    std::filesystem::path target;
};

// Copies a batch of files as CopyFileReplacing copies one (each target replaced only by a whole
// copy, with the usual permissions of a new file), but with one sync for the batch instead of
// one per file: every copy is written under a temporary name beside its target, its write-back
// started at once without waiting; then the file systems of the target folders are synced, so
// every copy's data is on disc before any rename; then the copies are renamed onto their
// targets, and each target folder is synced once, so the new names are on disc when it returns.
// `afterEach(k)` runs when item k's copy is written. A failure while copying or syncing deletes
// every copy and leaves all targets as they were; only a failing rename can leave the targets
// before it replaced, each by its whole copy. The failure names the file and the reason.
Status CopyFilesReplacing(const std::vector<FileCopyItem>& items,
                          const std::function<void(std::size_t)>& afterEach = {});

} // namespace common
