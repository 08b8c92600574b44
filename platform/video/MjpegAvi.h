#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/Status.h"

namespace platform {

// How a numbered image series becomes a clip.
struct MjpegAviSettings {
    int frameRate = 5; // frames per second, 1 .. 60
    int quality = 100; // JPEG quality, 25 (smallest) .. 100 (best)
};

// Called after each frame written with its 0-based number; false stops the clip there.
using FrameWritten = std::function<bool(int frame)>;

// The path of frame `number` of a series: `folder` / "<number><extension>" ("frames/3.bmp").
std::filesystem::path SeriesFramePath(const std::filesystem::path& folder, int number,
                                      const std::string& extension);

// Writes the series `folder`/0<extension>, 1<extension>, ... into `target` as Motion-JPEG in an
// AVI container, replacing it. The series ends at the first number without a file. Every frame
// is scaled to the size of frame 0. `extension` is ".bmp" or ".jpg" (any still image FFmpeg
// reads works). Returns the number of frames written; fails, naming the file, when there is
// no frame 0, a frame cannot be read, or the target cannot be written (the target is then
// removed, so no half clip stays behind). Nothing is shown or logged here.
common::Result<int> WriteMjpegAvi(const std::filesystem::path& folder, const std::string& extension,
                                  const std::filesystem::path& target,
                                  const MjpegAviSettings& settings,
                                  const FrameWritten& onFrame = {});

// What a clip holds.
struct AviInfo {
    int frameCount = 0;
    int width = 0;
    int height = 0;
    double frameRate = 0;  // frames per second
    std::string codecName; // FFmpeg's short name, "mjpeg"
};

// Reads the clip's video stream and counts its frames by reading every packet.
common::Result<AviInfo> ReadAviInfo(const std::filesystem::path& file);

// The compressed frames of a Motion-JPEG clip, in order: each one is a complete JPEG image.
// Fails when the clip's video is not Motion-JPEG.
common::Result<std::vector<std::vector<uint8_t>>>
ReadMjpegFrames(const std::filesystem::path& file);

// True when this FFmpeg build can write clips: it has the AVI muxer and the Motion-JPEG encoder.
bool VideoLayerAvailable();

} // namespace platform
