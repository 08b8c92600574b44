/*
 * Allocates zero-filled, padded 24-bit pictures, hands out PixelRows views of their buffers and
 * inverts pictures in place through such views.
 */
#include "viewer/kstBitmap24.h"

namespace viewer {

std::ptrdiff_t Stride24(int width)
{
    // Rounds width × 3 up to a multiple of 4: width 5 gives 15 and then 16, while width 4 stays at
    // 12.
    return (static_cast<std::ptrdiff_t>(width) * 3 + 3) / 4 * 4;
}

Bitmap24 MakeBitmap24(int width, int height)
{
    Bitmap24 bitmap;
    if (width < 1 || height < 1)
        return bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.stride = Stride24(width);
    bitmap.pixels.assign(static_cast<std::size_t>(bitmap.stride) * height, 0);
    return bitmap;
}

PixelRows RowsOf(Bitmap24& bitmap)
{
    return {bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.stride};
}

void InvertPixels(const PixelRows& rows)
{
    for (int y = 0; y < rows.height; ++y) {
        uint8_t* row = rows.Row(y);
        // Only width × 3 bytes of each row change; the padding up to the stride is left as it was.
        for (int i = 0; i < rows.width * 3; ++i)
            row[i] = static_cast<uint8_t>(~row[i]);
    }
}

} // namespace viewer
