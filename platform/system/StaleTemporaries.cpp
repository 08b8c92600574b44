#include "platform/system/StaleTemporaries.h"

#include "common/AtomicFile.h"

namespace platform {

std::size_t RemoveStaleTemporariesWhenAlone(const std::filesystem::path& lockFolder,
                                            std::initializer_list<const char*> writers,
                                            const std::filesystem::path& dataRoot)
{
    if (dataRoot.empty())
        return 0;
    for (const char* other : writers) {
        // Unknown counts as present: a file in use must never go.
        const common::Result<bool> present = IsPresent(lockFolder, other);
        if (!present.status.ok || present.value)
            return 0;
    }
    return common::RemoveStaleTemporaryFiles(dataRoot);
}

} // namespace platform
