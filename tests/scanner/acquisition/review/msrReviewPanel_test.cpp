/*
 * Tests the review panel's rules in four groups, all running against a FakeReviewHost.
 * SetAoiRanges works from the live video's frame size and a VideoRotation, while SetReviewRanges
 * works from the compile window's orientation; both set the four AOI sliders, the AOI rectangle
 * and the centre slider's maximum. The AOI window's slider and apply rules and its opening
 * condition come next, then the video panel's layout arithmetic, and finally ReviewFrameSettings,
 * which gathers the compile and AOI windows' state into one FrameSettings. The ranges fixture
 * creates the compile window once and uses its host as both the compile settings host and the AOI
 * window host.
 */
#include "scanner/acquisition/review/msrReviewPanel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/scanner/acquisition/review/ReviewFakes.h"

using namespace scanner;

namespace {

using Calls = std::vector<std::string>;

// Expected minimum, maximum and position of one slider.
struct Range {
    int32_t min, max, position;
};

void ExpectSlider(const SliderValue& slider, Range expected, const char* name)
{
    EXPECT_EQ(slider.Min, expected.min) << name;
    EXPECT_EQ(slider.Max, expected.max) << name;
    EXPECT_EQ(slider.Position, expected.position) << name;
}

class ReviewRanges : public ::testing::Test {
protected:
    ReviewRanges() { CreateCompileSettings(state.CompileWindow); }

    // Checks each slider, then that the AOI rectangle holds the four positions.
    void ExpectAoi(Range left, Range right, Range top, Range bottom)
    {
        const AoiWindowState& aoi = state.AoiWindow;
        ExpectSlider(aoi.LeftSlider, left, "Left");
        ExpectSlider(aoi.RightSlider, right, "Right");
        ExpectSlider(aoi.TopSlider, top, "Top");
        ExpectSlider(aoi.BottomSlider, bottom, "Bottom");
        // The rectangle follows the positions.
        EXPECT_EQ(aoi.area.Left, left.position);
        EXPECT_EQ(aoi.area.Right, right.position);
        EXPECT_EQ(aoi.area.Top, top.position);
        EXPECT_EQ(aoi.area.Bottom, bottom.position);
    }

    ScannerState state;
    FakeReviewHost host;
};

TEST_F(ReviewRanges, A640x480FrameWithoutRotation)
{
    SetAoiRanges(state.video, VideoRotation::None, state.CompileWindow, state.AoiWindow, host,
                 host);
    // For the default 640 by 480 frame, Left runs 1 to 320 at 160, Right 320 to 640 at 480, Top 1
    // to 240 at 120 and Bottom 240 to 480 at 360: halves as limits, quarters as positions. Apply
    // stays off.
    ExpectAoi({1, 320, 160}, {320, 640, 480}, {1, 240, 120}, {240, 480, 360});
    EXPECT_EQ(state.CompileWindow.controls.CenterSlider.Max, 640) << "live video";
    EXPECT_EQ(state.AoiWindow.LeftLabel, "Left 160");
    EXPECT_EQ(state.AoiWindow.RightLabel, "Right 480");
    EXPECT_EQ(state.AoiWindow.TopLabel, "Top 120");
    EXPECT_EQ(state.AoiWindow.BottomLabel, "Bottom 360");
    EXPECT_FALSE(state.AoiWindow.area.Apply);

    // For live video the centre slider's maximum is the width, 640; review sets it to 639, the
    // last column.
    SetReviewRanges(state.video, state.CompileWindow, state.AoiWindow, host, host);
    EXPECT_EQ(state.CompileWindow.controls.CenterSlider.Max, 639) << "review";
}

TEST_F(ReviewRanges, TurnedLiveVideoSwapsWidthAndHeight)
{
    for (VideoRotation rotation : {VideoRotation::CW, VideoRotation::CCW}) {
        // CW and CCW both swap the frame to 480 wide by 640 high, so the horizontal and vertical
        // slider ranges trade places.
        SetAoiRanges(state.video, rotation, state.CompileWindow, state.AoiWindow, host, host);
        ExpectAoi({1, 240, 120}, {240, 480, 360}, {1, 320, 160}, {320, 640, 480});
        EXPECT_EQ(state.CompileWindow.controls.CenterSlider.Max, 480);
    }
}

TEST_F(ReviewRanges, TheReviewTurnsByTheCompileOrientation)
{
    // Items 1 and 2 turn the reviewed frame, giving a last column of 479; item 0 restores the
    // upright ranges.
    for (int32_t index : {1, 2}) {
        SetOrientation(state.CompileWindow, index);
        SetReviewRanges(state.video, state.CompileWindow, state.AoiWindow, host, host);
        ExpectAoi({1, 240, 120}, {240, 480, 360}, {1, 320, 160}, {320, 640, 480});
        EXPECT_EQ(state.CompileWindow.controls.CenterSlider.Max, 479);
    }
    SetOrientation(state.CompileWindow, 0);
    SetReviewRanges(state.video, state.CompileWindow, state.AoiWindow, host, host);
    ExpectAoi({1, 320, 160}, {320, 640, 480}, {1, 240, 120}, {240, 480, 360});
}

// The design ranges start at 400 (Right) and 300 (Bottom); a smaller frame still gets its own
// ranges instead of a maximum below the minimum.
TEST_F(ReviewRanges, AFrameSmallerThanTheDesignRangesGetsItsOwn)
{
    state.video.FrameWidth = 320;
    state.video.FrameHeight = 240;
    SetAoiRanges(state.video, VideoRotation::None, state.CompileWindow, state.AoiWindow, host,
                 host);
    // The 320 by 240 frame gives exactly half of each 640 by 480 value.
    ExpectAoi({1, 160, 80}, {160, 320, 240}, {1, 120, 60}, {120, 240, 180});
    state.video.FrameWidth = 81;
    state.video.FrameHeight = 61;
    SetAoiRanges(state.video, VideoRotation::None, state.CompileWindow, state.AoiWindow, host,
                 host);
    // The expected numbers at 81 by 61 match rounding to nearest: 81 / 2 = 40.5 gives 41, 81 / 4 =
    // 20.25 gives 20, 3 × 81 / 4 = 60.75 gives 61, and 61 / 4 = 15.25 gives 15.
    ExpectAoi({1, 41, 20}, {41, 81, 61}, {1, 31, 15}, {31, 61, 46});
}

TEST_F(ReviewRanges, SettingTheRangesKeepsApplyAndReprocessesInReview)
{
    state.AoiWindow.area.Apply = true;
    SetAoiRanges(state.video, VideoRotation::None, state.CompileWindow, state.AoiWindow, host,
                 host);
    EXPECT_TRUE(state.AoiWindow.area.Apply);
    // The first call moves the sliders away from their design ranges, and each move adds a host
    // request. Repeating it with nothing to move adds none.
    EXPECT_FALSE(host.calls.empty()); // each moved slider asked for the frame again
    host.calls.clear();
    SetAoiRanges(state.video, VideoRotation::None, state.CompileWindow, state.AoiWindow, host,
                 host);
    EXPECT_TRUE(host.calls.empty()) << "nothing moved";
}

TEST_F(ReviewRanges, TheCentreSliderIsClampedToTheReviewedFramesLastColumn)
{
    SetAoiRanges(state.video, VideoRotation::None, state.CompileWindow, state.AoiWindow, host,
                 host);
    host.reviewing = true;
    // The live range allows 640. The review range that follows clamps both the slider and the
    // stored mark to 639.
    MoveCenterSlider(state.CompileWindow, host, 640);
    host.calls.clear();
    SetReviewRanges(state.video, state.CompileWindow, state.AoiWindow, host, host);
    EXPECT_EQ(state.CompileWindow.controls.CenterSlider.Position, 639);
    EXPECT_EQ(state.CompileWindow.values.CenterMark, 639);
}

TEST(AoiWindowRules, SlidersMoveTheirSideAndLabelAndApplyReprocesses)
{
    AoiWindowState aoi;
    FakeReviewHost host;
    // Right takes 500, and Top's 999 clamps to 300. Because the repeated move to 300 changes
    // nothing, only four reloads are recorded: Right, Top, Apply on and Apply off.
    MoveAoiSlider(aoi, host, AoiSide::Right, 500);
    EXPECT_EQ(aoi.area.Right, 500);
    EXPECT_EQ(aoi.RightLabel, "Right 500");
    MoveAoiSlider(aoi, host, AoiSide::Top, 999);
    EXPECT_EQ(aoi.area.Top, 300) << "clamped to the design range";
    EXPECT_EQ(aoi.TopLabel, "Top 300");
    MoveAoiSlider(aoi, host, AoiSide::Top, 300);
    SetAoiApply(aoi, host, true);
    EXPECT_TRUE(aoi.area.Apply);
    SetAoiApply(aoi, host, false);
    EXPECT_FALSE(aoi.area.Apply);
    EXPECT_EQ(host.calls, (Calls{"reload", "reload", "reload", "reload"}));
}

TEST(AoiWindowRules, TheWindowOpensWithVideoPlayerOrReviewOnly)
{
    ScannerState state;
    // The window may open with live video, an open player or a review, any one of them; with none
    // of these it may not.
    EXPECT_FALSE(AoiFormMayShow(state.video, state.session));
    state.video.LiveVideoOn = true;
    EXPECT_TRUE(AoiFormMayShow(state.video, state.session));
    state.video.LiveVideoOn = false;
    state.video.PlayerOpen = true;
    EXPECT_TRUE(AoiFormMayShow(state.video, state.session));
    state.video.PlayerOpen = false;
    state.session.Reviewing = true;
    EXPECT_TRUE(AoiFormMayShow(state.video, state.session));
}

// ---------------------------------------------------------------------------------------------
// Layout

TEST(VideoPanelLayout, KeepsTheShownFramesAspectInTheScrollBox)
{
    // A client area of 1200 x 900: the box is 1188 x 852, the panel 828 high and 1136 wide
    // (852 x 4 / 3), centred.
    const VideoPanelLayout plain = LayoutVideoPanelFor(1200, 900, ShownSize(640, 480, false));
    // The box is the client area less 12 across and 48 down. The panel is 24 lower than the box,
    // sits at (1188 - 1136) / 2 = 26 from the left and 12 from the top, and the image is 2 smaller
    // than the panel each way.
    EXPECT_EQ(plain.boxWidth, 1188);
    EXPECT_EQ(plain.boxHeight, 852);
    EXPECT_EQ(plain.image.panelHeight, 828);
    EXPECT_EQ(plain.image.panelWidth, 1136);
    EXPECT_EQ(plain.image.panelLeft, 26);
    EXPECT_EQ(plain.image.panelTop, 12);
    EXPECT_EQ(plain.image.imageWidth, 1134);
    EXPECT_EQ(plain.image.imageHeight, 826);

    // Turned, the aspect is 3 / 4: 639 wide, (1188 - 639) / 2 = 274.5 rounds up to 275.
    const VideoPanelLayout turned = LayoutVideoPanelFor(1200, 900, ShownSize(640, 480, true));
    // 852 × 3 / 4 = 639 gives the turned panel's width, and the panel height stays 828.
    EXPECT_EQ(turned.image.panelWidth, 639);
    EXPECT_EQ(turned.image.panelLeft, 275);
    EXPECT_EQ(turned.image.panelHeight, 828);
}

TEST(VideoPanelLayout, ATinyWindowOrAFrameWithoutSizeDividesByNothing)
{
    // A 5 by 5 client area still gives a box and panel of at least 1 each way, and a frame of zero
    // size falls back to the 4:3 aspect.
    const VideoPanelLayout tiny = LayoutVideoPanelFor(5, 5, ShownSize(640, 480, false));
    EXPECT_EQ(tiny.boxWidth, 1);
    EXPECT_EQ(tiny.boxHeight, 1);
    EXPECT_GE(tiny.image.panelWidth, 1);
    const VideoPanelLayout empty = LayoutVideoPanelFor(1200, 900, ShownSize(0, 0, false));
    EXPECT_EQ(empty.image.panelWidth, 1136) << "the view's 4:3";
}

TEST(VideoPanelLayout, TheReviewShowsTheTurnedFrameSize)
{
    // The text begins with a space and gives the shown size, so a turned frame reads 480x640.
    EXPECT_EQ(ReviewFrameSizeText(ShownSize(640, 480, false)), " Frame Size 640x480");
    EXPECT_EQ(ReviewFrameSizeText(ShownSize(640, 480, true)), " Frame Size 480x640");
}

TEST(ReviewFrameSettingsTest, ReadsTheSlidersTheItemTheFoldAndTheArea)
{
    ScannerState state;
    FakeReviewHost host;
    CreateCompileSettings(state.CompileWindow);
    SetCenterSliderMaximum(state.CompileWindow, host, 639);
    MoveCenterSlider(state.CompileWindow, host, 300);
    MoveIsolationSlider(state.CompileWindow, host, 70);
    SetOrientation(state.CompileWindow, 1);
    SetFoldChecked(state.CompileWindow, host, true);
    state.AoiWindow.area.Apply = true;
    state.AoiWindow.area.Left = 7;
    // The centre and isolation are read from their sliders, item 1 becomes CW, the fold and AOI
    // area are copied, and the scan kind is passed through.
    const FrameSettings settings =
        ReviewFrameSettings(state.CompileWindow, state.AoiWindow, ScanKind::Texture);
    EXPECT_EQ(settings.CenterMark, 300);
    EXPECT_EQ(settings.IsolationLevel, 70) << "the slider, also outside review";
    EXPECT_EQ(settings.Orientation, FrameOrientation::CW);
    EXPECT_TRUE(settings.FoldCompileFrames);
    EXPECT_EQ(settings.kind, ScanKind::Texture);
    EXPECT_TRUE(settings.aoi.Apply);
    EXPECT_EQ(settings.aoi.Left, 7);
    // Default-constructed windows yield no rotation.
    EXPECT_EQ(ReviewFrameSettings(CompileSettingsState{}, AoiWindowState{}, ScanKind::Geometry)
                  .Orientation,
              FrameOrientation::NoRotation)
        << "a state without any choice turns nothing";
}

} // namespace
