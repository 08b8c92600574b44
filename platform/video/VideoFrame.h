#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// A frame as the video layer delivers it: 24 bits a pixel, rows from the top down, each pixel
// stored as blue, green, red bytes, rows packed without padding (the scanner's frame bitmap).
struct VideoFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bgr; // height rows of width * 3 bytes
    int64_t number = 0;       // 0-based: frames since the camera started, or the file's frame
    double seconds = 0;       // time stamp since the start of the stream

    bool Empty() const { return width <= 0 || height <= 0; }
    uint8_t* Row(int32_t y) { return bgr.data() + static_cast<std::size_t>(y) * width * 3u; }
    const uint8_t* Row(int32_t y) const
    {
        return bgr.data() + static_cast<std::size_t>(y) * width * 3u;
    }
};

// A frame of the given size, black.
inline VideoFrame MakeVideoFrame(int32_t width, int32_t height)
{
    VideoFrame frame;
    frame.width = width > 0 ? width : 0;
    frame.height = height > 0 ? height : 0;
    frame.bgr.assign(static_cast<std::size_t>(frame.width) * frame.height * 3u, 0);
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
