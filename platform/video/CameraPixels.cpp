#include "platform/video/CameraPixels.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

using namespace common;

namespace platform {

namespace {

uint8_t ClampByte(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// BT.601 limited range: luma 16 .. 235 and chroma 16 .. 240 spread over 0 .. 255, in 16-bit
// fixed point (255/219 = 1.16438 is 76309 / 65536 and so on). Eight bits of fraction would put
// saturated colours one step off. The chroma terms are shared by the two pixels of a pair,
// which halves the work of a frame.
struct ChromaTerms {
    int blue, green, red;
};

ChromaTerms ChromaOf(int u, int v)
{
    const int d = u - 128;
    const int e = v - 128;
    return {132201 * d, -25675 * d - 53279 * e, 104597 * e};
}

// The 32768 rounds.
void PutYuvPixel(int y, const ChromaTerms& chroma, uint8_t* bgr)
{
    const int c = 76309 * (y - 16) + 32768;
    bgr[0] = ClampByte((c + chroma.blue) >> 16);
    bgr[1] = ClampByte((c + chroma.green) >> 16);
    bgr[2] = ClampByte((c + chroma.red) >> 16);
}

void ConvertYuyvRow(const uint8_t* in, int32_t width, uint8_t* out)
{
    for (int32_t x = 0; x + 1 < width; x += 2, in += 4, out += 6) {
        const ChromaTerms chroma = ChromaOf(in[1], in[3]);
        PutYuvPixel(in[0], chroma, out);
        PutYuvPixel(in[2], chroma, out + 3);
    }
    // An odd width: the last pixel has its pair's chroma to itself.
    if (width % 2 != 0)
        PutYuvPixel(in[0], ChromaOf(in[1], in[3]), out);
}

// libjpeg reports fatal errors through a callback that must not return: it jumps back to the
// setjmp in DecodeInto, which keeps only trivially destructible locals across the library calls.
struct JpegErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnJpegError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings about slightly damaged frames are not worth a word: the frame still decodes.
void IgnoreJpegMessage(j_common_ptr) {}

// Decodes into `out`, which already has the stream's size. Returns false with the reason in
// `message`.
bool DecodeInto(const uint8_t* data, std::size_t size, VideoFrame& out,
                char (&message)[JMSG_LENGTH_MAX])
{
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = OnJpegError;
    errors.pub.output_message = IgnoreJpegMessage;
    errors.message[0] = '\0';
    cinfo.err = &errors.pub;
    if (setjmp(errors.jump)) {
        std::memcpy(message, errors.message, sizeof message);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // A frame of another size would write past the rows or leave them half filled.
    if (cinfo.image_width != static_cast<JDIMENSION>(out.width) ||
        cinfo.image_height != static_cast<JDIMENSION>(out.height)) {
        std::snprintf(message, sizeof message, "the image is %ux%u, the stream %dx%d",
                      cinfo.image_width, cinfo.image_height, out.width, out.height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // The library writes blue-green-red rows itself; the fast transform is plenty for live video.
    cinfo.out_color_space = JCS_EXT_BGR;
    cinfo.dct_method = JDCT_IFAST;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[8];
        const JDIMENSION first = cinfo.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(8, cinfo.output_height - first);
        for (JDIMENSION k = 0; k < count; ++k)
            rows[k] = out.Row(static_cast<int32_t>(first + k));
        jpeg_read_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

void SizeFrame(int32_t width, int32_t height, VideoFrame& out)
{
    out.width = width;
    out.height = height;
    out.bgr.resize(static_cast<std::size_t>(width) * height * 3u);
}

} // namespace

void ConvertYuyvToBgr(const uint8_t* yuyv, int32_t width, int32_t height, std::size_t bytesPerLine,
                      VideoFrame& out)
{
    SizeFrame(width, height, out);
    for (int32_t y = 0; y < height; ++y)
        ConvertYuyvRow(yuyv + y * bytesPerLine, width, out.Row(y));
}

void ConvertRgb24ToBgr(const uint8_t* rgb, int32_t width, int32_t height, std::size_t bytesPerLine,
                       bool blueFirst, VideoFrame& out)
{
    SizeFrame(width, height, out);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = rgb + y * bytesPerLine;
        uint8_t* row = out.Row(y);
        if (blueFirst) {
            std::memcpy(row, in, static_cast<std::size_t>(width) * 3u);
            continue;
        }
        for (int32_t x = 0; x < width; ++x, in += 3, row += 3) {
            row[0] = in[2];
            row[1] = in[1];
            row[2] = in[0];
        }
    }
}

Status DecodeMjpegFrame(const uint8_t* data, std::size_t size, int32_t width, int32_t height,
                        VideoFrame& out)
{
    SizeFrame(width, height, out);
    char message[JMSG_LENGTH_MAX] = {};
    if (size == 0 || !DecodeInto(data, size, out, message))
        return Status::Fail(std::string("Cannot decode the camera's JPEG frame: ") +
                            (size == 0 ? "it is empty" : message));
    return Status::Ok();
}

} // namespace platform
