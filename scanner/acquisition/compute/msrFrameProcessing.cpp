#include "scanner/acquisition/compute/msrFrameProcessing.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/NumberFormat.h"

using namespace common;

namespace scanner {

namespace {

// An inclusive rectangle of rows and columns; empty when an end lies before its start.
struct Region {
    int32_t top = 0;
    int32_t bottom = -1;
    int32_t left = 0;
    int32_t right = -1;
};

// The columns and rows the laser line visits: the whole frame, or with Apply the area of
// interest's columns Left..Right and rows Top..Bottom-1, cut to the frame.
Region LineRegion(const FrameBitmap& frame, const AreaOfInterest& aoi)
{
    Region r{0, frame.height - 1, 0, frame.width - 1};
    if (aoi.Apply) {
        r.top = std::max(aoi.Top, 0);
        r.bottom = std::min(aoi.Bottom - 1, frame.height - 1);
        r.left = std::max(aoi.Left, 0);
        r.right = std::min(aoi.Right, frame.width - 1);
    }
    return r;
}

// The first byte of [p, end) above `limit`, or `end`. A pixel is bright only when one of its
// channels exceeds T / 3, so runs of dark pixels are passed over 64 bytes at a time.
const uint8_t* FirstByteAbove(const uint8_t* p, const uint8_t* end, uint8_t limit)
{
#if defined(__SSE2__)
    const __m128i limits = _mm_set1_epi8(static_cast<char>(limit));
    const __m128i zero = _mm_setzero_si128();
    auto anyAbove = [&](__m128i v) {
        // Saturating subtraction leaves a non-zero byte exactly where a byte exceeds the limit.
        return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(v, limits), zero)) != 0xFFFF;
    };
    while (end - p >= 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
        if (anyAbove(_mm_max_epu8(_mm_max_epu8(a, b), _mm_max_epu8(c, d))))
            break;
        p += 64;
    }
    while (end - p >= 16) {
        if (anyAbove(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))))
            break;
        p += 16;
    }
#endif
    while (p < end && *p <= limit)
        ++p;
    return p;
}

// Calls visit(column, pixel) for every pixel of columns left..right of `row` that may be bright
// (some channel above T / 3), left to right. `visit` may change the pixel it is given.
template <class Visit>
void ForEachCandidate(uint8_t* row, int32_t left, int32_t right, int32_t threshold, Visit&& visit)
{
    if (left > right)
        return;
    const auto limit = static_cast<uint8_t>(std::min(threshold / 3, 255));
    const uint8_t* end = row + 3 * static_cast<std::ptrdiff_t>(right + 1);
    const uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(left);
    for (;;) {
        p = FirstByteAbove(p, end, limit);
        if (p == end)
            return;
        const auto column = static_cast<int32_t>((p - row) / 3);
        uint8_t* pixel = row + 3 * static_cast<std::ptrdiff_t>(column);
        visit(column, pixel);
        p = pixel + 3;
    }
}

void PaintBlack(uint8_t* pixel)
{
    SetPixel(pixel, 0, 0, 0);
}
void PaintGreen(uint8_t* pixel)
{
    SetPixel(pixel, 0, 255, 0);
}
void PaintWhite(uint8_t* pixel)
{
    SetPixel(pixel, 255, 255, 255);
}

// The laser line result of one row from its weight sums; sums of 0 mean no bright pixel.
void FinishLineRow(FrameBitmap& frame, int32_t y, int64_t weightedColumns, int64_t weights,
                   int32_t threshold, const FrameProcessFlags& flags, MapGrid* grid)
{
    if (weights == 0)
        return;
    // Both sums are exact integers, so the centroid does not depend on the order of summing.
    const double c = static_cast<double>(weightedColumns) / static_cast<double>(weights);
    const int32_t e = RoundHalfUp(c);
    if (e == 0)
        return;
    uint8_t* pixel = frame.Row(y) + 3 * static_cast<std::ptrdiff_t>(e);
    if (Brightness(pixel) >= threshold)
        PaintGreen(pixel);
    if (flags.Compiling && grid != nullptr && flags.CompileFrameIndex >= 0 &&
        flags.CompileFrameIndex < grid->frames && y < grid->rows)
        grid->At(flags.CompileFrameIndex, y).X = c;
}

// Step 1 of the speckle filter: the two outermost rows and columns of `r`, inside `r`.
void PaintSpeckleBorder(FrameBitmap& frame, const Region& r)
{
    if (r.top > r.bottom || r.left > r.right)
        return;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(r.right - r.left + 1);
    for (int32_t y : {r.top, r.top + 1, r.bottom - 1, r.bottom}) {
        if (y >= r.top && y <= r.bottom)
            std::memset(frame.Row(y) + 3 * static_cast<std::ptrdiff_t>(r.left), 0, rowBytes);
    }
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        uint8_t* row = frame.Row(y);
        for (int32_t x : {r.left, r.left + 1, r.right - 1, r.right}) {
            if (x >= r.left && x <= r.right)
                PaintBlack(row + 3 * static_cast<std::ptrdiff_t>(x));
        }
    }
}

// The rows and columns step 2 of the speckle filter visits; every pixel of them has all eight
// neighbours inside the frame.
Region SpeckleVisitRegion(const Region& line, bool apply)
{
    return {line.top + 1, line.bottom - 1, line.left + 1, apply ? line.right - 2 : line.right - 1};
}

struct BrightPixel {
    int32_t column;
    int32_t brightness;
};

// Step 2 of the speckle filter on row y. The bright pixels that stay are added to `kept` when it
// is given.
void FilterSpeckleRow(FrameBitmap& frame, int32_t y, const Region& visit, int32_t threshold,
                      std::vector<BrightPixel>* kept)
{
    uint8_t* row = frame.Row(y);
    const uint8_t* above = frame.Row(y - 1);
    const uint8_t* below = frame.Row(y + 1);
    ForEachCandidate(row, visit.left, visit.right, threshold, [&](int32_t x, uint8_t* pixel) {
        const int32_t b = Brightness(pixel);
        if (b <= threshold)
            return;
        const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(x);
        const bool isolated =
            Brightness(above + o - 3) < threshold && Brightness(above + o) < threshold &&
            Brightness(above + o + 3) < threshold && Brightness(row + o - 3) < threshold &&
            Brightness(row + o + 3) < threshold && Brightness(below + o - 3) < threshold &&
            Brightness(below + o) < threshold && Brightness(below + o + 3) < threshold;
        if (isolated)
            PaintBlack(pixel);
        else if (kept != nullptr)
            kept->push_back({x, b});
    });
}

uint8_t LowerBy(uint8_t value, int amount)
{
    return static_cast<uint8_t>(std::max(int{value} - amount, 0));
}

void SetGrey(uint8_t* pixel, int amount)
{
    const int grey = Brightness(pixel) / 3;
    const auto v = static_cast<uint8_t>(std::max(grey - amount, 0));
    pixel[0] = pixel[1] = pixel[2] = v;
}

} // namespace

FrameOrientation OrientationFromIndex(int32_t index)
{
    if (index == 0)
        return FrameOrientation::NoRotation;
    if (index == 1)
        return FrameOrientation::CW;
    return FrameOrientation::CCW;
}

void ProcessFrame(FrameBitmap grabbedFrame, const FrameSettings& settings,
                  const FrameProcessFlags& flags, const FrameOutputs& outputs)
{
    if (!flags.Reviewing && !flags.Compiling)
        return;
    if (settings.Orientation != FrameOrientation::NoRotation)
        RotateFrameByOrientation(grabbedFrame, settings.Orientation);
    if (settings.FoldCompileFrames && settings.kind != ScanKind::Texture)
        grabbedFrame = FoldFrame(grabbedFrame);
    switch (settings.kind) {
    case ScanKind::Geometry:
        FilterAndExtractLaserLine(grabbedFrame, settings, flags, outputs.grid);
        break;
    case ScanKind::Texture:
        ExtractTextureColumn(grabbedFrame, settings, flags, outputs.TextureBitmap);
        break;
    case ScanKind::Contour:
        ExtractContour(grabbedFrame, settings, flags, outputs.grid);
        break;
    }
    if (outputs.Image1 == nullptr)
        return;
    FrameBitmap& image = *outputs.Image1;
    image = std::move(grabbedFrame);
    if (settings.aoi.Apply && settings.kind != ScanKind::Texture)
        DrawAoiOverlayOnImage(image, settings.aoi);
    // A texture compile shows the shaded frame alone: the marker would cover the sampled column.
    if (settings.kind != ScanKind::Texture || flags.Reviewing)
        DrawColumnMarker(image, settings.CenterMark);
}

void ExtractLaserLine(FrameBitmap& frame, const FrameSettings& settings,
                      const FrameProcessFlags& flags, MapGrid* grid)
{
    const int32_t threshold = IsolationThreshold(settings.IsolationLevel);
    const Region r = LineRegion(frame, settings.aoi);
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        int64_t weightedColumns = 0;
        int64_t weights = 0;
        ForEachCandidate(frame.Row(y), r.left, r.right, threshold,
                         [&](int32_t x, const uint8_t* pixel) {
                             const int32_t b = Brightness(pixel);
                             if (b > threshold) {
                                 weightedColumns += int64_t{x} * b;
                                 weights += b;
                             }
                         });
        FinishLineRow(frame, y, weightedColumns, weights, threshold, flags, grid);
    }
}

void ExtractContour(FrameBitmap& frame, const FrameSettings& settings,
                    const FrameProcessFlags& flags, MapGrid* grid)
{
    const int32_t threshold = IsolationThreshold(settings.IsolationLevel);
    const Region r = LineRegion(frame, settings.aoi);
    // The walk looks at the pixel after each one, so it stops two columns before the region's
    // right end.
    const int32_t first = r.left + 1;
    const int32_t last = settings.aoi.Apply ? r.right - 2 : frame.width - 3;
    const bool store = flags.Compiling && grid != nullptr && flags.CompileFrameIndex >= 0 &&
                       flags.CompileFrameIndex < grid->frames;
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        uint8_t* row = frame.Row(y);
        for (int32_t i = first; i <= last; ++i) {
            uint8_t* pixel = row + 3 * static_cast<std::ptrdiff_t>(i);
            if (Brightness(pixel) <= threshold)
                continue;
            if (Brightness(pixel + 3) < threshold) {
                PaintWhite(pixel);
                if (store && i < settings.CenterMark && y < grid->rows)
                    grid->At(flags.CompileFrameIndex, y).X = i;
            } else {
                PaintGreen(pixel);
            }
        }
    }
}

void ExtractTextureColumn(FrameBitmap& frame, const FrameSettings& settings,
                          const FrameProcessFlags& flags, FrameBitmap* textureBitmap)
{
    if (!flags.Compiling)
        return;
    const int32_t c = settings.CenterMark;
    const int32_t column = flags.CompileFrameIndex;
    // The stop frame is processed for the picture but has no column of its own in the strip.
    const bool copy = textureBitmap != nullptr && column >= 0 && column < textureBitmap->width;
    for (int32_t y = 0; y < frame.height; ++y) {
        uint8_t* row = frame.Row(y);
        for (int32_t i = 0; i < frame.width; ++i) {
            uint8_t* pixel = row + 3 * static_cast<std::ptrdiff_t>(i);
            if (i == c) {
                if (copy && y < textureBitmap->height)
                    std::memcpy(textureBitmap->Row(y) + 3 * static_cast<std::ptrdiff_t>(column),
                                pixel, 3);
            } else if (i == c - 1 || i == c + 1) {
                pixel[0] = LowerBy(pixel[0], 8);
                pixel[1] = LowerBy(pixel[1], 8);
                pixel[2] = LowerBy(pixel[2], 8);
            } else if (i == c - 2 || i == c + 2) {
                SetGrey(pixel, 16);
            } else {
                SetGrey(pixel, 48);
            }
        }
    }
}

void FilterSpeckles(FrameBitmap& frame, const FrameSettings& settings)
{
    const int32_t threshold = IsolationThreshold(settings.IsolationLevel);
    const Region line = LineRegion(frame, settings.aoi);
    PaintSpeckleBorder(frame, line);
    const Region visit = SpeckleVisitRegion(line, settings.aoi.Apply);
    for (int32_t y = visit.top; y <= visit.bottom; ++y)
        FilterSpeckleRow(frame, y, visit, threshold, nullptr);
}

void FilterAndExtractLaserLine(FrameBitmap& frame, const FrameSettings& settings,
                               const FrameProcessFlags& flags, MapGrid* grid)
{
    const int32_t threshold = IsolationThreshold(settings.IsolationLevel);
    const Region line = LineRegion(frame, settings.aoi);
    PaintSpeckleBorder(frame, line);
    const Region visit = SpeckleVisitRegion(line, settings.aoi.Apply);
    // After the border is black, every bright pixel the laser line could count lies inside the
    // filter's visit, and the filter leaves a row final once it has passed it. So the pixels the
    // filter keeps are exactly those the laser line sums. The green mark of a row waits until the
    // filter has passed the row below, which still reads it with its filtered colours.
    std::vector<BrightPixel> kept;
    std::vector<BrightPixel> pending;
    int32_t pendingRow = -1;
    auto finish = [&](int32_t y, const std::vector<BrightPixel>& pixels) {
        int64_t weightedColumns = 0;
        int64_t weights = 0;
        for (const BrightPixel& p : pixels) {
            weightedColumns += int64_t{p.column} * p.brightness;
            weights += p.brightness;
        }
        FinishLineRow(frame, y, weightedColumns, weights, threshold, flags, grid);
    };
    for (int32_t y = visit.top; y <= visit.bottom; ++y) {
        kept.clear();
        FilterSpeckleRow(frame, y, visit, threshold, &kept);
        if (pendingRow >= 0)
            finish(pendingRow, pending);
        std::swap(kept, pending);
        pendingRow = y;
    }
    if (pendingRow >= 0)
        finish(pendingRow, pending);
}

void DrawColumnMarker(FrameBitmap& image, int32_t centerMark)
{
    if (image.Empty())
        return;
    int32_t c = centerMark;
    if (c == 0)
        c = 1;
    if (c == image.width)
        c = c - 1;
    c = std::clamp(c, 0, image.width - 1);
    for (int32_t y = 0; y < image.height; ++y)
        PaintWhite(image.Row(y) + 3 * static_cast<std::ptrdiff_t>(c));
}

namespace {

// Tints `count` pixels from `pixel` on: red + 32 above 255 becomes white, otherwise red and
// green rise by 32 (green at most 255) and blue becomes 255.
void TintSpan(uint8_t* pixel, int32_t count)
{
    for (int32_t k = 0; k < count; ++k, pixel += 3) {
        const bool white = pixel[2] > 255 - 32;
        pixel[2] = white ? 255 : static_cast<uint8_t>(pixel[2] + 32);
        pixel[1] = white || pixel[1] > 255 - 32 ? 255 : static_cast<uint8_t>(pixel[1] + 32);
        pixel[0] = 255;
    }
}

} // namespace

void DrawAoiOverlay(FrameBitmap& displayFrame, const AreaOfInterest& sliders)
{
    if (displayFrame.Empty())
        return;
    // The slider maxima are the frame's width and height, one past the last column and row; the
    // border is then drawn on the last column or row instead.
    const int32_t width = displayFrame.width;
    const int32_t left = std::clamp(sliders.Left, 0, width - 1);
    const int32_t right = std::clamp(sliders.Right, 0, width - 1);
    const int32_t top = std::clamp(sliders.Top, 0, displayFrame.height - 1);
    const int32_t bottom = std::clamp(sliders.Bottom, 0, displayFrame.height - 1);
    // Inside are the pixels strictly between the border lines; everything else is tinted.
    const int32_t insideFrom = left + 1;
    const int32_t insideTo = std::max(insideFrom, right); // one past the last inside column
    for (int32_t y = 0; y < displayFrame.height; ++y) {
        uint8_t* row = displayFrame.Row(y);
        if (top < y && y < bottom) {
            TintSpan(row, std::min(insideFrom, width));
            TintSpan(row + 3 * static_cast<std::ptrdiff_t>(insideTo), width - insideTo);
        } else {
            TintSpan(row, width);
        }
    }
    for (int32_t y : {top, bottom}) {
        uint8_t* row = displayFrame.Row(y);
        for (int32_t x = left; x <= right; ++x)
            SetPixel(row + 3 * static_cast<std::ptrdiff_t>(x), 64, 128, 255);
    }
    for (int32_t y = top; y <= bottom; ++y) {
        uint8_t* row = displayFrame.Row(y);
        SetPixel(row + 3 * static_cast<std::ptrdiff_t>(left), 64, 128, 255);
        SetPixel(row + 3 * static_cast<std::ptrdiff_t>(right), 64, 128, 255);
    }
}

void DrawAoiOverlayOnImage(FrameBitmap& image, const AreaOfInterest& sliders)
{
    DrawAoiOverlay(image, sliders);
}

namespace {

// Gives `frame` the size width x height, keeping its memory where it is large enough. The
// pixels are left for the caller to write, every one of them.
void ShapeFrame(FrameBitmap& frame, int32_t width, int32_t height)
{
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3u);
}

} // namespace

void FoldFrameInto(const FrameBitmap& grabbedFrame, FrameBitmap& target)
{
    const int32_t w = grabbedFrame.width;
    ShapeFrame(target, w, grabbedFrame.height);
    const int32_t n = std::clamp(RoundHalfUp((w - 1) * 0.5), 0, w);
    for (int32_t y = 0; y < grabbedFrame.height; ++y) {
        const uint8_t* row = grabbedFrame.Row(y);
        uint8_t* out = target.Row(y);
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* pixel = row + 3 * static_cast<std::ptrdiff_t>(i);
            const uint8_t* mirror = row + 3 * static_cast<std::ptrdiff_t>(w - 1 - i);
            std::memcpy(out + 3 * static_cast<std::ptrdiff_t>(i),
                        Brightness(mirror) > Brightness(pixel) ? mirror : pixel, 3);
        }
        std::memset(out + 3 * static_cast<std::ptrdiff_t>(n), 0,
                    3 * static_cast<std::size_t>(w - n));
    }
}

FrameBitmap FoldFrame(const FrameBitmap& grabbedFrame)
{
    FrameBitmap folded;
    FoldFrameInto(grabbedFrame, folded);
    return folded;
}

void CombineStreamsInto(const FrameBitmap& grabbedFrame, const FrameBitmap& camera2Frame,
                        FrameBitmap& target)
{
    target = grabbedFrame;
    const int32_t w1 = grabbedFrame.width;
    const int32_t rows = std::min(grabbedFrame.height, camera2Frame.height);
    // Pixel i meets camera 2's pixel w1 - 1 - i, which must lie inside camera 2's row.
    const int32_t first = std::max(0, w1 - camera2Frame.width);
    const int32_t end = std::min(w1, camera2Frame.width);
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* row = target.Row(y);
        const uint8_t* other = camera2Frame.Row(y);
        for (int32_t i = first; i < end; ++i) {
            uint8_t* pixel = row + 3 * static_cast<std::ptrdiff_t>(i);
            const uint8_t* mirror = other + 3 * static_cast<std::ptrdiff_t>(w1 - 1 - i);
            if (Brightness(mirror) > Brightness(pixel))
                std::memcpy(pixel, mirror, 3);
        }
    }
}

FrameBitmap CombineStreams(const FrameBitmap& grabbedFrame, const FrameBitmap& camera2Frame)
{
    FrameBitmap combined;
    CombineStreamsInto(grabbedFrame, camera2Frame, combined);
    return combined;
}

void TurnFrameInto(const FrameBitmap& source, bool clockwise, FrameBitmap& out)
{
    const int32_t w = source.width;
    const int32_t h = source.height;
    ShapeFrame(out, h, w);
    // Square tiles keep both the rows read and the rows written in the cache.
    constexpr int32_t kTile = 32;
    for (int32_t y0 = 0; y0 < out.height; y0 += kTile) {
        const int32_t y1 = std::min(y0 + kTile, out.height);
        for (int32_t x0 = 0; x0 < out.width; x0 += kTile) {
            const int32_t x1 = std::min(x0 + kTile, out.width);
            for (int32_t y = y0; y < y1; ++y) {
                uint8_t* row = out.Row(y);
                for (int32_t x = x0; x < x1; ++x) {
                    // clockwise: out(x, y) = src(y, h - 1 - x); counter-clockwise:
                    // out(x, y) = src(w - 1 - y, x).
                    const uint8_t* from =
                        clockwise ? source.Row(h - 1 - x) + 3 * static_cast<std::ptrdiff_t>(y)
                                  : source.Row(x) + 3 * static_cast<std::ptrdiff_t>(w - 1 - y);
                    std::memcpy(row + 3 * static_cast<std::ptrdiff_t>(x), from, 3);
                }
            }
        }
    }
}

FrameBitmap TurnFrame(const FrameBitmap& source, bool clockwise)
{
    FrameBitmap out;
    TurnFrameInto(source, clockwise, out);
    return out;
}

void RotateLiveFrame(FrameBitmap& frame, bool ninetyCw)
{
    FrameBitmap scratch;
    RotateLiveFrame(frame, ninetyCw, scratch);
}

void RotateLiveFrame(FrameBitmap& frame, bool ninetyCw, FrameBitmap& scratch)
{
    TurnFrameInto(frame, ninetyCw, scratch);
    std::swap(frame, scratch);
}

void RotateFrameByOrientation(FrameBitmap& grabbedFrame, FrameOrientation orientation)
{
    grabbedFrame = TurnFrame(grabbedFrame, orientation == FrameOrientation::CW);
}

} // namespace scanner
