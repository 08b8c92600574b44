#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/Status.h"

namespace common {
class TextReader;
}

namespace scanner {

// The Scan Compile Settings window's file "settings/scs" of the data root: five lines, CR LF,
// one value each, in this order.
struct CompileSettingsFile {
    int32_t CameraAngle = 0;
    int32_t CenterMark = 0;
    int32_t IsolationLevel = 0;
    std::string Orientation;        // "No Rotation", "CW", "CCW"; any other text is kept as read
    bool FoldCompileFrames = false; // "true" in lower case; anything else is false
};

// Reads the five lines from `in`, an opened file, into `out`. A file shorter than five lines
// gives 0 for a missing number and an empty text for the rest. Fails, leaving `out` unchanged,
// when a number line holds anything but an integer (the message names the file and the line).
common::Status ReadCompileSettings(common::TextReader& in, CompileSettingsFile& out);

// Opens and reads the file into `out`. A file shorter than five lines gives 0 for a missing number
// and an empty text for the rest. Fails, leaving `out` unchanged, when the file cannot be opened or
// a number line holds anything but an integer (the message names the file and the line).
common::Status ReadCompileSettingsFile(const std::filesystem::path& path, CompileSettingsFile& out);

// Replaces the file with the five lines of `settings`; the old file stays as it was on failure.
common::Status WriteCompileSettingsFile(const std::filesystem::path& path,
                                        const CompileSettingsFile& settings);

} // namespace scanner
