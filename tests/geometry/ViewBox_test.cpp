/*
 * Pins down the orthographic view box arithmetic. PanelViewBox centres a box on the origin from a
 * panel size, and PanelViewport insets the drawing area by one device pixel. The zoom steps scale
 * only the four lateral sides. PanBox shifts the box against mouse movement, using a previous
 * offset held in two caller-owned integers.
 */
#include "geometry/ViewBox.h"

#include <gtest/gtest.h>

using namespace geometry;

namespace {

// Five steps of 1.2 out and in again return to the start up to rounding of doubles.
constexpr double kZoomRoundTrip = 1e-9;

TEST(PanelViewBox, OddWidthTruncatesTowardZero)
{
    // 801 / 2 truncates to 400 and 601 / 2 to 300, while the depth range runs from -width to
    // width.
    const ViewBox box = PanelViewBox(801, 601);
    EXPECT_EQ(box.OrthoLeft, -400);
    EXPECT_EQ(box.OrthoRight, 400);
    EXPECT_EQ(box.OrthoBottom, -300);
    EXPECT_EQ(box.OrthoTop, 300);
    EXPECT_EQ(box.OrthoNear, -801);
    EXPECT_EQ(box.OrthoFar, 801);
}

struct ViewportCase {
    int w, h;
    double ratio;
    ViewportRect expected;
};

class PanelViewportTest : public ::testing::TestWithParam<ViewportCase> {};

TEST_P(PanelViewportTest, LeavesOnePixelBorderInDevicePixels)
{
    const ViewportCase c = GetParam();
    const ViewportRect v = PanelViewport(c.w, c.h, c.ratio);
    EXPECT_EQ(v.x, c.expected.x);
    EXPECT_EQ(v.y, c.expected.y);
    EXPECT_EQ(v.width, c.expected.width);
    EXPECT_EQ(v.height, c.expected.height);
}

// At ratio 2 the one-pixel border is 2 device pixels: 800 x 600 gives x = y = 2 with 1600 - 4 by
// 1200 - 4; a 1 x 1 panel leaves zero width and height.
INSTANTIATE_TEST_SUITE_P(Table, PanelViewportTest,
                         ::testing::Values(ViewportCase{800, 600, 1.0, {1, 1, 798, 598}},
                                           ViewportCase{800, 600, 2.0, {2, 2, 1596, 1196}},
                                           ViewportCase{1, 1, 1.0, {1, 1, 0, 0}}));

TEST(ZoomBox, StepsScaleLateralSidesOnly)
{
    ViewBox box = PanelViewBox(400, 300);
    // One zoom out multiplies each lateral side by 1.2: -200 becomes -240 and 150 becomes 180,
    // while near and far keep -400 and 400.
    ZoomOutBox(box);
    EXPECT_DOUBLE_EQ(box.OrthoLeft, -240);
    EXPECT_DOUBLE_EQ(box.OrthoTop, 180);
    EXPECT_EQ(box.OrthoNear, -400);
    EXPECT_EQ(box.OrthoFar, 400);
    ViewBox start = PanelViewBox(400, 300);
    ViewBox trip = start;
    for (int i = 0; i < 5; ++i)
        ZoomOutBox(trip);
    for (int i = 0; i < 5; ++i)
        ZoomInBox(trip);
    EXPECT_NEAR(trip.OrthoLeft, start.OrthoLeft, kZoomRoundTrip);
    EXPECT_NEAR(trip.OrthoRight, start.OrthoRight, kZoomRoundTrip);
    EXPECT_NEAR(trip.OrthoBottom, start.OrthoBottom, kZoomRoundTrip);
    EXPECT_NEAR(trip.OrthoTop, start.OrthoTop, kZoomRoundTrip);
}

TEST(PanBox, BoxMovesAgainstTheDragAndOnlyByTheChange)
{
    ViewBox box = PanelViewBox(400, 300);
    int32_t lastX = 0, lastY = 0;
    // From (0,0) to (10,4) the box moves by -10 and -4 and the stored offset becomes (10,4), so
    // repeating the call moves nothing.
    PanBox(box, lastX, lastY, 10, 4); // mouse right and up
    EXPECT_EQ(box.OrthoLeft, -210);
    EXPECT_EQ(box.OrthoRight, 190);
    EXPECT_EQ(box.OrthoBottom, -154);
    EXPECT_EQ(box.OrthoTop, 146);
    PanBox(box, lastX, lastY, 10, 4); // same offset: nothing moves
    EXPECT_EQ(box.OrthoLeft, -210);
    PanBox(box, lastX, lastY, 0, 0); // back to the press point
    EXPECT_EQ(box.OrthoLeft, -200);
    EXPECT_EQ(box.OrthoBottom, -150);
    EXPECT_EQ(lastX, 0);
}

TEST(PanBox, PanIsOneUnitPerPixelWhateverTheZoom)
{
    ViewBox box = PanelViewBox(400, 300);
    ZoomInBox(box);
    const double left = box.OrthoLeft;
    int32_t lastX = 0, lastY = 0;
    PanBox(box, lastX, lastY, -7, 0);
    EXPECT_DOUBLE_EQ(box.OrthoLeft, left + 7);
}

} // namespace
