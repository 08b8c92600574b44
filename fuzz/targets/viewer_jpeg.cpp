// The frame viewer's JPEG decoder: a frame is decoded within the frame limit or refused with a
// reason naming the file, before any picture is allocated for a size beyond the limit.

#include <cstdint>
#include <string>

#include "common/FrameLimits.h"
#include "fuzz/FuzzSupport.h"
#include "viewer/kstJpegCodec.h"

using namespace viewer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const FrameBytes bytes(data, data + size);
    Bitmap24 picture;
    const common::Status decoded = DecodeJpeg(bytes, "frame.jpg", picture);
    if (!decoded.ok) {
        FUZZ_CHECK(decoded.message.find("frame.jpg") != std::string::npos, decoded.message);
        FUZZ_CHECK(picture.pixels.empty(), "a refused frame left a picture");
        return 0;
    }
    FUZZ_CHECK(picture.width >= 1 && picture.width <= common::kMaxFrameSide &&
                   picture.height >= 1 && picture.height <= common::kMaxFrameSide,
               std::to_string(picture.width) + " x " + std::to_string(picture.height));
    FUZZ_CHECK(picture.pixels.size() >= static_cast<std::size_t>(picture.stride) *
                                            static_cast<std::size_t>(picture.height),
               "rows beyond the picture");
    return 0;
}
