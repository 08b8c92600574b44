#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "common/Status.h"
#include "platform/video/VideoFrame.h"

struct AVFrame;

namespace platform {

// The largest frame side the layer accepts; larger ones are taken for a broken header.
inline constexpr int32_t kMaxVideoSide = 16384;

// What a video file holds.
struct VideoFileInfo {
    int32_t width = 0;
    int32_t height = 0;
    double frameRate = 0;       // frames per second; 25 when the file does not say
    bool frameRateKnown = true; // false when frameRate is that stand-in
    std::string codecName;      // FFmpeg's short name: "mjpeg", "wmv2", ...
    int64_t frameCount = 0;
};

// A decoded frame of the file with its 0-based number. The frame stays valid until the next
// call on the reader.
struct DecodedFrame {
    const AVFrame* frame = nullptr; // null at the end of the file
    int64_t number = -1;
};

// Decodes the video stream of one file and finds any frame by its number. Frames are numbered
// by their time stamps at the stream's frame rate, so a seek lands on the same numbers as
// reading from the start. Not thread-safe: one user at a time.
class VideoReader {
public:
    VideoReader();
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    // Opens the file safely (see OpenVideoFile) and its decoder, and counts its frames (the
    // header's count, else one a packet). Fails, naming the file, when its frame size is not
    // 1 .. kMaxVideoSide either way, it holds no frames, or frame 0 does not decode at the size
    // the header gives; the reader is then closed.
    common::Status Open(const std::filesystem::path& file);
    bool IsOpen() const;
    void Close();
    const VideoFileInfo& Info() const;
    const std::filesystem::path& File() const;

    // The frame after the last one returned (frame 0 after opening).
    common::Result<DecodedFrame> Next();
    // Frame `number` exactly: decodes on when it is the next one, else seeks to the key frame
    // at or before it and decodes forward. Fails when the number is out of range.
    common::Result<DecodedFrame> Frame(int64_t number);
    // Makes Next() deliver frame 0 again.
    common::Status Rewind();
    // The number Next() delivers; the frame count after the last frame.
    int64_t NextNumber() const;
    // A decoded frame as 24-bit BGR rows (the layer's frame type), `number` and `seconds` set.
    common::Result<VideoFrame> ToBgr(const DecodedFrame& decoded);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform
