#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "common/Status.h"

struct AVFormatContext;

namespace platform {

struct VideoInputClose {
    void operator()(AVFormatContext* input) const;
};
using VideoInput = std::unique_ptr<AVFormatContext, VideoInputClose>;

// A video file opened for reading, its stream information read.
struct OpenedVideoFile {
    VideoInput input;
    int videoStream = -1; // index of the video stream
};

// The FFmpeg demuxer a file's extension names (".avi" -> "avi", ".wmv" -> "asf", ".mpg" -> "mpeg",
// ".mov" -> "mov", any case); empty for every other extension.
std::string VideoDemuxerFor(const std::filesystem::path& file);

// Opens a video file the way every reader of the layer must: with the demuxer its extension
// names and no probing, so a file dressed up as a video (a playlist, a concatenation list)
// cannot make FFmpeg read other files, and with only the "file" protocol allowed, so nothing
// named inside it reaches the network. Fails, naming the file, when the extension is not one
// of the layer's, the file is missing, empty or not of its extension's format, or holds no
// video stream.
common::Result<OpenedVideoFile> OpenVideoFile(const std::filesystem::path& file);

} // namespace platform
