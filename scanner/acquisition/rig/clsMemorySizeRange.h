#pragma once

#include <cstdint>
#include <functional>

#include "common/Status.h"

namespace scanner {

// The smallest memory frame buffer the Process Settings window offers, in MB, and the size a new
// installation starts with.
inline constexpr int kMinimumMemorySizeMB = 256;

// What the Process Settings window reads of this machine's memory, in bytes. Tests replace it;
// an empty member reads the system's own count.
struct MemoryProbe {
    // All physical memory: it decides how large a buffer the window offers.
    std::function<common::Result<uint64_t>()> physicalBytes;
    // What new allocations can have now without swapping: the window warns against more.
    std::function<common::Result<uint64_t>()> availableBytes;
};

// The memory frame buffer sizes the window's slider offers, in MB.
struct MemorySizeRange {
    int minimumMB = kMinimumMemorySizeMB;
    int maximumMB = kMinimumMemorySizeMB;
    bool operator==(const MemorySizeRange&) const = default;
};

// The sizes a machine with `physicalBytes` of memory can give a frame buffer: from 256 MB up to
// the physical memory less what the program and the system keep for themselves, which is a
// quarter of it and at least 2048 MB (8 GB give 6144 MB, 4 GB give 2048 MB). A machine too small
// for more, or whose memory is unknown (0), offers 256 MB alone.
MemorySizeRange MemorySizeRangeFor(uint64_t physicalBytes);

} // namespace scanner
