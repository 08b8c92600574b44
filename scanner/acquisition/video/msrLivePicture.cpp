#include "scanner/acquisition/video/msrLivePicture.h"

#include <algorithm>
#include <cstring>

#include "common/NumberFormat.h"

namespace scanner {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kBorder = PicturePixel(64, 128, 255);

inline uint32_t Pack(const uint8_t* bgr)
{
    return kOpaque | uint32_t{bgr[2]} << 16 | uint32_t{bgr[1]} << 8 | uint32_t{bgr[0]};
}

// Writes `count` pixels of a frame row as picture pixels. Four pixels are twelve bytes, read as
// three words and shifted apart, which is several times faster than byte by byte.
void PackRow(const uint8_t* bgr, uint32_t* out, int32_t count)
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4, bgr += 12, out += 4) {
        uint32_t w[3];
        std::memcpy(w, bgr, sizeof w); // b0 g0 r0 b1 | g1 r1 b2 g2 | r2 b3 g3 r3
        out[0] = kOpaque | (w[0] & 0xFFFFFFu);
        out[1] = kOpaque | w[0] >> 24 | (w[1] & 0xFFFFu) << 8;
        out[2] = kOpaque | w[1] >> 16 | (w[2] & 0xFFu) << 16;
        out[3] = kOpaque | w[2] >> 8;
    }
    for (; i < count; ++i, bgr += 3)
        *out++ = Pack(bgr);
}

// The tint of the area's outside, as DrawAoiOverlay makes it: red + 32 above 255 becomes white,
// otherwise red and green rise by 32 (green at most 255) and blue becomes 255.
void TintPixels(uint32_t* pixel, int32_t count)
{
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t red = pixel[k] >> 16 & 0xFFu;
        const uint32_t green = pixel[k] >> 8 & 0xFFu;
        pixel[k] = red > 255 - 32
                       ? 0xFFFFFFFFu
                       : kOpaque | (red + 32) << 16 | std::min(green + 32, 255u) << 8 | 0xFFu;
    }
}

// The area of interest clamped to the picture, as DrawAoiOverlay clamps it: the slider maxima
// are one past the last column and row, so the border is then drawn on the last one instead.
struct AreaSpans {
    bool apply = false;
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    int32_t insideFrom = 0, insideTo = 0; // the columns strictly between the border lines
};

AreaSpans SpansOf(const AreaOfInterest& area, int32_t width, int32_t height)
{
    AreaSpans spans;
    spans.apply = area.Apply && width > 0 && height > 0;
    if (!spans.apply)
        return spans;
    spans.left = std::clamp(area.Left, 0, width - 1);
    spans.right = std::clamp(area.Right, 0, width - 1);
    spans.top = std::clamp(area.Top, 0, height - 1);
    spans.bottom = std::clamp(area.Bottom, 0, height - 1);
    spans.insideFrom = spans.left + 1;
    spans.insideTo = std::max(spans.insideFrom, spans.right);
    return spans;
}

// Tints row y of the picture outside the area: whole rows on and beyond the border rows, the
// two sides of the inside columns between them.
void TintRow(uint32_t* row, int32_t width, int32_t y, const AreaSpans& spans)
{
    if (!spans.apply)
        return;
    if (spans.top < y && y < spans.bottom) {
        TintPixels(row, std::min(spans.insideFrom, width));
        TintPixels(row + spans.insideTo, width - spans.insideTo);
    } else {
        TintPixels(row, width);
    }
}

void DrawBorder(DisplayPicture& picture, const AreaSpans& spans)
{
    if (!spans.apply)
        return;
    for (int32_t y : {spans.top, spans.bottom})
        std::fill(picture.Row(y) + spans.left, picture.Row(y) + spans.right + 1, kBorder);
    for (int32_t y = spans.top; y <= spans.bottom; ++y) {
        picture.Row(y)[spans.left] = kBorder;
        picture.Row(y)[spans.right] = kBorder;
    }
}

void ShapePicture(DisplayPicture& picture, int32_t width, int32_t height)
{
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

// Every row made by `makeRow(y, row)`, tinted while it is still in the cache, then the border.
template <typename MakeRow>
void ComposeRows(DisplayPicture& picture, const AreaOfInterest& area, MakeRow makeRow)
{
    const AreaSpans spans = SpansOf(area, picture.width, picture.height);
    for (int32_t y = 0; y < picture.height; ++y) {
        uint32_t* row = picture.Row(y);
        makeRow(y, row);
        TintRow(row, picture.width, y, spans);
    }
    DrawBorder(picture, spans);
}

// The turn, in bands of kBand picture rows: each picture column of a band is a run of kBand
// neighbouring pixels of one frame row, so the frame is read in short runs and the band's rows
// are written side by side, and tinted while they are still in the cache.
void ComposeTurned(const FrameBitmap& frame, bool clockwise, const AreaOfInterest& area,
                   DisplayPicture& picture)
{
    constexpr int32_t kBand = 16;
    const int32_t w = frame.width;
    const int32_t h = frame.height;
    ShapePicture(picture, h, w);
    const AreaSpans spans = SpansOf(area, picture.width, picture.height);
    for (int32_t y0 = 0; y0 < picture.height; y0 += kBand) {
        const int32_t y1 = std::min(y0 + kBand, picture.height);
        for (int32_t x = 0; x < picture.width; ++x) {
            // clockwise: picture(x, y) = frame(y, h - 1 - x); counter-clockwise:
            // picture(x, y) = frame(w - 1 - y, x).
            const uint8_t* from = clockwise ? frame.Row(h - 1 - x) : frame.Row(x);
            for (int32_t y = y0; y < y1; ++y) {
                const int32_t column = clockwise ? y : w - 1 - y;
                picture.Row(y)[x] = Pack(from + 3 * static_cast<std::ptrdiff_t>(column));
            }
        }
        for (int32_t y = y0; y < y1; ++y)
            TintRow(picture.Row(y), picture.width, y, spans);
    }
    DrawBorder(picture, spans);
}

} // namespace

void ComposeLivePicture(const FrameBitmap& frame, VideoRotation rotation,
                        const AreaOfInterest& area, DisplayPicture& picture)
{
    if (rotation != VideoRotation::None) {
        ComposeTurned(frame, rotation == VideoRotation::CW, area, picture);
        return;
    }
    ShapePicture(picture, frame.width, frame.height);
    ComposeRows(picture, area,
                [&](int32_t y, uint32_t* row) { PackRow(frame.Row(y), row, frame.width); });
}

void ComposeFoldedPicture(const FrameBitmap& frame, const AreaOfInterest& area,
                          DisplayPicture& picture)
{
    const int32_t w = frame.width;
    ShapePicture(picture, w, frame.height);
    const int32_t n = std::clamp(common::RoundHalfUp((w - 1) * 0.5), 0, w);
    ComposeRows(picture, area, [&](int32_t y, uint32_t* row) {
        const uint8_t* source = frame.Row(y);
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* pixel = source + 3 * static_cast<std::ptrdiff_t>(i);
            const uint8_t* mirror = source + 3 * static_cast<std::ptrdiff_t>(w - 1 - i);
            row[i] = Pack(Brightness(mirror) > Brightness(pixel) ? mirror : pixel);
        }
        std::fill(row + n, row + w, kOpaque);
    });
}

void ComposeCombinedPicture(const FrameBitmap& grabbedFrame, const FrameBitmap& camera2Frame,
                            const AreaOfInterest& area, DisplayPicture& picture)
{
    const int32_t w1 = grabbedFrame.width;
    ShapePicture(picture, w1, grabbedFrame.height);
    const int32_t rows = std::min(grabbedFrame.height, camera2Frame.height);
    // Pixel i meets camera 2's pixel w1 - 1 - i, which must lie inside camera 2's row.
    const int32_t first = std::max(0, w1 - camera2Frame.width);
    const int32_t end = std::min(w1, camera2Frame.width);
    ComposeRows(picture, area, [&](int32_t y, uint32_t* row) {
        const uint8_t* own = grabbedFrame.Row(y);
        PackRow(own, row, w1);
        if (y >= rows)
            return;
        const uint8_t* other = camera2Frame.Row(y);
        for (int32_t i = first; i < end; ++i) {
            const uint8_t* mirror = other + 3 * static_cast<std::ptrdiff_t>(w1 - 1 - i);
            if (Brightness(mirror) > Brightness(own + 3 * static_cast<std::ptrdiff_t>(i)))
                row[i] = Pack(mirror);
        }
    });
}

void DrawPictureColumnMarker(DisplayPicture& picture, int32_t centerMark)
{
    if (picture.Empty())
        return;
    int32_t column = centerMark == 0 ? 1 : centerMark;
    if (column == picture.width)
        column = picture.width - 1;
    column = std::clamp(column, 0, picture.width - 1);
    for (int32_t y = 0; y < picture.height; ++y)
        picture.Row(y)[column] = 0xFFFFFFFFu;
}

void PictureFromFrame(const FrameBitmap& frame, DisplayPicture& picture)
{
    ComposeLivePicture(frame, VideoRotation::None, AreaOfInterest{}, picture);
}

FrameBitmap FrameFromPicture(const DisplayPicture& picture)
{
    FrameBitmap frame = MakeFrame(picture.width, picture.height);
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint32_t* row = picture.Row(y);
        uint8_t* out = frame.Row(y);
        for (int32_t x = 0; x < picture.width; ++x, out += 3)
            SetPixel(out, static_cast<uint8_t>(row[x] >> 16), static_cast<uint8_t>(row[x] >> 8),
                     static_cast<uint8_t>(row[x]));
    }
    return frame;
}

} // namespace scanner
