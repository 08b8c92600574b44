#include "scanner/acquisition/rig/clsMemorySizeRange.h"

#include <algorithm>
#include <limits>

namespace scanner {

namespace {

constexpr uint64_t kBytesPerMB = 1048576;
// What the program (windows, frames on their way, the point grid) and the system need beside
// the buffer: a quarter of the memory, and never less than 2 GB, so that a small machine does
// not swap while the buffer fills.
constexpr uint64_t kReserveDivisor = 4;
constexpr uint64_t kMinimumReserveMB = 2048;

} // namespace

MemorySizeRange MemorySizeRangeFor(uint64_t physicalBytes)
{
    const uint64_t physicalMB = physicalBytes / kBytesPerMB;
    const uint64_t reserveMB = std::max(kMinimumReserveMB, physicalMB / kReserveDivisor);
    MemorySizeRange range;
    if (physicalMB <= reserveMB)
        return range;
    const uint64_t largest = std::min<uint64_t>(
        physicalMB - reserveMB, static_cast<uint64_t>(std::numeric_limits<int>::max()));
    range.maximumMB = std::max(range.minimumMB, static_cast<int>(largest));
    return range;
}

} // namespace scanner
