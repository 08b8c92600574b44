// The Video Enhancements window's histogram picture.
#include "scanner/acquisition/video/msrHistogram.h"

#include <gtest/gtest.h>

using namespace scanner;

namespace {

struct Colour {
    uint8_t red, green, blue;
    bool operator==(const Colour&) const = default;
};

Colour At(const FrameBitmap& image, int x, int y)
{
    const uint8_t* p = image.Row(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

// A frame of the given pixels in one row.
FrameBitmap Pixels(std::initializer_list<Colour> colours)
{
    FrameBitmap frame = MakeFrame(static_cast<int>(colours.size()), 1);
    int x = 0;
    for (const Colour& c : colours)
        SetPixel(frame.Row(0) + 3 * x++, c.red, c.green, c.blue);
    return frame;
}

constexpr Colour kBlack{0, 0, 0};
constexpr Colour kWhite{255, 255, 255};

TEST(Histogram, AllBlackFramePlotsLevelZeroOnTopAndTheRestAtTheBottom)
{
    const FrameBitmap black = MakeFrame(20, 10);
    const FrameBitmap points = DrawHistogram(black, {true, true, true, false});
    EXPECT_EQ(points.width, 256);
    EXPECT_EQ(points.height, 256);
    EXPECT_EQ(At(points, 0, 0), kWhite);
    EXPECT_EQ(At(points, 0, 1), kBlack);
    EXPECT_EQ(At(points, 7, 255), kWhite);
    EXPECT_EQ(At(points, 7, 254), kBlack);

    const FrameBitmap bars = DrawHistogram(black, {true, true, true, true});
    for (int y = 0; y < 256; ++y)
        ASSERT_EQ(At(bars, 0, y), kWhite) << y;
    EXPECT_EQ(At(bars, 7, 254), kBlack);
    EXPECT_EQ(At(bars, 7, 255), kWhite);
}

// Red 10 in all four pixels; blue 20 in two and 30 in two. Red alone puts level 10 on the top
// row; red and blue together take the mean of the two rows and draw in magenta.
TEST(Histogram, TwoChannelsDrawTheMeanOfTheirRowsInTheirColours)
{
    const FrameBitmap frame = Pixels({{10, 0, 20}, {10, 0, 20}, {10, 0, 30}, {10, 0, 30}});
    const FrameBitmap red = DrawHistogram(frame, {true, false, false, false});
    EXPECT_EQ(At(red, 10, 0), (Colour{255, 0, 0}));
    EXPECT_EQ(At(red, 20, 255), (Colour{255, 0, 0}));

    const FrameBitmap magenta = DrawHistogram(frame, {true, false, true, false});
    const Colour kMagenta{255, 0, 255};
    // Level 10: red row 0, blue row 255, mean 127.5, to the even 128. Level 20: red 255, blue
    // 0 (half the pixels, the blue maximum). Level 40: both 255.
    EXPECT_EQ(At(magenta, 10, 128), kMagenta);
    EXPECT_EQ(At(magenta, 20, 128), kMagenta);
    EXPECT_EQ(At(magenta, 30, 128), kMagenta);
    EXPECT_EQ(At(magenta, 40, 255), kMagenta);
    EXPECT_EQ(At(magenta, 10, 127), kBlack);
}

TEST(Histogram, AllThreeChannelsDrawTheLuminanceInWhite)
{
    // Luminance levels 50 (twice) and 100; red alone would sit elsewhere.
    const FrameBitmap frame = Pixels({{150, 0, 0}, {0, 150, 0}, {100, 100, 100}});
    const FrameBitmap luma = DrawHistogram(frame, {true, true, true, false});
    EXPECT_EQ(At(luma, 50, 0), kWhite);
    EXPECT_EQ(At(luma, 100, 128), kWhite); // 255 - 1 x 127.5, to the even 128
    EXPECT_EQ(At(luma, 150, 255), kWhite);
}

TEST(Histogram, NoFrameGivesABlackPicture)
{
    const FrameBitmap image = DrawHistogram(FrameBitmap{}, {});
    ASSERT_EQ(image.width, 256);
    for (uint8_t byte : image.pixels)
        ASSERT_EQ(byte, 0);
}

TEST(Histogram, CountsEveryPixelInEachTable)
{
    const HistogramTables t = CountHistogram(Pixels({{1, 2, 3}, {1, 5, 9}}));
    EXPECT_EQ(t.HistogramRed[1], 2);
    EXPECT_EQ(t.HistogramGreen[2], 1);
    EXPECT_EQ(t.HistogramGreen[5], 1);
    EXPECT_EQ(t.HistogramBlue[9], 1);
    EXPECT_EQ(t.HistogramLuma[2], 1); // (1 + 2 + 3) / 3
    EXPECT_EQ(t.HistogramLuma[5], 1); // (1 + 5 + 9) / 3
}

} // namespace
