/*
 * Counts a frame's levels per channel and draws them as a 256 x 256 curve picture. CountHistogram
 * fills the tables, Scale maps each table's peak to row 0, PointRow picks one row per level from
 * the checked channels, and FillDown can extend each point into a bar.
 */
#include "scanner/acquisition/video/msrHistogram.h"

#include <algorithm>
#include <cmath>

namespace scanner {

namespace {

// To the nearest integer, halves to the even neighbour, kept inside the picture.
int Row(double y)
{
    const double rounded = std::nearbyint(y);
    return static_cast<int>(std::clamp(rounded, 0.0, kHistogramSide - 1.0));
}

// 255 over the table's highest count; the counts then span rows 255 down to 0.
double Scale(const std::array<int64_t, 256>& table)
{
    const int64_t highest = *std::max_element(table.begin(), table.end());
    // An all-zero table gives a scale of 0, so every point of that curve lands on the bottom row,
    // because 255 - 0 is clamped to row 255.
    return highest > 0 ? 255.0 / static_cast<double>(highest) : 0.0;
}

// The row of level i's point.
int PointRow(const HistogramTables& t, const HistogramChoices& c, std::size_t i,
             const std::array<double, 4>& k)
{
    int y = 0;
    // Red alone sets the row. With green also checked, the two rows are averaged: red row 100 and
    // green row 140 give row 120. With blue checked as well, the luma curve replaces that average.
    if (c.red)
        y = Row(255.0 - static_cast<double>(t.HistogramRed[i]) * k[0]);
    if (c.green) {
        const double g = 255.0 - static_cast<double>(t.HistogramGreen[i]) * k[1];
        y = c.red ? Row((g + y) * 0.5) : Row(g);
    }
    if (c.blue) {
        if (c.red && c.green) {
            y = Row(255.0 - static_cast<double>(t.HistogramLuma[i]) * k[3]);
        } else {
            const double b = 255.0 - static_cast<double>(t.HistogramBlue[i]) * k[2];
            y = c.red || c.green ? Row((b + y) * 0.5) : Row(b);
        }
    }
    return y;
}

// Each pixel under a lit one takes its colour, row by row from the top: points become bars.
void FillDown(FrameBitmap& image)
{
    // Starting at row 1 and copying from the already filled row above carries one lit pixel down
    // to row 255 in a single pass.
    for (int y = 1; y < kHistogramSide; ++y) {
        const uint8_t* above = image.Row(y - 1);
        uint8_t* row = image.Row(y);
        for (int x = 0; x < kHistogramSide; ++x)
            if (Brightness(above + 3 * x) > 0)
                std::copy_n(above + 3 * x, 3, row + 3 * x);
    }
}

} // namespace

HistogramTables CountHistogram(const FrameBitmap& frame)
{
    HistogramTables t;
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* row = frame.Row(y);
        for (int x = 0; x < frame.width; ++x) {
            const uint8_t b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
            ++t.HistogramRed[r];
            ++t.HistogramGreen[g];
            ++t.HistogramBlue[b];
            // The rounded channel mean indexes the luma table. For example, 10, 11 and 11 average
            // 10.67 and count at level 11.
            ++t.HistogramLuma[static_cast<std::size_t>(Row((r + g + b) / 3.0))];
        }
    }
    return t;
}

FrameBitmap DrawHistogram(const FrameBitmap& source, const HistogramChoices& choices)
{
    FrameBitmap image = MakeFrame(kHistogramSide, kHistogramSide);
    if (source.Empty() || source.pixels.empty())
        return image;
    const HistogramTables t = CountHistogram(source);
    const std::array<double, 4> k = {Scale(t.HistogramRed), Scale(t.HistogramGreen),
                                     Scale(t.HistogramBlue), Scale(t.HistogramLuma)};
    for (std::size_t i = 0; i < 256; ++i) {
        // Column i is level i, and only one pixel per level is set. With no channel checked, y
        // stays 0 and the pixel on the top row is black.
        uint8_t* pixel = image.Row(PointRow(t, choices, i, k)) + 3 * i;
        SetPixel(pixel, choices.red ? 255 : 0, choices.green ? 255 : 0, choices.blue ? 255 : 0);
    }
    if (choices.fill)
        FillDown(image);
    return image;
}

} // namespace scanner
