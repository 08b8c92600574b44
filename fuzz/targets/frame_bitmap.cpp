// The scanner's frame files, bitmap or JPEG as the first bytes say: a frame is decoded within
// the frame limit or refused with a reason naming the file, and a decoded frame saves as a
// bitmap that decodes to the same pixels.

#include <cstdint>
#include <cstring>
#include <string>

#include "common/FrameLimits.h"
#include "fuzz/FuzzSupport.h"
#include "scanner/acquisition/compute/msrFrameBitmap.h"

using namespace scanner;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = fuzz::WriteScratchFile("frame", fuzz::BytesOf(data, size));
    const common::Result<FrameBitmap> frame = LoadFrameFile(file);
    if (!frame.status.ok) {
        FUZZ_CHECK(frame.status.message.find(file.string()) != std::string::npos,
                   frame.status.message);
        return 0;
    }
    const FrameBitmap& f = frame.value;
    FUZZ_CHECK(f.width >= 1 && f.width <= common::kMaxFrameSide && f.height >= 1 &&
                   f.height <= common::kMaxFrameSide,
               std::to_string(f.width) + " x " + std::to_string(f.height));
    const common::Result<FrameBitmap> again = DecodeBmp(EncodeBmp(f), "again");
    FUZZ_CHECK(again.status.ok, again.status.message);
    FUZZ_CHECK(again.value.width == f.width && again.value.height == f.height &&
                   again.value.pixels == f.pixels,
               "the frame saved as a bitmap decodes to other pixels");
    return 0;
}
