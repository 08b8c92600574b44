#include "scanner/acquisition/compute/msrFrameBitmap.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include "common/AtomicFile.h"
#include "common/JpegErrorManager.h"

using namespace common;

namespace scanner {

namespace {

// Decodes into `out`; returns false with the library's reason in `message`. `out` is sized
// between the header and the pixels; std::bad_alloc from that sizing leaves through the catch
// below after the library state is released.
bool DecodeJpegInto(const unsigned char* data, std::size_t size, FrameBitmap& out,
                    char (&message)[JMSG_LENGTH_MAX])
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager manager;
    InstallErrorManager(manager);
    cinfo.err = &manager.pub;
    if (setjmp(manager.jump)) {
        std::memcpy(message, manager.message, sizeof message);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width < 1 || cinfo.image_height < 1 ||
        cinfo.image_width > static_cast<JDIMENSION>(kMaxFrameSide) ||
        cinfo.image_height > static_cast<JDIMENSION>(kMaxFrameSide)) {
        std::snprintf(message, sizeof message, "image size %ux%u is out of range",
                      cinfo.image_width, cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // The library writes blue-green-red rows itself, so no pass over the pixels is needed to
    // swap channels. The accurate integer transform is the library's default; the faster one
    // gives slightly different pixels and so different laser columns.
    cinfo.out_color_space = JCS_EXT_BGR;
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&cinfo);
    try {
        out.width = static_cast<int32_t>(cinfo.output_width);
        out.height = static_cast<int32_t>(cinfo.output_height);
        out.pixels.resize(static_cast<std::size_t>(out.width) * 3u *
                          static_cast<std::size_t>(out.height));
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        throw;
    }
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

// Encodes into a buffer the library allocates with malloc; the caller frees it.
bool EncodeJpegInto(const FrameBitmap& frame, int quality, unsigned char*& buffer,
                    unsigned long& size, char (&message)[JMSG_LENGTH_MAX])
{
    jpeg_compress_struct cinfo;
    JpegErrorManager manager;
    InstallErrorManager(manager);
    cinfo.err = &manager.pub;
    if (setjmp(manager.jump)) {
        std::memcpy(message, manager.message, sizeof message);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(frame.width);
    cinfo.image_height = static_cast<JDIMENSION>(frame.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The library only reads the rows; its interface is not const-correct.
        JSAMPROW row = const_cast<uint8_t*>(frame.Row(static_cast<int32_t>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

constexpr std::size_t kBmpHeaderSize = 54; // 14-byte file header + 40-byte info header

std::size_t BmpRowBytes(int32_t width)
{
    return (static_cast<std::size_t>(width) * 3u + 3u) & ~std::size_t{3};
}

void PutLittle16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void PutLittle32(std::string& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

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

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, int& error)
{
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = errno != 0 ? errno : ENOENT;
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

Status WriteBytes(const std::string& bytes, const std::filesystem::path& target)
{
    AtomicFile file;
    if (Status opened = file.Open(target); !opened.ok)
        return opened;
    file.Write(bytes.data(), bytes.size());
    return file.Commit();
}

} // namespace

FrameBitmap MakeFrame(int32_t width, int32_t height)
{
    FrameBitmap frame;
    frame.width = std::max(width, 0);
    frame.height = std::max(height, 0);
    frame.pixels.assign(
        static_cast<std::size_t>(frame.width) * 3u * static_cast<std::size_t>(frame.height), 0);
    return frame;
}

Result<FrameBitmap> DecodeJpeg(std::string_view bytes, const std::string& name)
{
    Result<FrameBitmap> result;
    char message[JMSG_LENGTH_MAX] = {};
    if (!DecodeJpegInto(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                        result.value, message)) {
        result.value = FrameBitmap{};
        result.status = Status::Fail("Cannot decode the JPEG frame " + name + ": " +
                                     std::string(message) + ".");
    }
    return result;
}

std::string EncodeJpeg(const FrameBitmap& frame, int quality)
{
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok = EncodeJpegInto(frame, std::clamp(quality, 1, 100), buffer, size, message);
    std::string bytes;
    if (ok)
        bytes.assign(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    // Encoding in memory fails only when memory runs out (a frame of zero size is a caller's
    // mistake, which the library also refuses).
    if (!ok)
        throw std::bad_alloc();
    return bytes;
}

std::string EncodeBmp(const FrameBitmap& frame)
{
    const std::size_t rowBytes = BmpRowBytes(frame.width);
    const std::size_t imageBytes = rowBytes * static_cast<std::size_t>(frame.height);
    std::string out;
    out.reserve(kBmpHeaderSize + imageBytes);
    out += "BM";
    PutLittle32(out, static_cast<uint32_t>(kBmpHeaderSize + imageBytes));
    PutLittle32(out, 0); // two reserved words
    PutLittle32(out, static_cast<uint32_t>(kBmpHeaderSize));
    PutLittle32(out, 40);
    PutLittle32(out, static_cast<uint32_t>(frame.width));
    PutLittle32(out, static_cast<uint32_t>(frame.height)); // positive: rows bottom-up
    PutLittle16(out, 1);                                   // planes
    PutLittle16(out, 24);                                  // bits per pixel
    PutLittle32(out, 0);                                   // no compression
    PutLittle32(out, static_cast<uint32_t>(imageBytes));
    PutLittle32(out, 0); // horizontal resolution: not stated
    PutLittle32(out, 0); // vertical resolution: not stated
    PutLittle32(out, 0); // colours used: no palette
    PutLittle32(out, 0); // important colours
    const std::string padding(rowBytes - static_cast<std::size_t>(frame.width) * 3u, '\0');
    for (int32_t y = frame.height - 1; y >= 0; --y) {
        out.append(reinterpret_cast<const char*>(frame.Row(y)),
                   static_cast<std::size_t>(frame.width) * 3u);
        out += padding;
    }
    return out;
}

Result<FrameBitmap> DecodeBmp(std::string_view bytes, const std::string& name)
{
    Result<FrameBitmap> result;
    auto fail = [&](const std::string& why) {
        result.status = Status::Fail("Cannot read the bitmap frame " + name + ": " + why + ".");
        return result;
    };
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
    const bool topDown = rawHeight < 0;
    // Widened before negating: the smallest int32 has no positive counterpart.
    const int64_t height = topDown ? -int64_t{rawHeight} : int64_t{rawHeight};
    if (width < 1 || width > kMaxFrameSide || height < 1 || height > kMaxFrameSide)
        return fail("its size is out of range");
    const std::size_t rowBytes = BmpRowBytes(width);
    if (dataOffset > bytes.size() ||
        bytes.size() - dataOffset < rowBytes * static_cast<std::size_t>(height))
        return fail("the file ends before its last row");
    result.value = MakeFrame(width, static_cast<int32_t>(height));
    for (int32_t y = 0; y < result.value.height; ++y) {
        const int32_t stored = topDown ? y : result.value.height - 1 - y;
        std::memcpy(result.value.Row(y),
                    bytes.data() + dataOffset + rowBytes * static_cast<std::size_t>(stored),
                    static_cast<std::size_t>(width) * 3u);
    }
    return result;
}

Result<FrameBitmap> LoadFrameFile(const std::filesystem::path& path)
{
    std::string bytes;
    int error = 0;
    if (!ReadWholeFile(path, bytes, error)) {
        Result<FrameBitmap> result;
        result.status =
            Status::Fail("Cannot read " + path.string() + ": " + std::strerror(error) + ".");
        return result;
    }
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return DecodeBmp(bytes, path.string());
    return DecodeJpeg(bytes, path.string());
}

Status SaveJpegFile(const FrameBitmap& frame, const std::filesystem::path& target, int quality)
{
    return WriteBytes(EncodeJpeg(frame, quality), target);
}

Status SaveBmpFile(const FrameBitmap& frame, const std::filesystem::path& target)
{
    return WriteBytes(EncodeBmp(frame), target);
}

} // namespace scanner
