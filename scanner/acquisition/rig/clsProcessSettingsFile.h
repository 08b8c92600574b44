#pragma once

#include <filesystem>

#include "common/Status.h"

namespace scanner {

// The choices that shape a scan session, as the file "settings/ps" of the data root keeps them:
// eight lines, CR LF, one value each, in this order. Booleans are "TRUE" or "FALSE".
struct ProcessSettings {
    bool PcControl = false;       // the program drives the turntable, laser and lamp
    bool UseParallelPort = false; // parallel port (true) or USB board (false)
    bool BufferOnDisc = false;    // frames buffered on disc (true) or in memory (false)
    int MemorySizeMB = 0;         // memory frame buffer, MB
    int ScanResolution = 0;       // frames per turntable revolution: 200, 400, ..., 2000
    int StackFilter = 0;          // frames averaged per stored frame: -1 (none), 3, 5, 7, 9
    int FrameFormat = 0;          // 1 uncompressed, 2 compressed, 3 clipped
    int ScanKind = 0;             // 1 geometry, 2 texture, 3 contour
};

// The settings of a fresh installation: PC control through the USB board, frames buffered on
// disc (no memory limit on the scan), 256 MB, 800 frames a turn, no stack filter, uncompressed
// frames, a geometry scan.
ProcessSettings DefaultProcessSettingsValues();

// Succeeds when every value a session divides by or picks a code path with is one of its known
// values: ScanResolution 200..2000 in steps of 200, StackFilter -1, 3, 5, 7 or 9, FrameFormat
// 1..3 and ScanKind 1..3; otherwise fails naming the first value that is not. A missing or
// damaged file leaves zeros, which Initialize refuses.
common::Status ProcessSettingsUsable(const ProcessSettings& settings);

// Reads the file into `out`. A Boolean line is true only when it reads exactly "TRUE". Fails,
// leaving `out` unchanged, when the file cannot be opened, a number line holds anything but an
// integer, or the file ends before its eighth line (the message names the file and the line).
common::Status ReadProcessSettingsFile(const std::filesystem::path& path, ProcessSettings& out);

// Replaces the file with the eight lines of `settings`; the old file stays as it was on failure.
common::Status WriteProcessSettingsFile(const std::filesystem::path& path,
                                        const ProcessSettings& settings);

} // namespace scanner
