/*
 * Checks the frame arithmetic of a viewer that steps through a ring of frames: half-to-even
 * rounding, the timer interval floor, progress percentages, turning a mouse drag into a frame
 * offset and wrapping it, stepping to the next frame, and the zoom width, height and offset. Each
 * test calls one free function from the viewer namespace with literal inputs and compares the
 * result with a worked value. Several functions share the same rounding rule, so the halves in the
 * tables are chosen to show which way they go.
 */
#include "viewer/kstOrbitMath.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// One row of the rounding table: an input and the integer RoundHalfEven must give for it.
struct RoundCase {
    double value;
    int expected;
};
class RoundHalfEvenTest : public ::testing::TestWithParam<RoundCase> {};

// Exact halves go to the even integer for either sign (2.5 gives 2, -1.5 gives -2); anything else
// goes to the nearest integer, so 2.743 gives 3 and -2.6 gives -3.
TEST_P(RoundHalfEvenTest, GoesToTheEvenNeighbourOnHalves)
{
    EXPECT_EQ(viewer::RoundHalfEven(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, RoundHalfEvenTest,
                         ::testing::Values(RoundCase{0.5, 0}, RoundCase{1.5, 2}, RoundCase{2.5, 2},
                                           RoundCase{17.5, 18}, RoundCase{2.743, 3},
                                           RoundCase{-0.5, 0}, RoundCase{-1.5, -2},
                                           RoundCase{-2.6, -3}));

// Requested intervals below 16 ms are raised to 16; 16 and above pass through unchanged.
TEST(TimerIntervalMs, RaisesShortIntervalsToSixteen)
{
    EXPECT_EQ(viewer::TimerIntervalMs(1), 16);
    EXPECT_EQ(viewer::TimerIntervalMs(15), 16);
    EXPECT_EQ(viewer::TimerIntervalMs(16), 16);
    EXPECT_EQ(viewer::TimerIntervalMs(25), 25);
}

struct PercentCase {
    int index;
    int lastIndex;
    int expected;
};
class ProgressPercentTest : public ::testing::TestWithParam<PercentCase> {};

// The percent is index ÷ lastIndex × 100 rounded half to even, so 1 of 8 is 12.5 and gives 12. A
// lastIndex of 0 gives 100 rather than a division by zero.
TEST_P(ProgressPercentTest, RoundsHalfToEvenAndGivesAHundredForOneFrame)
{
    const PercentCase c = GetParam();
    EXPECT_EQ(viewer::ProgressPercent(c.index, c.lastIndex), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgressPercentTest,
                         ::testing::Values(PercentCase{0, 0, 100}, // a single frame
                                           PercentCase{0, 35, 0}, PercentCase{35, 35, 100},
                                           PercentCase{1, 8, 12}, // 12.5 goes to the even 12
                                           PercentCase{3, 8, 38}, // 37.5 goes to the even 38
                                           PercentCase{1, 3, 33}, PercentCase{2, 3, 67}));

// With 36 frames lastIndex is 35, and one image width is worth half of that: 17.5 ÷ 638 frames per
// pixel. A 100-pixel drag is 2.74 frames and rounds to 3; dragging the other way gives -3.
TEST(DragOffset, HundredPixelsOnA638PixelImageWith36FramesMoveThreeFrames)
{
    const double framesPerPixel = viewer::FramesPerPixel(35, 638);
    EXPECT_DOUBLE_EQ(framesPerPixel, 17.5 / 638);
    EXPECT_EQ(viewer::DragOffset(300, 200, framesPerPixel), 3);
    EXPECT_EQ(viewer::DragOffset(100, 200, framesPerPixel), -3);
    // A drag across the whole image turns half of the frames.
    EXPECT_EQ(viewer::DragOffset(638, 0, framesPerPixel), 18); // 17.5, half to even
}

// A zero or negative image width gives a rate of 0 rather than a division by zero or a negative
// rate.
TEST(FramesPerPixel, IsZeroForAnImageWithNoWidth)
{
    EXPECT_EQ(viewer::FramesPerPixel(35, 0), 0.0);
    EXPECT_EQ(viewer::FramesPerPixel(35, -2), 0.0);
}

// The frame before the drag, the drag offset, the last frame index, the frame that must be shown,
// and the value current must hold afterwards.
struct DragCase {
    int current;
    int offset;
    int lastIndex;
    int shown;
    int rebased; // currentFrame afterwards
};
class ApplyDragOffsetTest : public ::testing::TestWithParam<DragCase> {};

// The last check needs current to be rebased so that current + offset equals the shown frame. The
// table shows that reaching or passing lastIndex shows 0 (30 + 9 leaves current at -9), and
// reaching or passing 0 shows lastIndex (3 - 10 leaves current at 45).
TEST_P(ApplyDragOffsetTest, WrapsPastEitherEnd)
{
    const DragCase c = GetParam();
    int current = c.current;
    EXPECT_EQ(viewer::ApplyDragOffset(current, c.offset, c.lastIndex), c.shown);
    EXPECT_EQ(current, c.rebased);
    EXPECT_EQ(current + c.offset, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ApplyDragOffsetTest,
    ::testing::Values(DragCase{18, 3, 35, 21, 18}, // inside: no wrap
                      DragCase{30, 5, 35, 0, -5},  // reaching the last frame shows frame 0
                      DragCase{30, 9, 35, 0, -9},
                      DragCase{3, -3, 35, 35, 38}, // reaching 0 shows the last frame
                      DragCase{3, -10, 35, 35, 45},
                      DragCase{0, 0, 0, 0, 0})); // one frame: always frame 0

// The table covers a few offsets; this sweeps every offset from -100 to 100 starting at frame 17
// and checks that the shown frame stays within 0..35.
TEST(ApplyDragOffset, ShowsAFrameInRangeForEveryOffset)
{
    for (int offset = -100; offset <= 100; ++offset) {
        int current = 17;
        const int shown = viewer::ApplyDragOffset(current, offset, 35);
        EXPECT_GE(shown, 0) << offset;
        EXPECT_LE(shown, 35) << offset;
    }
}

// Each step adds one, and the table shows that a frame at or beyond lastIndex, or a negative
// frame, gives 0.
TEST(NextFrame, StepsAndWrapsAfterTheLastFrame)
{
    EXPECT_EQ(viewer::NextFrame(0, 35), 1);
    EXPECT_EQ(viewer::NextFrame(34, 35), 35);
    EXPECT_EQ(viewer::NextFrame(35, 35), 0);
    EXPECT_EQ(viewer::NextFrame(0, 0), 0);
    EXPECT_EQ(viewer::NextFrame(-7, 35), 0);
    EXPECT_EQ(viewer::NextFrame(80, 35), 0);
}

// Each wheel delta of 120 scales the width by 1.1 and rounds half to even: 640 gives 704, then
// 774.4 gives 774, then 851.4 gives 851.
TEST(ZoomStep, TenStepsUpFrom640ReachTheKnownWidths)
{
    const std::vector<int> expected = {704, 774, 851, 936, 1030, 1133, 1246, 1371, 1508, 1659};
    int width = 640;
    for (int step : expected) {
        width = viewer::ZoomStep(width, 120, 640);
        EXPECT_EQ(width, step);
    }
}

// Forty steps up stop at five frame widths (5 × 640 = 3200). Two hundred steps down stop at 5
// because dividing by 1.1 rounds back to it.
TEST(ZoomStep, NeverExceedsFiveFrameWidthsNorFallsBelowOne)
{
    int width = 640;
    for (int i = 0; i < 40; ++i)
        width = viewer::ZoomStep(width, 120, 640);
    EXPECT_EQ(width, 3200);
    for (int i = 0; i < 200; ++i)
        width = viewer::ZoomStep(width, -120, 640);
    EXPECT_EQ(width, 5);                             // 5 ÷ 1.1 = 4.55 rounds back to 5
    EXPECT_EQ(viewer::ZoomStep(width, 120, 640), 6); // 5.5 goes to the even 6: it can grow again
    EXPECT_EQ(viewer::ZoomStep(1, 0, 640), 1);       // a zero delta is a step down, never below 1
}

// The height is zoomWidth × frameHeight ÷ frameWidth rounded (704 × 480 ÷ 640 = 528), and it is 0
// for a zero frame width. The offset is half the extra width, (704 - 640) ÷ 2 = 32.
TEST(ZoomGeometry, HeightFollowsTheFrameAspectAndTheWindowSitsInTheCentre)
{
    EXPECT_EQ(viewer::ZoomHeight(704, 640, 480), 528);
    EXPECT_EQ(viewer::ZoomHeight(775, 640, 480), 581); // 581.25
    EXPECT_EQ(viewer::ZoomHeight(1, 1000, 100), 0);    // 0.1: an empty zoom
    EXPECT_EQ(viewer::ZoomHeight(640, 0, 480), 0);
    EXPECT_EQ(viewer::ViewOffset(704, 640), 32);
    EXPECT_EQ(viewer::ViewOffset(641, 640), 0); // 0.5 goes to the even 0
    EXPECT_EQ(viewer::ViewOffset(643, 640), 2); // 1.5 goes to the even 2
}

// Both sides must be strictly larger than the frame; a zoom equal to the frame in either dimension
// is not shown.
TEST(ZoomIsShown, OnlyWhenLargerThanTheFrameBothWays)
{
    EXPECT_TRUE(viewer::ZoomIsShown(704, 528, 640, 480));
    EXPECT_FALSE(viewer::ZoomIsShown(640, 480, 640, 480));
    EXPECT_FALSE(viewer::ZoomIsShown(704, 480, 640, 480));
    EXPECT_FALSE(viewer::ZoomIsShown(0, 0, 640, 480));
}

} // namespace
