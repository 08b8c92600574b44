#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/FrameLimits.h"
#include "common/FramePixels.h"
#include "common/Status.h"

namespace scanner {

// A camera frame: a 24-bit bitmap, rows from the top (row 0) down, each pixel stored as blue,
// green, red bytes, rows packed without padding. Every frame operation of the scanner works in
// place on these rows through Row(). The camera delivers the same frames.
using common::FrameBitmap;
using common::MakeFrame;

// Largest side a frame file may declare; anything beyond is a damaged file, not a camera. It is
// the raw scan's limit too, so every compiled frame makes a scan the readers take.
inline constexpr int32_t kMaxFrameSide = common::kMaxFrameSide;

// Quality of the frames the scanner keeps in its frame store.
inline constexpr int kFrameStoreJpegQuality = 100;

// Quality of frames written straight to disc in the compressed frame format, the JPEG image
// class's default.
inline constexpr int kDefaultJpegQuality = 90;

// Brightness of the pixel at `bgr`: red + green + blue, 0 to 765.
inline int32_t Brightness(const uint8_t* bgr)
{
    return int32_t{bgr[0]} + int32_t{bgr[1]} + int32_t{bgr[2]};
}

// Sets the pixel at `bgr` to the colour (red, green, blue).
inline void SetPixel(uint8_t* bgr, uint8_t red, uint8_t green, uint8_t blue)
{
    bgr[0] = blue;
    bgr[1] = green;
    bgr[2] = red;
}

// Decodes a JPEG held in memory (baseline or progressive, colour or greyscale) into a frame.
// Decoding uses the library's accurate integer transform, so a frame decodes to the same pixels
// on every run and every thread. Fails with a message naming `name` when the bytes are no JPEG
// or declare a side beyond kMaxFrameSide.
common::Result<FrameBitmap> DecodeJpeg(std::string_view bytes, const std::string& name);

// Encodes the frame as a baseline JPEG with 4:2:0 chroma, `quality` 1 to 100.
// Throws std::bad_alloc when memory runs out.
std::string EncodeJpeg(const FrameBitmap& frame, int quality);

// Encodes the frame as a Windows bitmap file: the 14-byte file header and the 40-byte info header
// (54 bytes: 24 bits per pixel, no compression, image size = padded row bytes x height, no
// resolution, no palette), then the rows from the
// bottom up, each padded with zero bytes to a multiple of 4.
std::string EncodeBmp(const FrameBitmap& frame);

// Decodes an uncompressed 24-bit Windows bitmap, bottom-up or top-down rows. Other pixel formats
// and damaged headers fail with a message naming `name`.
common::Result<FrameBitmap> DecodeBmp(std::string_view bytes, const std::string& name);

// Reads a frame file of either kind, told apart by its first bytes (the frame store holds JPEG or
// bitmap files without extension). Fails naming the file when it is missing, unreadable or
// neither kind.
common::Result<FrameBitmap> LoadFrameFile(const std::filesystem::path& path);

// Writes the frame as a JPEG or bitmap file, replacing the target only when every byte was
// written. Fails naming the file and the system's reason.
common::Status SaveJpegFile(const FrameBitmap& frame, const std::filesystem::path& target,
                            int quality);
common::Status SaveBmpFile(const FrameBitmap& frame, const std::filesystem::path& target);

} // namespace scanner
