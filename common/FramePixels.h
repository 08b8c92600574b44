#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The 24-bit frames every program passes around, their JPEG decoding and their bitmap files.
// Kept apart from the rest of common/ because it links libjpeg.
namespace common {

// A 24-bit frame: rows from the top (row 0) down, three bytes a pixel, rows packed without
// padding. The camera and the scanner store blue, green, red; the frame viewer red, green, blue.
struct FrameBitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels; // height rows of width * 3 bytes

    uint8_t* Row(int32_t y) { return pixels.data() + RowOffset(y); }
    const uint8_t* Row(int32_t y) const { return pixels.data() + RowOffset(y); }
    std::size_t RowOffset(int32_t y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3u;
    }
    bool Empty() const { return width <= 0 || height <= 0; }
};

// A black frame of the given size (both sides at least 0).
FrameBitmap MakeFrame(int32_t width, int32_t height);

// A view of 24-bit rows owned by someone else (a frame, a window's picture): `stride` bytes from
// one row to the next, at least width x 3.
struct PixelRows {
    uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;

    uint8_t* Row(int y) const { return data + y * stride; }
};

PixelRows RowsOf(FrameBitmap& frame);

// The byte order a decoder writes.
enum class ChannelOrder { BlueGreenRed, RedGreenBlue };

// The library's inverse transform: the accurate integer one gives the same pixels on every run,
// the fast one is a little quicker and a little off.
enum class JpegTransform { Accurate, Fast };

struct JpegDecodeRules {
    ChannelOrder order = ChannelOrder::BlueGreenRed;
    JpegTransform transform = JpegTransform::Accurate;
    // Asked with the header's size before anything is decoded; false refuses the picture.
    std::function<bool(unsigned width, unsigned height)> acceptSize;
    // Hands out rows of the decoded size; rows of another size (or none) refuse the picture.
    // May throw (std::bad_alloc); the decoder is released first.
    std::function<PixelRows(int width, int height)> rowsFor;
};

enum class JpegOutcome {
    Decoded,
    Damaged,     // not a JPEG image, or cut short: the library's reason is in `reason`
    SizeRefused, // acceptSize said no
    RowsRefused, // rowsFor gave no rows of the decoded size
};

struct JpegDecodeResult {
    JpegOutcome outcome = JpegOutcome::Decoded;
    std::string reason; // the library's text for Damaged
    unsigned width = 0; // the header's size, once it was read
    unsigned height = 0;
};

// Decodes a JPEG held in memory (baseline or progressive, colour or greyscale; greyscale comes
// out as grey in three channels). Warnings about slightly damaged data are dropped: the picture
// still decodes. Each program words its own failure from the result.
JpegDecodeResult DecodeJpegRows(const uint8_t* data, std::size_t size,
                                const JpegDecodeRules& rules);

// Encodes `rows` as a baseline JPEG with the library's defaults (4:2:0 chroma) at `quality`
// (1 to 100) and hands the compressed bytes to `take`. False, with the library's reason in
// `reason`, when the library fails (an empty picture, memory running out).
bool EncodeJpegRows(const PixelRows& rows, ChannelOrder order, int quality,
                    const std::function<void(const uint8_t* bytes, std::size_t size)>& take,
                    std::string& reason);

// Bytes of the Windows bitmap file of a picture `width` x `height`: the 14-byte file header and
// the 40-byte info header, then the padded rows.
std::size_t BmpFileSize(int width, int height);

// Writes the bitmap file of `rows` to `out` (BmpFileSize bytes): 24 bits a pixel, no
// compression, image size = padded row bytes x height, no resolution, no palette, then the rows
// from the bottom up, each padded with zero bytes to a multiple of 4. A bitmap file stores blue,
// green, red: `order` says what the rows hold.
void WriteBmpFile(const PixelRows& rows, ChannelOrder order, uint8_t* out);

} // namespace common
