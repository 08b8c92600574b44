#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/Status.h"
#include "platform/video/RecordingFile.h"
#include "platform/video/VideoFrame.h"

namespace platform {

// How a frame handed to an MjpegAviStream ended.
enum class StreamWrite {
    Written,
    DiskFull,    // no room for the frame and the index after it: the frame was left out
    WriteFailed, // the file refused bytes; the clip may be damaged
    EncodeFailed // the encoder refused the frame
};

// One Motion-JPEG clip in an AVI container written frame by frame into a RecordingFile,
// which it never outgrows without reserving first: the frame's bytes and the room for the
// index at the end. So a full disk stops the clip at a frame boundary and the index still fits.
class MjpegAviStream {
public:
    MjpegAviStream();
    ~MjpegAviStream();
    MjpegAviStream(const MjpegAviStream&) = delete;
    MjpegAviStream& operator=(const MjpegAviStream&) = delete;

    // Sets up the encoder for BGR frames of the size and writes the container's header.
    // `name` is the file named in messages. `quality` 25..100, `frameRate` 1..60.
    common::Status Open(RecordingFile& file, const std::string& name, int32_t width, int32_t height,
                        int frameRate, int quality);

    // Encodes and writes one frame of the opened size.
    StreamWrite Write(const VideoFrame& frame);

    // Writes the index; the clip plays from then on. Fails when the file refused bytes.
    common::Status Finish();

    // The bytes of the clip: the file holds them at [0, Size()).
    int64_t Size() const;

    // The reason of the last failure, as "No space left on device".
    std::string LastError() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace platform
