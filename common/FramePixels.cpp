/*
 * Wraps libjpeg's in-memory decoder and encoder behind plain results, and writes 24-bit bitmap
 * files. RunDecode and RunEncode keep the library calls behind a setjmp, so a library error comes
 * back as false. DecodeJpegRows and EncodeJpegRows turn that false into an outcome carrying the
 * manager's message. Decoding consults the caller's rules twice: first whether the header's size
 * is acceptable, then for the rows to write into. The bitmap side computes padded row sizes and
 * emits the 54-byte header followed by the rows, bottom-up.
 */
#include "common/FramePixels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/JpegErrorManager.h"

namespace common {

namespace {

// Kept apart from RunDecode's bool, which is reserved for a library failure, so the caller can
// tell a refusal from damage.
enum class Step { Decoded, SizeRefused, RowsRefused };

// The library calls, with only trivially destructible locals in scope: a library error leaves
// through longjmp to the setjmp here. The size is in `result` once the header is read.
bool RunDecode(const uint8_t* data, std::size_t size, const JpegDecodeRules& rules,
               JpegDecodeResult& result, Step& step, JpegErrorManager& manager)
{
    jpeg_decompress_struct cinfo;
    // The error manager goes into cinfo.err before jpeg_create_decompress, since the library
    // reports errors through it from creation on.
    InstallErrorManager(manager);
    cinfo.err = &manager.pub;
    // Control comes back here a second time, nonzero, when the library jumps out; the decoder is
    // destroyed, and false becomes Damaged.
    if (setjmp(manager.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    result.width = cinfo.image_width;
    result.height = cinfo.image_height;
    // A header is a few bytes, the picture it declares may take gigabytes: the size is judged
    // before the decoder sizes its buffers.
    if (rules.acceptSize && !rules.acceptSize(cinfo.image_width, cinfo.image_height)) {
        step = Step::SizeRefused;
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    // The library writes the rows in the wanted order itself, so no pass over the pixels swaps
    // channels.
    cinfo.out_color_space = rules.order == ChannelOrder::BlueGreenRed ? JCS_EXT_BGR : JCS_RGB;
    cinfo.dct_method = rules.transform == JpegTransform::Fast ? JDCT_IFAST : JDCT_ISLOW;
    jpeg_start_decompress(&cinfo);
    const int width = static_cast<int>(cinfo.output_width);
    const int height = static_cast<int>(cinfo.output_height);
    PixelRows rows;
    try {
        rows = rules.rowsFor(width, height);
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        throw;
    }
    // Rows must match the output size exactly and hold three bytes a pixel: a width of 640 needs a
    // stride of at least 1920.
    if (rows.data == nullptr || rows.width != width || rows.height != height ||
        rows.stride < static_cast<std::ptrdiff_t>(width) * 3) {
        step = Step::RowsRefused;
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW batch[8];
        const JDIMENSION first = cinfo.output_scanline;
        // Up to eight rows a call, so a height of 20 is read as 8, 8 and 4. Restarting from
        // output_scanline also covers a call that returns fewer rows.
        const JDIMENSION count = std::min<JDIMENSION>(8, cinfo.output_height - first);
        for (JDIMENSION k = 0; k < count; ++k)
            batch[k] = rows.Row(static_cast<int>(first + k));
        jpeg_read_scanlines(&cinfo, batch, count);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// The compressor's side, in a buffer the library allocates with malloc; the caller frees it.
bool RunEncode(const PixelRows& rows, ChannelOrder order, int quality, unsigned char*& buffer,
               unsigned long& size, JpegErrorManager& manager)
{
    jpeg_compress_struct cinfo;
    InstallErrorManager(manager);
    cinfo.err = &manager.pub;
    if (setjmp(manager.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // The library allocates and grows `buffer` and updates `size`; the caller frees whatever it
    // holds, on failure too.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(rows.width);
    cinfo.image_height = static_cast<JDIMENSION>(rows.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = order == ChannelOrder::BlueGreenRed ? JCS_EXT_BGR : JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space is set first.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = rows.Row(static_cast<int>(cinfo.next_scanline));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

constexpr std::size_t kBmpHeaderSize = 54; // 14-byte file header + 40-byte info header

std::size_t BmpRowBytes(int width)
{
    // Rounds width x 3 up to a multiple of 4: width 5 gives 15, then (15 + 3) & ~3 = 16.
    return (static_cast<std::size_t>(width) * 3u + 3u) & ~std::size_t{3};
}

uint8_t* PutLittle16(uint8_t* out, uint32_t v)
{
    // Least significant byte first, as the bitmap format stores its numbers.
    out[0] = static_cast<uint8_t>(v & 0xFF);
    out[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    return out + 2;
}

uint8_t* PutLittle32(uint8_t* out, uint32_t v)
{
    return PutLittle16(PutLittle16(out, v & 0xFFFF), v >> 16);
}

} // namespace

FrameBitmap MakeFrame(int32_t width, int32_t height)
{
    FrameBitmap frame;
    // Negative sides become 0, so (-5, 10) gives an empty frame with no pixel bytes.
    frame.width = std::max(width, 0);
    frame.height = std::max(height, 0);
    frame.pixels.assign(
        static_cast<std::size_t>(frame.width) * 3u * static_cast<std::size_t>(frame.height), 0);
    return frame;
}

PixelRows RowsOf(FrameBitmap& frame)
{
    return {frame.pixels.data(), frame.width, frame.height,
            static_cast<std::ptrdiff_t>(frame.width) * 3};
}

JpegDecodeResult DecodeJpegRows(const uint8_t* data, std::size_t size, const JpegDecodeRules& rules)
{
    JpegDecodeResult result;
    JpegErrorManager manager;
    Step step = Step::Decoded;
    if (!RunDecode(data, size, rules, result, step, manager)) {
        result.outcome = JpegOutcome::Damaged;
        result.reason = manager.message;
        return result;
    }
    result.outcome = step == Step::SizeRefused   ? JpegOutcome::SizeRefused
                     : step == Step::RowsRefused ? JpegOutcome::RowsRefused
                                                 : JpegOutcome::Decoded;
    return result;
}

bool EncodeJpegRows(const PixelRows& rows, ChannelOrder order, int quality,
                    const std::function<void(const uint8_t* bytes, std::size_t size)>& take,
                    std::string& reason)
{
    JpegErrorManager manager;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool encoded = RunEncode(rows, order, quality, buffer, size, manager);
    if (encoded)
        take(buffer, size);
    else
        reason = manager.message;
    // free(nullptr) does nothing, so this also covers a failure before the library allocated.
    std::free(buffer);
    return encoded;
}

std::size_t BmpFileSize(int width, int height)
{
    // A negative height counts as 0; 5 x 2 gives 54 + 16 x 2 = 86 bytes.
    return kBmpHeaderSize + BmpRowBytes(width) * static_cast<std::size_t>(std::max(height, 0));
}

void WriteBmpFile(const PixelRows& rows, ChannelOrder order, uint8_t* out)
{
    const std::size_t rowBytes = BmpRowBytes(rows.width);
    const std::size_t imageBytes = rowBytes * static_cast<std::size_t>(rows.height);
    *out++ = 'B';
    *out++ = 'M';
    // File size, then the reserved words, then offset 54 to the pixel data, then 40, the size of
    // the info header.
    out = PutLittle32(out, static_cast<uint32_t>(kBmpHeaderSize + imageBytes));
    out = PutLittle32(out, 0); // two reserved words
    out = PutLittle32(out, static_cast<uint32_t>(kBmpHeaderSize));
    out = PutLittle32(out, 40);
    out = PutLittle32(out, static_cast<uint32_t>(rows.width));
    out = PutLittle32(out, static_cast<uint32_t>(rows.height)); // positive: rows bottom-up
    out = PutLittle16(out, 1);                                  // planes
    out = PutLittle16(out, 24);                                 // bits per pixel
    out = PutLittle32(out, 0);                                  // no compression
    out = PutLittle32(out, static_cast<uint32_t>(imageBytes));
    out = PutLittle32(out, 0); // horizontal resolution: not stated
    out = PutLittle32(out, 0); // vertical resolution: not stated
    out = PutLittle32(out, 0); // colours used: no palette
    out = PutLittle32(out, 0); // important colours
    const std::size_t pixelBytes = static_cast<std::size_t>(rows.width) * 3u;
    // The last top-down row is written first, matching the positive height in the header.
    for (int y = rows.height - 1; y >= 0; --y, out += rowBytes) {
        const uint8_t* row = rows.Row(y);
        if (order == ChannelOrder::BlueGreenRed) {
            std::memcpy(out, row, pixelBytes);
        } else {
            // Red-green-blue rows have their first and third bytes swapped into the file's
            // blue-green-red order.
            for (std::size_t i = 0; i < pixelBytes; i += 3) {
                out[i] = row[i + 2];
                out[i + 1] = row[i + 1];
                out[i + 2] = row[i];
            }
        }
        std::memset(out + pixelBytes, 0, rowBytes - pixelBytes);
    }
}

} // namespace common
