#pragma once

#include <array>
#include <cstdint>

#include "scanner/acquisition/compute/msrFrameBitmap.h"

namespace scanner {

// The live histogram of the Video Enhancements window: red, green, blue and luminance counts per
// level of a frame, drawn into a 256 x 256 picture, level 0 at the left, the highest count of a
// curve on the top row and a count of 0 on the bottom row.

inline constexpr int kHistogramSide = 256;

struct HistogramTables {
    std::array<int64_t, 256> HistogramRed{};
    std::array<int64_t, 256> HistogramGreen{};
    std::array<int64_t, 256> HistogramBlue{};
    std::array<int64_t, 256> HistogramLuma{}; // by the mean of red, green and blue
};

// The window's "R", "G", "B" and "Fill Graph" boxes.
struct HistogramChoices {
    bool red = true;
    bool green = true;
    bool blue = true;
    bool fill = true;
};

// Counts every pixel of `frame` (all zero for an empty frame).
HistogramTables CountHistogram(const FrameBitmap& frame);

// The 256 x 256 picture of the tables: for each level a point in the row its curve gives (with
// "R", "G" and "B" all checked the luminance curve stands for the three), coloured white in the
// checked channels; "Fill Graph" turns each point into a bar down to the bottom row. An empty
// source (no frame yet, no camera running) gives a black picture.
FrameBitmap DrawHistogram(const FrameBitmap& source, const HistogramChoices& choices);

} // namespace scanner
