#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/FramePixels.h"

namespace platform {

// A frame as the video layer delivers it: the shared 24-bit frame (rows from the top down, each
// pixel stored as blue, green, red bytes, rows packed without padding), with its place in the
// stream.
struct VideoFrame : common::FrameBitmap {
    int64_t number = 0; // 0-based: frames since the camera started, or the file's frame
    double seconds = 0; // time stamp since the start of the stream
};

// A frame of the given size, black.
inline VideoFrame MakeVideoFrame(int32_t width, int32_t height)
{
    VideoFrame frame;
    static_cast<common::FrameBitmap&>(frame) = common::MakeFrame(width, height);
    return frame;
}

struct VideoSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const VideoSize&) const = default;
};

// How bad a message of the layer is. Only information may be ignored by its reader.
enum class VideoLogSeverity { Info, Warning, Error };

// The messages of a running source, reported as they happen (from the source's own thread).
using VideoLog = std::function<void(VideoLogSeverity severity, const std::string& text)>;

// The text the scanner shows for a severity: "INFO", "WARNING", "ERROR".
inline const char* SeverityText(VideoLogSeverity severity)
{
    switch (severity) {
    case VideoLogSeverity::Info:
        return "INFO";
    case VideoLogSeverity::Warning:
        return "WARNING";
    case VideoLogSeverity::Error:
        return "ERROR";
    }
    return "ERROR";
}

} // namespace platform
