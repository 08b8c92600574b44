/*
 * Deletes the empty "NoFile" placeholder from each folder in kMarkedFolders under the data root
 * and counts how many were deleted.
 */
#include "scanner/acquisition/shell/msrDataFolders.h"

#include <filesystem>
#include <system_error>

namespace scanner {

int RemoveFolderMarkers(const std::string& dataRoot)
{
    int removed = 0;
    for (const char* folder : kMarkedFolders) {
        std::error_code ec;
        // remove() gives false both for a missing placeholder and for a failed delete, so neither
        // one adds to the count.
        removed += std::filesystem::remove(std::filesystem::path(dataRoot) / folder / "NoFile", ec)
                       ? 1
                       : 0;
    }
    return removed;
}

} // namespace scanner
