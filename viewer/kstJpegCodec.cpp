/*
 * Wraps DecodeJpegRows and EncodeJpegRows for frames. Decoding always asks for red, green, blue
 * rows with the accurate transform and refuses sides over kMaxFrameSide, turning each outcome into
 * a Status that names the file.
 */
#include "viewer/kstJpegCodec.h"

#include <string>

#include "common/FrameLimits.h"

using namespace common;

namespace viewer {

Status DecodeJpeg(const FrameBytes& bytes, const std::string& name, const AllocateRows& allocate)
{
    // Empty data is refused before the decoder runs.
    if (bytes.empty())
        return Status::Fail("Cannot decode " + name + ": the file is empty.");
    JpegDecodeRules rules;
    rules.order = ChannelOrder::RedGreenBlue;
    rules.transform = JpegTransform::Accurate;
    // Checked against the declared size; a refusal comes back as SizeRefused with that width and
    // height.
    rules.acceptSize = [](unsigned width, unsigned height) {
        return width <= static_cast<unsigned>(kMaxFrameSide) &&
               height <= static_cast<unsigned>(kMaxFrameSide);
    };
    rules.rowsFor = allocate;
    const JpegDecodeResult decoded = DecodeJpegRows(bytes.data(), bytes.size(), rules);
    switch (decoded.outcome) {
    case JpegOutcome::Decoded:
        return Status::Ok();
    case JpegOutcome::Damaged:
        return Status::Fail("Cannot decode " + name + ": " + decoded.reason + ".");
    case JpegOutcome::SizeRefused:
        return Status::Fail("Cannot decode " + name + ": the picture of " +
                            std::to_string(decoded.width) + " x " + std::to_string(decoded.height) +
                            " pixels is larger than a frame can be (" +
                            std::to_string(kMaxFrameSide) + " pixels a side).");
    // Any other outcome, such as rows that could not be had.
    default:
        return Status::Fail("Cannot decode " + name + ": no room for the picture.");
    }
}

Status DecodeJpeg(const FrameBytes& bytes, const std::string& name, Bitmap24& out)
{
    // Decoded into a local bitmap so that out keeps its old picture when decoding fails.
    Bitmap24 decoded;
    Status status = DecodeJpeg(bytes, name, [&decoded](int width, int height) {
        decoded = MakeBitmap24(width, height);
        return RowsOf(decoded);
    });
    if (status.ok)
        out = std::move(decoded);
    return status;
}

Result<FrameBytes> EncodeJpeg(const PixelRows& rows, int quality)
{
    Result<FrameBytes> result;
    if (rows.width < 1 || rows.height < 1) {
        result.status = Status::Fail("Cannot write an empty picture as a JPEG.");
        return result;
    }
    std::string reason;
    if (!EncodeJpegRows(
            rows, ChannelOrder::RedGreenBlue, quality,
            [&result](const uint8_t* data, std::size_t size) {
                // The encoder hands over the finished bytes, which are copied into result.value.
                result.value.assign(data, data + size);
            },
            reason))
        result.status = Status::Fail("Cannot encode the JPEG picture: " + reason + ".");
    return result;
}

} // namespace viewer
