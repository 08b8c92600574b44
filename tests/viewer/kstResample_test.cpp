/*
 * Checks the fixed-point resampling that enlarges a 24-bit picture for the zoom view. MulDiv, the
 * rounding helper behind the step sizes, is tested first. Whole-picture ResampleZoom is then
 * checked against a table worked out by hand, and for the identity, empty and single-pixel cases.
 * ResampleZoomWindow, which fills only a frame-sized window of the zoomed picture, must match the
 * same crop of the whole zoom. The parallel form must give the same bytes as the single-threaded
 * one. Pixels are three bytes each and rows are addressed through stride.
 */
#include "viewer/kstResample.h"

#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "tests/viewer/ViewerTestPictures.h"

namespace {

// The result is a × b ÷ c rounded to nearest, with halves going away from zero for either sign.
// The product 65535 × 65536 does not fit a 32-bit int, yet the result is exact. A zero divisor
// gives -1.
TEST(MulDiv, RoundsHalvesAwayFromZeroAndRefusesAZeroDivisor)
{
    EXPECT_EQ(viewer::MulDiv(2, 65536, 7), 18725); // 18724.57
    EXPECT_EQ(viewer::MulDiv(1, 65536, 5), 13107); // 13107.2
    EXPECT_EQ(viewer::MulDiv(1, 3, 2), 2);         // 1.5
    EXPECT_EQ(viewer::MulDiv(-1, 3, 2), -2);       // -1.5
    EXPECT_EQ(viewer::MulDiv(1, -3, -2), 2);
    EXPECT_EQ(viewer::MulDiv(65535, 65536, 65536), 65535);
    EXPECT_EQ(viewer::MulDiv(5, 5, 0), -1);
}

// A 3 × 2 source enlarged to 7 × 5, worked out by hand from the fixed-point rules (the step
// sizes are MulDiv(2, 65536, 7) = 18725 and MulDiv(1, 65536, 5) = 13107). The second channel is
// the complement of the first and the third is flat, so a mixed-up channel shows.
constexpr std::array<std::array<int, 3>, 2> kSource = {{{0, 100, 255}, {40, 200, 10}}};
// Expected first-channel bytes, indexed [zoom row][zoom column].
constexpr std::array<std::array<int, 7>, 5> kGoldenFirst = {{
    {0, 28, 57, 85, 122, 166, 210},
    {8, 40, 72, 104, 132, 156, 181},
    {16, 51, 86, 122, 142, 147, 152},
    {24, 62, 101, 140, 152, 137, 122},
    {32, 74, 116, 158, 162, 128, 93},
}};
// Expected second-channel bytes. They need not sum to 255 with kGoldenFirst, since each channel is
// rounded on its own: 28 pairs with 226.
constexpr std::array<std::array<int, 7>, 5> kGoldenSecond = {{
    {255, 226, 197, 169, 132, 88, 44},
    {247, 215, 183, 150, 122, 98, 73},
    {239, 203, 168, 132, 112, 107, 102},
    {231, 192, 153, 114, 102, 117, 132},
    {223, 180, 138, 96, 92, 126, 161},
}};
// Every source pixel has this third-channel value, so any blending must leave it unchanged
// everywhere in the zoom.
constexpr int kFlat = 9;

viewer::Bitmap24 GoldenSource()
{
    viewer::Bitmap24 source = viewer::MakeBitmap24(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Rows are addressed through stride rather than width × 3, so any row padding stays
            // untouched.
            uint8_t* p = source.pixels.data() + y * source.stride + x * 3;
            p[0] = static_cast<uint8_t>(kSource[y][x]);
            p[1] = static_cast<uint8_t>(255 - kSource[y][x]);
            p[2] = kFlat;
        }
    return source;
}

TEST(ResampleZoom, MatchesTheGoldenTable)
{
    viewer::Bitmap24 source = GoldenSource();
    const viewer::Bitmap24 zoom = viewer::ResampleZoom(viewer::RowsOf(source), 7, 5);
    ASSERT_EQ(zoom.width, 7);
    ASSERT_EQ(zoom.height, 5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 7; ++c) {
            const uint8_t* p = zoom.pixels.data() + r * zoom.stride + c * 3;
            EXPECT_EQ(p[0], kGoldenFirst[r][c]) << "row " << r << " column " << c;
            EXPECT_EQ(p[1], kGoldenSecond[r][c]) << "row " << r << " column " << c;
            EXPECT_EQ(p[2], kFlat) << "row " << r << " column " << c;
        }
}

// A zoom the same size as the source must give identical bytes. The comparison covers the whole
// pixel vectors, padding included.
TEST(ResampleZoom, AFrameSizedZoomIsACopy)
{
    viewer::Bitmap24 source = MakeTestPicture(13, 7, 3);
    const viewer::Bitmap24 zoom = viewer::ResampleZoom(viewer::RowsOf(source), 13, 7);
    EXPECT_EQ(zoom.pixels, source.pixels);
}

// A zero width or height must give an empty buffer rather than a division by zero in the step
// sizes.
TEST(ResampleZoom, AnEmptyZoomGivesAnEmptyPictureWithoutDividingByZero)
{
    viewer::Bitmap24 source = MakeTestPicture(13, 7, 3);
    EXPECT_TRUE(viewer::ResampleZoom(viewer::RowsOf(source), 0, 5).pixels.empty());
    EXPECT_TRUE(viewer::ResampleZoom(viewer::RowsOf(source), 5, 0).pixels.empty());
}

// With one source pixel there is nothing to blend, so every zoom pixel must carry its three bytes
// exactly.
TEST(ResampleZoom, AOnePixelSourceFillsTheZoomWithItsColour)
{
    viewer::Bitmap24 source = viewer::MakeBitmap24(1, 1);
    source.pixels[0] = 10;
    source.pixels[1] = 20;
    source.pixels[2] = 250;
    const viewer::Bitmap24 zoom = viewer::ResampleZoom(viewer::RowsOf(source), 5, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) {
            const uint8_t* p = zoom.pixels.data() + r * zoom.stride + c * 3;
            EXPECT_EQ(p[0], 10);
            EXPECT_EQ(p[1], 20);
            EXPECT_EQ(p[2], 250);
        }
}

struct WindowCase {
    int width, height, zoomWidth, zoomHeight;
};
class ResampleZoomWindowTest : public ::testing::TestWithParam<WindowCase> {};

// The window sits at the centre of the zoom, and integer division truncates the offset: (53 - 48)
// ÷ 2 gives a top of 2. Each window row is compared with the matching row of the whole zoom,
// starting left pixels in.
TEST_P(ResampleZoomWindowTest, EqualsTheSamePartOfTheWholeZoomedFrame)
{
    const WindowCase c = GetParam();
    viewer::Bitmap24 source = MakeTestPicture(c.width, c.height, 5);
    const viewer::Bitmap24 whole =
        viewer::ResampleZoom(viewer::RowsOf(source), c.zoomWidth, c.zoomHeight);
    const int left = (c.zoomWidth - c.width) / 2;
    const int top = (c.zoomHeight - c.height) / 2;
    viewer::Bitmap24 window = viewer::MakeBitmap24(c.width, c.height);
    viewer::ResampleZoomWindow(viewer::RowsOf(source), c.zoomWidth, c.zoomHeight, left, top,
                               viewer::RowsOf(window));
    for (int r = 0; r < c.height; ++r)
        ASSERT_EQ(0, std::memcmp(window.pixels.data() + r * window.stride,
                                 whole.pixels.data() + (top + r) * whole.stride + left * 3,
                                 static_cast<std::size_t>(c.width) * 3))
            << "row " << r;
}

// The offsets 75 and 50 are the centred ones, (451 - 300) ÷ 2 and (301 - 200) ÷ 2. A thread count
// of 0 is included and must still produce the single-threaded bytes.
TEST(ResampleZoomWindowParallel, GivesTheSameBytesForAnyThreadCount)
{
    viewer::Bitmap24 source = MakeTestPicture(300, 200, 6);
    viewer::Bitmap24 single = viewer::MakeBitmap24(300, 200);
    viewer::ResampleZoomWindow(viewer::RowsOf(source), 451, 301, 75, 50, viewer::RowsOf(single));
    for (unsigned threads : {1u, 2u, 3u, 7u, 0u}) {
        viewer::Bitmap24 shared = viewer::MakeBitmap24(300, 200);
        viewer::ResampleZoomWindowParallel(viewer::RowsOf(source), 451, 301, 75, 50,
                                           viewer::RowsOf(shared), threads);
        EXPECT_EQ(shared.pixels, single.pixels) << threads << " threads";
    }
}

// The cases include odd size differences (70 - 64 and 53 - 48) and a zoom five times the frame.
INSTANTIATE_TEST_SUITE_P(Table, ResampleZoomWindowTest,
                         ::testing::Values(WindowCase{64, 48, 70, 53}, WindowCase{64, 48, 320, 240},
                                           WindowCase{31, 17, 155, 85}, WindowCase{5, 3, 7, 5}));

} // namespace
