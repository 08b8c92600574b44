#pragma once

#include <functional>

#include "common/Status.h"
#include "viewer/kstBitmap24.h"
#include "viewer/kstFrameFolder.h"

// JPEG frames: decoding compressed bytes into 24-bit rows (red, green, blue) with libjpeg's
// default, most accurate settings, and encoding rows, for frames made in code.
namespace viewer {

// Asks the caller for rows of the decoded size; the decoder fills them. The returned rows must be
// exactly width × height.
using AllocateRows = std::function<PixelRows(int width, int height)>;

// Decodes `bytes` into the rows `allocate` hands out. Greyscale frames come out as grey RGB.
// Fails, naming `name` (the frame's file), for data that is not a JPEG image, is cut short, or
// declares a side beyond common::kMaxFrameSide, the limit of every frame reader; nothing is
// allocated then.
common::Status DecodeJpeg(const FrameBytes& bytes, const std::string& name,
                          const AllocateRows& allocate);

// Decodes into a fresh bitmap; `out` is replaced only on success.
common::Status DecodeJpeg(const FrameBytes& bytes, const std::string& name, Bitmap24& out);

// The bytes of a baseline JPEG file of `rows` at `quality` (1 to 100). Fails for an empty picture.
common::Result<FrameBytes> EncodeJpeg(const PixelRows& rows, int quality);

} // namespace viewer
