#pragma once

#include "viewer/kstBitmap24.h"

// Enlarging a frame for the zoom: bilinear resampling in 16.16 fixed point. The arithmetic is
// integer throughout, so every build gives the same bytes.
namespace viewer {

// Windows' MulDiv: a × b / c on 64 bits, rounded to the nearest integer (halves away from zero).
// A divisor of 0 gives -1, as there.
int MulDiv(int a, int b, int c);

// Resamples `source` (W × H) to a zoomed frame `zoomWidth` × `zoomHeight` and writes the part of
// it that starts at (`left`, `top`) into `target`, which is target.width × target.height pixels
// and must lie inside the zoomed frame. The zoomed frame is never built whole: each target pixel
// is computed by itself, with the same value it would have in the whole frame.
// A zoomed frame of exactly W × H is a plain copy.
// For each zoomed row r and column c, with sx = MulDiv(W - 1, 65536, zoomWidth) and
// sy = MulDiv(H - 1, 65536, zoomHeight), y = r × sy, x = c × sx: source rows a = y >> 16 and
// b = a + 1 (b = a on the last row), column s = x >> 16, fractions fy = y & 65535 and
// fx = x & 65535, row weights wy0 = 65536 - fy and wy1 = fy + 1, A = MulDiv(fx, wy0, 65536),
// B = MulDiv(fx, wy1, 65536), and each channel is
// (a[s] × (wy0 - A) + a[s + 1] × A + b[s] × (wy1 - B) + b[s + 1] × B) >> 16.
// Source indices that would pass the last row or column (a one-pixel-wide source, or sizes so
// large that the rounding of sx or sy adds up) are held at the last one.
// Empty sizes write nothing.
void ResampleZoomWindow(const PixelRows& source, int zoomWidth, int zoomHeight, int left, int top,
                        const PixelRows& target);

// ResampleZoomWindow with the target's rows shared among up to `threads` threads (0: one per
// core). Every pixel is computed by itself, so the result is the same for any thread count.
void ResampleZoomWindowParallel(const PixelRows& source, int zoomWidth, int zoomHeight, int left,
                                int top, const PixelRows& target, unsigned threads);

// The whole zoomed frame, `zoomWidth` × `zoomHeight` (empty when either is below 1).
Bitmap24 ResampleZoom(const PixelRows& source, int zoomWidth, int zoomHeight);

} // namespace viewer
