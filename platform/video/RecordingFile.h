#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "common/Status.h"

namespace platform {

// Called with the share of the work done, 0 .. 100, never decreasing: 0 first, as the work
// starts, and 100 last when it succeeded.
using PercentProgress = std::function<void(int percent)>;

// Makes `path` a file of `megabytes` MiB whose blocks are all allocated on the disk (creating
// it and its folder when missing, extending it when shorter), so recordings into it cannot run
// out of space. Allocates 32 MiB at a time to report progress. Fails, naming the file and the
// reason ("No space left on device"), when the disk cannot hold it; the file is then removed,
// so a half reservation is never taken for a whole one.
common::Status ReserveCaptureFile(const std::filesystem::path& path, int megabytes,
                                  const PercentProgress& progress = {});

// The file a recording's bytes go to. Tests replace it to fail the way a full disk does.
class RecordingFile {
public:
    virtual ~RecordingFile() = default;

    // Makes sure bytes [0, end) have blocks on the disk, so writing them cannot fail for want
    // of space. Returns 0 or an errno value (ENOSPC).
    virtual int Reserve(int64_t end) = 0;

    // Writes `size` bytes at `offset`. Returns 0 or an errno value.
    virtual int WriteAt(int64_t offset, const uint8_t* data, std::size_t size) = 0;
};

// A RecordingFile over an open descriptor, which it does not close. Blocks the file already
// has (the reserved capture file's) count as reserved. Reservations go 16 MiB ahead of need,
// so the disk is not asked once a frame.
class DescriptorRecordingFile : public RecordingFile {
public:
    explicit DescriptorRecordingFile(int descriptor);
    int Reserve(int64_t end) override;
    int WriteAt(int64_t offset, const uint8_t* data, std::size_t size) override;

private:
    int m_descriptor;
    int64_t m_reserved = 0;
};

} // namespace platform
