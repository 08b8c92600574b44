/*
 * Converts camera frames between in-memory bitmaps and JPEG or BMP bytes, and reads and writes
 * them as files. Loading reads the whole file and picks the decoder from the "BM" signature.
 * Saving encodes the whole frame into a string first, then hands it to an AtomicFile, which is
 * committed last. The JPEG functions work through a shared row-based codec driven by callbacks:
 * the decoder asks for destination rows once it knows the size, and the encoder hands its bytes to
 * a callback.
 */
#include "scanner/acquisition/compute/msrFrameBitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/AtomicFile.h"
#include "common/WholeFile.h"

using namespace common;

namespace scanner {

namespace {

// The frame's rows for the writers, which only read them.
PixelRows ReadOnlyRows(const FrameBitmap& frame)
{
    return RowsOf(const_cast<FrameBitmap&>(frame));
}

constexpr std::size_t kBmpHeaderSize = 54; // 14-byte file header + 40-byte info header

// Each BMP row is rounded up to a multiple of 4 bytes: a width of 5 gives 15 bytes, padded to 16.
std::size_t BmpRowBytes(int32_t width)
{
    return (static_cast<std::size_t>(width) * 3u + 3u) & ~std::size_t{3};
}

// Builds the little-endian value from the highest byte down. Callers read only fields inside the
// 54-byte header whose presence DecodeBmp has checked.
uint32_t GetLittle32(std::string_view bytes, std::size_t at)
{
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
    return v;
}

uint16_t GetLittle16(std::string_view bytes, std::size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// An open failure is returned as it is; otherwise the result is Commit's status.
Status WriteBytes(const std::string& bytes, const std::filesystem::path& target)
{
    AtomicFile file;
    if (Status opened = file.Open(target); !opened.ok)
        return opened;
    file.Write(bytes.data(), bytes.size());
    return file.Commit();
}

} // namespace

Result<FrameBitmap> DecodeJpeg(std::string_view bytes, const std::string& name)
{
    Result<FrameBitmap> result;
    JpegDecodeRules rules;
    // The accurate integer transform: the fast one gives slightly different pixels and so
    // different laser columns.
    rules.transform = JpegTransform::Accurate;
    // Accepts sides from 1 to kMaxFrameSide. Any other size ends in the out-of-range message
    // below, built from the sizes the decoder reports.
    rules.acceptSize = [](unsigned width, unsigned height) {
        return width >= 1 && height >= 1 && width <= static_cast<unsigned>(kMaxFrameSide) &&
               height <= static_cast<unsigned>(kMaxFrameSide);
    };
    // The frame is made directly inside the result, so a successful decode returns it without
    // copying pixels.
    rules.rowsFor = [&result](int width, int height) {
        result.value = MakeFrame(width, height);
        return RowsOf(result.value);
    };
    const JpegDecodeResult decoded =
        DecodeJpegRows(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), rules);
    if (decoded.outcome == JpegOutcome::Decoded)
        return result;
    const std::string reason = decoded.outcome == JpegOutcome::Damaged
                                   ? decoded.reason
                                   : "image size " + std::to_string(decoded.width) + "x" +
                                         std::to_string(decoded.height) + " is out of range";
    // Drops any partly filled frame, so a failed result carries no pixels.
    result.value = FrameBitmap{};
    result.status = Status::Fail("Cannot decode the JPEG frame " + name + ": " + reason + ".");
    return result;
}

std::string EncodeJpeg(const FrameBitmap& frame, int quality)
{
    // Quality is clamped to 1..100 below, so 0 encodes as 1 and 150 as 100.
    std::string bytes;
    std::string reason;
    // Encoding in memory fails only when memory runs out (a frame of zero size is a caller's
    // mistake, which the library also refuses).
    if (!EncodeJpegRows(
            ReadOnlyRows(frame), ChannelOrder::BlueGreenRed, std::clamp(quality, 1, 100),
            [&bytes](const uint8_t* data, std::size_t size) {
                // Assigns rather than appends, so only the last buffer the encoder hands over is
                // kept.
                bytes.assign(reinterpret_cast<const char*>(data), size);
            },
            reason))
        throw std::bad_alloc();
    return bytes;
}

std::string EncodeBmp(const FrameBitmap& frame)
{
    // The string gets its full size from BmpFileSize before WriteBmpFile fills it in place.
    std::string out(BmpFileSize(frame.width, frame.height), '\0');
    WriteBmpFile(ReadOnlyRows(frame), ChannelOrder::BlueGreenRed,
                 reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

Result<FrameBitmap> DecodeBmp(std::string_view bytes, const std::string& name)
{
    Result<FrameBitmap> result;
    auto fail = [&](const std::string& why) {
        result.status = Status::Fail("Cannot read the bitmap frame " + name + ": " + why + ".");
        return result;
    };
    // The 54-byte minimum covers every fixed-offset header field read below.
    if (bytes.size() < kBmpHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
        return fail("it is no bitmap file");
    const uint32_t dataOffset = GetLittle32(bytes, 10);
    const uint32_t infoSize = GetLittle32(bytes, 14);
    const auto width = static_cast<int32_t>(GetLittle32(bytes, 18));
    const auto rawHeight = static_cast<int32_t>(GetLittle32(bytes, 22));
    const uint16_t bits = GetLittle16(bytes, 28);
    const uint32_t compression = GetLittle32(bytes, 30);
    if (infoSize < 40 || bits != 24 || compression != 0)
        return fail("only uncompressed 24-bit bitmaps are frames");
    // A negative height means the rows are stored top-down; a positive one means bottom-up.
    const bool topDown = rawHeight < 0;
    // Widened before negating: the smallest int32 has no positive counterpart.
    const int64_t height = topDown ? -int64_t{rawHeight} : int64_t{rawHeight};
    if (width < 1 || width > kMaxFrameSide || height < 1 || height > kMaxFrameSide)
        return fail("its size is out of range");
    const std::size_t rowBytes = BmpRowBytes(width);
    // Tested by subtraction so a large offset cannot wrap. For example, a 100 x 100 frame needs
    // 300 bytes per row, 30000 after the offset.
    if (dataOffset > bytes.size() ||
        bytes.size() - dataOffset < rowBytes * static_cast<std::size_t>(height))
        return fail("the file ends before its last row");
    result.value = MakeFrame(width, static_cast<int32_t>(height));
    for (int32_t y = 0; y < result.value.height; ++y) {
        // Bottom-up files store the picture's last row first: with a height of 3, frame row 0
        // comes from stored row 2.
        const int32_t stored = topDown ? y : result.value.height - 1 - y;
        std::memcpy(result.value.Row(y),
                    bytes.data() + dataOffset + rowBytes * static_cast<std::size_t>(stored),
                    static_cast<std::size_t>(width) * 3u);
    }
    return result;
}

Result<FrameBitmap> LoadFrameFile(const std::filesystem::path& path)
{
    Result<std::string> read = ReadWholeFile(path);
    if (!read.status.ok) {
        Result<FrameBitmap> result;
        result.status = read.status;
        return result;
    }
    const std::string& bytes = read.value;
    // Only the two-byte "BM" signature selects the bitmap decoder. Anything else, including a file
    // shorter than two bytes, goes to the JPEG decoder, which fails naming the path.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return DecodeBmp(bytes, path.string());
    return DecodeJpeg(bytes, path.string());
}

Status SaveJpegFile(const FrameBitmap& frame, const std::filesystem::path& target, int quality)
{
    // The whole frame is encoded before WriteBytes opens the target, so a bad_alloc from
    // EncodeJpeg leaves the target untouched.
    return WriteBytes(EncodeJpeg(frame, quality), target);
}

Status SaveBmpFile(const FrameBitmap& frame, const std::filesystem::path& target)
{
    return WriteBytes(EncodeBmp(frame), target);
}

} // namespace scanner
