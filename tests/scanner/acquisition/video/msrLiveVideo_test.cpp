// The scanner's live video without a window: the two cameras' start and stop, where each frame
// goes, and the components' messages and device events, over a fake component and host.
#include "scanner/acquisition/video/msrLiveVideo.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/scanner/acquisition/video/VideoFakes.h"
#include "tests/support/RecordingSinks.h"

using namespace scanner;
using common::MessageIcon;

namespace {

// A frame whose every pixel is (red, green, blue).
FrameBitmap Plain(int width, int height, uint8_t red, uint8_t green = 0, uint8_t blue = 0)
{
    // MakeFrame supplies the size, then every pixel is painted. With no green or blue given, the
    // frame is pure red at the given level.
    FrameBitmap frame = MakeFrame(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixel(frame.Row(y) + 3 * x, red, green, blue);
    return frame;
}

uint8_t RedAt(const FrameBitmap& frame, int x, int y)
{
    // Pixels are three bytes stored blue, green, red, so the red byte of column x sits at offset 3
    // * x + 2.
    return frame.Row(y)[3 * x + 2];
}

// Wires one LiveVideo to two fake cameras, a fake host and a recording message sink, all sharing
// one ScannerState.
class LiveVideoTest : public ::testing::Test {
protected:
    // Points the host at this state, so its toggles change the flags the live video reads.
    LiveVideoTest() { host.state = &state; }

    // Camera 1's component reports its messages to the live video, as the window wires it.
    void FailStartWith(FakeComponent& camera, const std::string& message)
    {
        // Inside StartPreview or OpenPlayer, the hook logs an "ERROR" line to the live video,
        // which is where a real component reports a failing start. The lambda captures `this`, so
        // it must not outlive the fixture.
        camera.onStart = [this, message] { video.Log("ERROR", message); };
    }

    // Members are built in declaration order, and `video` is declared last. It therefore gets
    // references to state, frames, cameras, host and messages only after they exist. Moving it up
    // would hand it unbuilt objects.
    ScannerState state;
    LiveVideoFrames frames;
    FakeComponent camera1{"USB Camera"};
    FakeComponent camera2{"Second Camera"};
    FakeLiveHost host;
    RecordingMessageSink messages;
    // The host appears three times in the list, as it stands in for three of the live video's
    // partners.
    LiveVideo video{state.video, state.session, state.view, state.AoiWindow, frames, host, camera1,
                    camera2,     host,          host,       messages};
};

// ---------------------------------------------------------------------------------------------
// Camera 1

TEST_F(LiveVideoTest, StartSetsUpTheFramesGridAndPanelsForTheStreamsSize)
{
    state.video.VideoErrorLogged = true;      // left by an earlier attempt: must not stop this one
    state.video.Rotation = VideoRotation::CW; // the last video was turned
    // Rotation is left at CW, yet the layout below uses the stream's 800 x 600, not a turned 600 x
    // 800.
    video.StartLiveVideo();

    EXPECT_TRUE(state.video.LiveVideoOn);
    EXPECT_FALSE(state.video.VideoErrorLogged);
    // Delivery is switched on only after the preview has started.
    EXPECT_EQ(camera1.calls, (std::vector<std::string>{"start", "delivery on"}));
    EXPECT_EQ(state.video.FrameWidth, 800);
    EXPECT_EQ(state.video.FrameHeight, 600);
    EXPECT_EQ(state.video.VideoSourceName, "USB Camera");
    EXPECT_EQ(host.status[0], " Video Size 800 x 600");
    EXPECT_EQ(host.status[1], " Video Capture Streaming");
    // 800 x 600 and not interlaced earns no advice: the panel gets a single space.
    EXPECT_EQ(host.status[2], " ");
    EXPECT_EQ(host.modelsFreed, 1);
    EXPECT_EQ(host.centreRange, 800);
    // Once video runs, camera 1's button caption offers to turn it off.
    EXPECT_EQ(host.camera1Caption, "Video Off");
    EXPECT_EQ(frames.GrabbedFrame.width, 800);
    EXPECT_EQ(frames.GrabbedFrame.height, 600);
    // The display frame stays empty until a frame arrives, while the grab frame is sized at start.
    EXPECT_TRUE(frames.DisplayFrame.Empty());
    // The capture panel is toggled because CapturePanelShown starts false.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"layout 800x600", "aoi ranges", "video panel",
                                                    "capture panel"}));
    // Started again: nothing is set up twice.
    video.StartLiveVideo();
    // Still two calls: a start while LiveVideoOn adds none.
    EXPECT_EQ(camera1.calls.size(), 2u);
}

// One start-up size. `advice` is the exact text expected in status panel 2, leading space
// included.
struct SizeCase {
    const char* name;
    int width, height;
    bool interlaced;
    const char* advice;
};

class StartSizes : public LiveVideoTest, public ::testing::WithParamInterface<SizeCase> {};

// The fake's reported size and interlacing feed the start, and only panel 2 is checked.
TEST_P(StartSizes, AdviseOnTheVideo)
{
    camera1.width = GetParam().width;
    camera1.height = GetParam().height;
    camera1.interlaced = GetParam().interlaced;
    video.StartLiveVideo();
    EXPECT_EQ(host.status[2], GetParam().advice);
}

// When small and interlaced, the size advice wins. Portrait 480 x 640 counts as small, though its
// height is 640. Square 700 x 700 gets no advice.
INSTANTIATE_TEST_SUITE_P(
    Table, StartSizes,
    ::testing::Values(SizeCase{"Small", 320, 240, false, " Higher Video Resolution Recommended"},
                      SizeCase{"Interlaced", 640, 480, true, " Video is Interlaced"},
                      SizeCase{"SmallBeatsInterlaced", 320, 240, true,
                               " Higher Video Resolution Recommended"},
                      SizeCase{"Portrait", 480, 640, false, " Higher Video Resolution Recommended"},
                      SizeCase{"Square", 700, 700, false, " "}),
    [](const ::testing::TestParamInfo<SizeCase>& param) { return std::string(param.param.name); });

TEST_F(LiveVideoTest, AStartThatReportsAnErrorEndsThePreviewAndSetsNothingUp)
{
    // The hook makes the preview's start log an error before StartLiveVideo looks at the stream.
    FailStartWith(camera1, "Device busy");
    video.StartLiveVideo();

    EXPECT_FALSE(state.video.LiveVideoOn);
    // False afterwards, though the hook's Log would raise it. A failed start leaves no flag to
    // block the next attempt.
    EXPECT_FALSE(state.video.VideoErrorLogged);
    // No stream is left holding the device.
    EXPECT_EQ(camera1.calls, (std::vector<std::string>{"start", "end"}));
    EXPECT_FALSE(camera1.running);
    EXPECT_TRUE(frames.GrabbedFrame.Empty());
    EXPECT_EQ(host.modelsFreed, 0);
    // The error text replaces the advice in panel 2 and is also posted once as a message.
    EXPECT_EQ(host.status[2], "ERROR Device busy");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"ERROR Device busy"});
    // The next attempt, without an error, runs.
    camera1.onStart = nullptr;
    video.StartLiveVideo();
    EXPECT_TRUE(state.video.LiveVideoOn);
}

TEST_F(LiveVideoTest, AStreamWithoutASizeIsEndedToo)
{
    // Only the width is zero; the height still reads 600. A zero width alone is enough to end the
    // stream.
    camera1.width = 0;
    video.StartLiveVideo();
    EXPECT_FALSE(state.video.LiveVideoOn);
    EXPECT_FALSE(camera1.running);
    EXPECT_EQ(state.video.FrameWidth, 640); // the start-up size stays
}

TEST_F(LiveVideoTest, StartLeavesGraphicsModeAndClosesThePlayerFirst)
{
    state.view.GraphicsMode = true;
    state.video.PlayerOpen = true;
    state.video.CapturePanelShown = true;
    video.StartLiveVideo();
    // Guards the two indexed reads below.
    ASSERT_GE(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[0], "graphics");
    EXPECT_EQ(host.calls[1], "close player");
    // The host's toggle flipped it back, showing that the live video asked for the toggle and did
    // not just clear the flag.
    EXPECT_FALSE(state.view.GraphicsMode);
    // The capture panel already shows: it stays.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "capture panel"), 0);
}

TEST_F(LiveVideoTest, StopEndsFoldAndCameraTwoAndSwitchesDeliveryOffBeforeTheBitmapsGo)
{
    video.StartLiveVideo();
    video.StartSecondCamera();
    ASSERT_TRUE(state.video.SecondCameraOn);
    state.video.FoldVideoOn = true;
    // Cleared, so only the calls made by the stop are compared.
    camera1.calls.clear();
    camera2.calls.clear();

    video.StopLiveVideo();
    EXPECT_FALSE(state.video.LiveVideoOn);
    EXPECT_FALSE(state.video.SecondCameraOn);
    EXPECT_FALSE(state.video.FoldVideoOn);
    // On each camera, delivery goes off before the preview ends, so no frame lands after the
    // bitmaps are emptied.
    EXPECT_EQ(camera1.calls, (std::vector<std::string>{"delivery off", "end"}));
    EXPECT_EQ(camera2.calls, (std::vector<std::string>{"delivery off", "end"}));
    EXPECT_TRUE(frames.GrabbedFrame.Empty());
    EXPECT_TRUE(frames.Camera2Frame.Empty());
    EXPECT_EQ(host.status[0], " No Video");
    EXPECT_EQ(host.status[1], "");
    EXPECT_EQ(host.camera1Caption, "Video On");
    // A frame still arriving finds nothing to show.
    video.Camera1Frame(Plain(800, 600, 200), true);
    EXPECT_TRUE(host.shown.empty());
}

// ---------------------------------------------------------------------------------------------
// Camera 2

TEST_F(LiveVideoTest, CameraTwoRunsOnlyBesideCameraOneAtItsSize)
{
    video.StartSecondCamera();
    // With camera 1 off, camera 2 is not even started.
    EXPECT_TRUE(camera2.calls.empty()); // camera 1 is off

    video.StartLiveVideo();
    // 640 x 480 against camera 1's 800 x 600: the sizes differ, so camera 2 is started, measured
    // and ended again.
    camera2.width = 640;
    camera2.height = 480;
    video.StartSecondCamera();
    EXPECT_FALSE(state.video.SecondCameraOn);
    EXPECT_EQ(camera2.calls, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(host.status[2], " Video Resolution 2 Differs from Video Resolution 1");
    // Exactly one warning, with the same words as panel 2 but no leading space.
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "Video Resolution 2 Differs from Video Resolution 1");
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Warning);
    // The caption still offers to turn camera 2 on, since it did not stay on.
    EXPECT_EQ(host.camera2Caption, "Video On");

    // Matching camera 1's size, the start goes through and delivery is switched on.
    camera2.width = 800;
    camera2.height = 600;
    video.StartSecondCamera();
    EXPECT_TRUE(state.video.SecondCameraOn);
    EXPECT_TRUE(camera2.delivering);
    EXPECT_EQ(host.status[1], " Video Streams Combined");
    EXPECT_EQ(host.camera2Caption, "Video Off");
    EXPECT_EQ(frames.Camera2Frame.width, 800);
}

TEST_F(LiveVideoTest, CameraTwoThatReportsAnErrorIsEndedAndLeftOff)
{
    video.StartLiveVideo();
    // Fold was on before camera 2 was tried. The attempt turns it off even though camera 2 then
    // fails.
    state.video.FoldVideoOn = true;
    FailStartWith(camera2, "No signal");
    video.StartSecondCamera();
    EXPECT_FALSE(state.video.SecondCameraOn);
    EXPECT_FALSE(state.video.FoldVideoOn); // the fold never runs with two cameras
    EXPECT_FALSE(camera2.running);
    // As for camera 1, a failed start leaves no error flag behind.
    EXPECT_FALSE(state.video.VideoErrorLogged);
    EXPECT_EQ(host.camera2Caption, "Video On");
}

// ---------------------------------------------------------------------------------------------
// Frames

TEST_F(LiveVideoTest, DuringASessionEachFrameGoesToTheSessionUnturnedAndUnshown)
{
    // One pass with the live video as source and one with the player, the other source off each
    // time. Both send frames to the session.
    for (const bool playerOpen : {false, true}) {
        host.captures.clear();
        host.shown.clear();
        state.video.LiveVideoOn = !playerOpen;
        state.video.PlayerOpen = playerOpen;
        state.session.Capturing = true;
        // Turned clockwise, yet the captured frame keeps its 8 x 4 size.
        state.video.Rotation = VideoRotation::CW;
        video.Camera1Frame(Plain(8, 4, 100), true);
        ASSERT_EQ(host.captures.size(), 1u);
        EXPECT_EQ(host.captures[0].width, 8); // not turned
        EXPECT_EQ(host.captures[0].height, 4);
        EXPECT_TRUE(host.shown.empty());
    }
    // A failed frame is nothing at all, not even a repaint.
    const int repaints = host.repaints;
    // A failed delivery (false, empty frame) is ignored entirely.
    video.Camera1Frame(FrameBitmap{}, false);
    EXPECT_EQ(host.repaints, repaints);
    // Still the one capture from the last pass: the failed frame added none.
    EXPECT_EQ(host.captures.size(), 1u);
}

// One display setting and what camera 1's single 8 x 4 frame should then produce on screen.
struct ShowCase {
    const char* name;
    bool secondCamera, hide1, hide2, fold;
    VideoRotation rotation;
    int shownFromCamera1; // pictures camera 1's frame shows: 0 or 1
    int shownWidth;       // of the shown picture
    uint8_t leftRed;      // red of its first pixel
    uint8_t rightRed;     // red of the last pixel of its first row
};

// Runs the same body once for each row of the table below.
class ShowFrames : public LiveVideoTest, public ::testing::WithParamInterface<ShowCase> {};

// Camera 1 (red 100) is 8 x 4; camera 2 (red 200) beside it is brighter everywhere, and kept
// turned as the Video menu asks. A fold of a turned frame blacks out the right half of the turned
// frame, not of the frame.
TEST_P(ShowFrames, CameraOneFrameIsShownAsTheChoicesSay)
{
    const ShowCase& c = GetParam();
    state.video.LiveVideoOn = true;
    state.video.SecondCameraOn = c.secondCamera;
    state.video.FoldVideoOn = c.fold;
    state.video.HideVideo1 = c.hide1;
    state.video.HideVideo2 = c.hide2;
    state.video.Rotation = c.rotation;
    // Camera 2's frame is held already turned, so its size follows the rotation: 4 x 8 when
    // turned, 8 x 4 when not.
    frames.Camera2Frame = c.rotation == VideoRotation::None ? Plain(8, 4, 200) : Plain(4, 8, 200);
    video.Camera1Frame(Plain(8, 4, 100), true);
    ASSERT_EQ(static_cast<int>(host.shown.size()), c.shownFromCamera1);
    // One repaint per camera 1 frame, even when nothing is shown.
    EXPECT_EQ(host.repaints, 1);
    // Hidden cases have no picture to measure.
    if (c.shownFromCamera1 == 0)
        return;
    EXPECT_EQ(host.shown[0].width, c.shownWidth);
    EXPECT_EQ(RedAt(host.shown[0], 0, 0), c.leftRed);
    EXPECT_EQ(RedAt(host.shown[0], c.shownWidth - 1, 0), c.rightRed);
}

// Traces: "Folded" keeps 8 columns with red 100 on the left and 0 on the right. "TurnedAndFolded"
// is 4 wide after the turn, with its right edge black. "Combined" reads 200 at both edges because
// camera 2 is brighter everywhere. "CameraTwoHidden" shows camera 1 alone at 100. Hiding camera 1
// shows nothing from its frame.
INSTANTIATE_TEST_SUITE_P(
    Table, ShowFrames,
    ::testing::Values(
        ShowCase{"Alone", false, false, false, false, VideoRotation::None, 1, 8, 100, 100},
        ShowCase{"AloneHidden", false, true, false, false, VideoRotation::None, 0, 0, 0, 0},
        ShowCase{"Folded", false, false, false, true, VideoRotation::None, 1, 8, 100, 0},
        ShowCase{"TurnedClockwise", false, false, false, false, VideoRotation::CW, 1, 4, 100, 100},
        ShowCase{"TurnedAndFolded", false, false, false, true, VideoRotation::CCW, 1, 4, 100, 0},
        ShowCase{"Combined", true, false, false, false, VideoRotation::None, 1, 8, 200, 200},
        ShowCase{"TurnedAndCombined", true, false, false, false, VideoRotation::CW, 1, 4, 200, 200},
        ShowCase{"CameraTwoHidden", true, false, true, false, VideoRotation::None, 1, 8, 100, 100},
        ShowCase{"CameraOneHidden", true, true, false, false, VideoRotation::None, 0, 0, 0, 0},
        ShowCase{"BothHidden", true, true, true, false, VideoRotation::None, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ShowCase>& param) { return std::string(param.param.name); });

// Column 7 of 8 lies in the right half, which the fold blacks out.
TEST_F(LiveVideoTest, FoldedFrameBlacksTheRightHalf)
{
    state.video.LiveVideoOn = true;
    state.video.FoldVideoOn = true;
    video.Camera1Frame(Plain(8, 4, 100), true);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(RedAt(host.shown[0], 7, 0), 0);
}

// Camera 2's frames are shown only when it runs and camera 1 is hidden. Otherwise camera 1's
// frames carry the combined view.
TEST_F(LiveVideoTest, CameraTwoShowsAloneOnlyWithCameraOneHidden)
{
    state.video.LiveVideoOn = true;
    state.video.SecondCameraOn = true;
    video.Camera2Frame(Plain(8, 4, 200), true);
    EXPECT_TRUE(host.shown.empty());
    state.video.HideVideo1 = true;
    video.Camera2Frame(Plain(8, 4, 200), true);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(RedAt(host.shown[0], 0, 0), 200);
    // Camera 2's frames never repaint; only camera 1's do.
    EXPECT_EQ(host.repaints, 0); // camera 2's frames never repaint
    // Not while camera 2 is off.
    state.video.SecondCameraOn = false;
    // With camera 2 off, even a hidden camera 1 leaves camera 2's frames unshown.
    video.Camera2Frame(Plain(8, 4, 50), true);
    EXPECT_EQ(host.shown.size(), 1u);
}

TEST_F(LiveVideoTest, TheAreaOfInterestMarksTheShownPictureOnly)
{
    state.video.LiveVideoOn = true;
    // The fields run left, right, top, bottom: columns 2 to 5 and rows 1 to 3. Pixel (0, 0) lies
    // outside, so the grabbed frame's red there must stay 100.
    state.AoiWindow.area = {2, 5, 1, 3, true};
    video.Camera1Frame(Plain(8, 4, 100), true);
    ASSERT_EQ(host.shown.size(), 1u);
    // The marks go only onto the shown copy, so the shown pixels differ from the grabbed ones.
    EXPECT_NE(host.shown[0].pixels, frames.GrabbedFrame.pixels);
    EXPECT_EQ(RedAt(frames.GrabbedFrame, 0, 0), 100);
}

TEST_F(LiveVideoTest, TheHistogramCountsEachFrameAsDelivered)
{
    state.video.LiveVideoOn = true;
    state.video.EnhancementsShown = true;
    // Turned counter-clockwise, so the 8 x 4 frame is shown 4 wide.
    state.video.Rotation = VideoRotation::CCW;
    video.Camera1Frame(Plain(8, 4, 100), true);
    EXPECT_EQ(host.histograms, 1);
    // The enhancement copy is taken before the turn, keeping the delivered 8 columns.
    EXPECT_EQ(frames.EnhancedFrame1.width, 8); // before the turn
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].width, 4);
}

// ---------------------------------------------------------------------------------------------
// Messages and devices

TEST_F(LiveVideoTest, MessagesBeyondInformationAreShownUnlessARecordingSilencesThem)
{
    // Information lines are neither posted nor flagged.
    video.Log("INFO", "Graph built");
    EXPECT_FALSE(state.video.VideoErrorLogged);
    EXPECT_TRUE(messages.entries.empty());

    // While a recording silences the log, even a warning is dropped without flagging.
    state.video.SuppressVideoLog = true;
    video.Log("WARNING", "Frame dropped");
    EXPECT_FALSE(state.video.VideoErrorLogged);
    EXPECT_TRUE(messages.entries.empty());

    state.video.SuppressVideoLog = false;
    video.Log("WARNING", "Frame dropped");
    EXPECT_TRUE(state.video.VideoErrorLogged);
    // A shown message clears panel 1 to a space and puts the text in panel 2.
    EXPECT_EQ(host.status[1], " ");
    EXPECT_EQ(host.status[2], "WARNING Frame dropped");
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "WARNING Frame dropped");
    // The posted text joins level and message with one space. A warning is shown with the
    // Information icon.
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Information);
}

TEST_F(LiveVideoTest, DeviceEventsAreAnnouncedAndRefillTheLists)
{
    // The second flag false marks a device that is not video: no message and no list refresh.
    video.DeviceArrivalOrRemoval(true, false, "Microphone");
    EXPECT_TRUE(messages.entries.empty());
    video.DeviceArrivalOrRemoval(true, true, "USB Camera");
    video.DeviceArrivalOrRemoval(false, true, "USB Camera");
    ASSERT_EQ(messages.entries.size(), 2u);
    EXPECT_EQ(messages.entries[0].text, "USB Camera Found");
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Information);
    EXPECT_EQ(messages.entries[1].text, "USB Camera Lost");
    EXPECT_EQ(messages.entries[1].icon, MessageIcon::Warning);
    // Two refreshes for the two video events; the microphone added none.
    EXPECT_EQ(host.refreshes, 2);

    // Lost is told only for a camera that runs.
    video.DeviceLost(1);
    // With both cameras off, losing either device says nothing and refreshes nothing.
    video.DeviceLost(2);
    EXPECT_EQ(messages.entries.size(), 2u);
    state.video.LiveVideoOn = true;
    // With camera 1 running, its loss is announced and the lists are refilled.
    video.DeviceLost(1);
    ASSERT_EQ(messages.entries.size(), 3u);
    EXPECT_EQ(messages.entries[2].text, "Video Device Lost");
    EXPECT_EQ(host.refreshes, 3);

    // The two cameras differ only in icon: camera 1 warns, camera 2 informs.
    video.NoVideoDevices(1);
    video.NoVideoDevices(2);
    ASSERT_EQ(messages.entries.size(), 5u);
    EXPECT_EQ(messages.entries[3].icon, MessageIcon::Warning);
    EXPECT_EQ(messages.entries[4].icon, MessageIcon::Information);
    EXPECT_EQ(messages.entries[4].text, "No Video Devices Found");
}

TEST(VideoImageLayoutTest, KeepsTheFramesAspectCentredInTheScrollBox)
{
    // In a 1000 x 624 box the expected numbers fit a panel width of 624 × 800 / 600 = 832, centred
    // at (1000 − 832) / 2 = 84. The image is 2 pixels smaller than the panel each way.
    const VideoImageLayout wide = LayoutVideoImage(1000, 624, 800, 600);
    EXPECT_EQ(wide.panelHeight, 600);
    EXPECT_EQ(wide.panelWidth, 832);
    EXPECT_EQ(wide.panelLeft, 84);
    EXPECT_EQ(wide.imageWidth, 830);
    EXPECT_EQ(wide.imageHeight, 598);
    // Portrait: 624 × 480 / 640 = 468 wide, centred at (1000 − 468) / 2 = 266.
    const VideoImageLayout portrait = LayoutVideoImage(1000, 624, 480, 640);
    EXPECT_EQ(portrait.panelWidth, 468);
    EXPECT_EQ(portrait.panelLeft, 266);
    // No size yet: the view's 4:3.
    EXPECT_EQ(LayoutVideoImage(1000, 624, 0, 0).panelWidth, 832);
}

} // namespace
