/*
 * Bilinear scaling of 24-bit pixel rows for the zoomed view, in 16.16 fixed point. A target window
 * is filled with the part of a zoomWidth × zoomHeight enlargement of the source that starts at
 * left, top. The parallel form splits the window into bands of rows run through the same routine,
 * and the whole-frame form fills a new bitmap with a window covering all of it.
 */
#include "viewer/kstResample.h"

#include "common/ParallelFor.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace viewer {

namespace {

constexpr uint32_t kOne = 65536; // 1.0 in 16.16 fixed point
// Below this many target rows per thread, starting a thread costs more than it saves.
constexpr int kMinimumRowsPerThread = 64;

} // namespace

int MulDiv(int a, int b, int c)
{
    // A zero divisor yields -1 instead of dividing.
    if (c == 0)
        return -1;
    int64_t numerator = static_cast<int64_t>(a) * b;
    int64_t divisor = c;
    // A negative divisor is made positive by flipping both signs, so the rounding below only
    // handles a positive divisor.
    if (divisor < 0) {
        numerator = -numerator;
        divisor = -divisor;
    }
    // Rounding away from zero: add half the divisor to a positive product, subtract it from a
    // negative one, then truncate.
    if (numerator >= 0)
        return static_cast<int>((numerator + divisor / 2) / divisor);
    return static_cast<int>((numerator - divisor / 2) / divisor);
}

void ResampleZoomWindow(const PixelRows& source, int zoomWidth, int zoomHeight, int left, int top,
                        const PixelRows& target)
{
    // Any empty size returns at once and leaves the target unchanged; the assert below checks the
    // window only when asserts are compiled in.
    if (source.width < 1 || source.height < 1 || zoomWidth < 1 || zoomHeight < 1 ||
        target.width < 1 || target.height < 1)
        return;
    assert(left >= 0 && top >= 0 && left + target.width <= zoomWidth &&
           top + target.height <= zoomHeight && "the window must lie inside the zoomed frame");

    // At unit scale the window is a plain crop: each target row is copied from source row top + r,
    // starting at byte left × 3.
    if (zoomWidth == source.width && zoomHeight == source.height) {
        for (int r = 0; r < target.height; ++r)
            std::memcpy(target.Row(r), source.Row(top + r) + static_cast<std::ptrdiff_t>(left) * 3,
                        static_cast<std::size_t>(target.width) * 3);
        return;
    }

    // Source step per zoomed pixel in 16.16: a 640-wide frame zoomed to 704 gives MulDiv(639,
    // 65536, 704) = 59485, about 0.908 source pixel.
    const uint32_t sx = static_cast<uint32_t>(MulDiv(source.width - 1, kOne, zoomWidth));
    const uint32_t sy = static_cast<uint32_t>(MulDiv(source.height - 1, kOne, zoomHeight));
    const int lastRow = source.height - 1;
    const int lastColumn = source.width - 1;

    for (int r = 0; r < target.height; ++r) {
        const uint32_t y = static_cast<uint32_t>(top + r) * sy;
        const int a = std::min(static_cast<int>(y >> 16), lastRow);
        // At the last source row, and likewise the last column, the neighbour is clamped to the
        // pixel itself, so the edge blends with itself rather than reading past the image.
        const int b = std::min(a + 1, lastRow);
        const uint32_t fy = y & 0xFFFF;
        const uint32_t wy0 = kOne - fy;
        // The two row weights add up to 65537, so a uniform value v comes back as v after the
        // shift by 16, and the largest sum, 255 × 65537, stays below 2^32.
        const uint32_t wy1 = fy + 1;
        const uint8_t* rowA = source.Row(a);
        const uint8_t* rowB = source.Row(b);
        uint8_t* out = target.Row(r);
        for (int c = 0; c < target.width; ++c) {
            const uint32_t x = static_cast<uint32_t>(left + c) * sx;
            const int s = std::min(static_cast<int>(x >> 16), lastColumn);
            const int s1 = std::min(s + 1, lastColumn);
            const uint32_t fx = x & 0xFFFF;
            // MulDiv(fx, w, 65536) for non-negative operands below 2^16 and 2^16 + 1: the
            // product plus half the divisor stays below 2^32.
            const uint32_t weightA = (fx * wy0 + kOne / 2) >> 16;
            const uint32_t weightB = (fx * wy1 + kOne / 2) >> 16;
            const uint8_t* pa = rowA + static_cast<std::ptrdiff_t>(s) * 3;
            const uint8_t* pa1 = rowA + static_cast<std::ptrdiff_t>(s1) * 3;
            const uint8_t* pb = rowB + static_cast<std::ptrdiff_t>(s) * 3;
            const uint8_t* pb1 = rowB + static_cast<std::ptrdiff_t>(s1) * 3;
            for (int k = 0; k < 3; ++k) {
                const uint32_t sum = pa[k] * (wy0 - weightA) + pa1[k] * weightA +
                                     pb[k] * (wy1 - weightB) + pb1[k] * weightB;
                out[c * 3 + k] = static_cast<uint8_t>(sum >> 16);
            }
        }
    }
}

void ResampleZoomWindowParallel(const PixelRows& source, int zoomWidth, int zoomHeight, int left,
                                int top, const PixelRows& target, unsigned threads)
{
    const unsigned bands =
        std::min(common::ResolveThreadCount(threads),
                 static_cast<unsigned>(std::max(1, target.height / kMinimumRowsPerThread)));
    common::ParallelFor(target.height, bands, [&](int64_t first, int64_t last) {
        PixelRows rows = target;
        // Each band narrows a copy of target to its own rows and shifts top by the same amount, so
        // rows map to the source exactly as in one whole-window call and no two bands write the
        // same row.
        rows.data = target.Row(static_cast<int>(first));
        rows.height = static_cast<int>(last - first);
        ResampleZoomWindow(source, zoomWidth, zoomHeight, left, top + static_cast<int>(first),
                           rows);
    });
}

Bitmap24 ResampleZoom(const PixelRows& source, int zoomWidth, int zoomHeight)
{
    // The window spans the whole zoomed frame from 0, 0, so every pixel of the new bitmap is
    // written.
    Bitmap24 zoom = MakeBitmap24(zoomWidth, zoomHeight);
    ResampleZoomWindow(source, zoomWidth, zoomHeight, 0, 0, RowsOf(zoom));
    return zoom;
}

} // namespace viewer
