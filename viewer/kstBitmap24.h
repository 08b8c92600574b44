#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/FramePixels.h"

// 24-bit pictures as rows of three bytes per pixel. The channel order is the owner's business
// (the decoder writes red, green, blue); everything here treats the three channels alike.
namespace viewer {

// A view of someone else's rows: `stride` bytes from one row to the next (at least width × 3).
using common::PixelRows;

// A picture that owns its rows. Rows are padded to whole 4-byte words, as in a bitmap file and
// in Qt's 24-bit images, so the rows can be handed to either without copying.
struct Bitmap24 {
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    std::vector<uint8_t> pixels;
};

// Bytes per padded row of a 24-bit picture `width` pixels wide.
std::ptrdiff_t Stride24(int width);

// A black picture of the given size (0 × 0 for any size below 1).
Bitmap24 MakeBitmap24(int width, int height);

PixelRows RowsOf(Bitmap24& bitmap);

// Replaces every byte of every pixel by its complement (the negative of the picture).
void InvertPixels(const PixelRows& rows);

} // namespace viewer
