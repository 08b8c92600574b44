#include "viewer/kstJpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

#include "common/FrameLimits.h"

using namespace common;

namespace viewer {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

void OnFatalError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->escape, 1);
}

void OnWarning(j_common_ptr /*info*/, int /*level*/)
{
    // libjpeg prints warnings (corrupt but decodable data) to stderr; a viewer has no console to
    // show them on, and the picture it decoded is still the best there is.
}

// The libjpeg calls, with only trivially destructible objects in scope, because an error leaves
// through longjmp. Returns 0 on success, 1 on a libjpeg error (text in manager.message), 2 when
// the size is refused (its text in manager.message) and 3 when the caller's rows do not fit.
int RunDecode(const FrameBytes& bytes, const AllocateRows& allocate, ErrorManager& manager)
{
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = OnFatalError;
    manager.base.emit_message = OnWarning;
    manager.message[0] = '\0';
    if (setjmp(manager.escape) != 0) {
        jpeg_destroy_decompress(&info);
        return 1;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // A header is a few bytes, the picture it declares may take gigabytes: a side beyond any
    // camera frame is refused before the decoder sizes its buffers.
    if (info.image_width > static_cast<JDIMENSION>(kMaxFrameSide) ||
        info.image_height > static_cast<JDIMENSION>(kMaxFrameSide)) {
        std::snprintf(manager.message, sizeof manager.message, "%u x %u", info.image_width,
                      info.image_height);
        jpeg_destroy_decompress(&info);
        return 2;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    // The allocation may throw; no libjpeg call is on the stack between here and the catch in
    // DecodeJpeg, but the decompressor must still be released, so it is caught here.
    PixelRows rows;
    try {
        rows = allocate(width, height);
    } catch (...) {
        jpeg_destroy_decompress(&info);
        throw;
    }
    if (rows.data == nullptr || rows.width != width || rows.height != height ||
        rows.stride < static_cast<std::ptrdiff_t>(width) * 3) {
        jpeg_destroy_decompress(&info);
        return 3;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rows.Row(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return 0;
}

// The compressor's side: same escape as the decoder's.
int RunEncode(const PixelRows& rows, int quality, unsigned char** buffer, unsigned long* size,
              ErrorManager& manager)
{
    jpeg_compress_struct info{};
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = OnFatalError;
    manager.base.emit_message = OnWarning;
    manager.message[0] = '\0';
    if (setjmp(manager.escape) != 0) {
        jpeg_destroy_compress(&info);
        return 1;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(rows.width);
    info.image_height = static_cast<JDIMENSION>(rows.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = rows.Row(static_cast<int>(info.next_scanline));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return 0;
}

} // namespace

Status DecodeJpeg(const FrameBytes& bytes, const std::string& name, const AllocateRows& allocate)
{
    if (bytes.empty())
        return Status::Fail("Cannot decode " + name + ": the file is empty.");
    ErrorManager manager;
    switch (RunDecode(bytes, allocate, manager)) {
    case 0:
        return Status::Ok();
    case 1:
        return Status::Fail("Cannot decode " + name + ": " + manager.message + ".");
    case 2:
        return Status::Fail("Cannot decode " + name + ": the picture of " + manager.message +
                            " pixels is larger than a frame can be (" +
                            std::to_string(kMaxFrameSide) + " pixels a side).");
    default:
        return Status::Fail("Cannot decode " + name + ": no room for the picture.");
    }
}

Status DecodeJpeg(const FrameBytes& bytes, const std::string& name, Bitmap24& out)
{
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
    ErrorManager manager;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int outcome = RunEncode(rows, quality, &buffer, &size, manager);
    if (outcome == 0)
        result.value.assign(buffer, buffer + size);
    else
        result.status =
            Status::Fail(std::string("Cannot encode the JPEG picture: ") + manager.message + ".");
    std::free(buffer);
    return result;
}

} // namespace viewer
