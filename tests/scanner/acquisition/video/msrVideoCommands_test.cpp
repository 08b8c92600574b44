// The Video menu, the capture panel's buttons and the snapshot without a window.
#include "scanner/acquisition/video/msrVideoCommands.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/scanner/acquisition/video/VideoFakes.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace scanner;
using common::MessageAnswer;
using common::MessageIcon;

namespace {

// The commands' screen and the device windows' part of it, as one main window shows both.
class FakeCommandsHost : public VideoCommandsScreen, public DeviceWindowsScreen {
public:
    // Each panel index keeps only its last text, so a check sees what a command left behind; the
    // tests read panels 0 to 2 only.
    void ShowStatus(int panel, const std::string& text) override { status[panel] = text; }
    void SetFoldMarks(bool folded) override { foldMarked = folded; }
    // Both flags are stored together, so a check can see that one flip left the other axis as it
    // was.
    void SetFlipMarks(bool horizontal, bool vertical) override
    {
        flipH = horizontal;
        flipV = vertical;
    }
    // The panel enum is used as an index into shownPanels, so Capture, Player and ScanSession must
    // map to 0, 1 and 2 for the three slots to hold.
    void SetPanelShown(ToolPanel panel, bool shown) override
    {
        shownPanels[static_cast<int>(panel)] = shown;
    }
    void SetEnhancementsShown(bool shown) override { enhancements = shown; }
    void ApplyCapturePanelLayout(bool dual) override { dualLayout = dual; }
    // This counts calls instead of keeping a flag, so a check can tell that leaving dual mode
    // unchecks the item exactly once.
    void UncheckHideVideo1() override { ++hide1Unchecks; }
    void SetCamera1Caption(const std::string& text) override { camera1Caption = text; }
    void SetCamera2Caption(const std::string& text) override { camera2Caption = text; }
    void SetCompileOrientation(int index) override { orientation = index; }
    // Each pause is kept in order, so a check can compare the exact sequence, such as 600 then 300
    // for the snapshot flash.
    void Pause(int milliseconds) override { pauses.push_back(milliseconds); }
    void ShowDeviceWindow(DeviceWindow window) override
    {
        // Single counts into deviceForms and every other window into devicesForms, so one button's
        // choice of window shows up as one count or the other.
        ++(window == DeviceWindow::Single ? deviceForms : devicesForms);
    }
    // A refresh of the device lists ends with camera 2's lists in the dual window.
    void SetCameraLists(DeviceWindow window, int camera, const CameraLists&) override
    {
        if (window == DeviceWindow::Dual && camera == 2)
            ++refreshes;
    }
    // Folder and title are joined with " | " so one string comparison checks both. The during hook
    // runs while the dialog is notionally open, so a check can see the state at that moment, such
    // as camera 1 no longer delivering.
    common::Result<std::string> ChooseSnapshotFile(const std::string& folder,
                                                   const std::string& title) override
    {
        dialogs.push_back(folder + " | " + title);
        if (during)
            during();
        // An empty name with an Ok status is what the commands treat as a cancelled dialog.
        return chosen;
    }
    void TakeGraphicsSnapShot() override { ++graphicsSnapshots; }

    std::string status[3];
    bool foldMarked = false;
    bool flipH = false, flipV = false;
    bool shownPanels[3] = {false, false, false};
    bool enhancements = false;
    bool dualLayout = false;
    int hide1Unchecks = 0;
    std::string camera1Caption, camera2Caption;
    int refreshes = 0;
    // -1 means the orientation was never set, which tells a refused rotation apart from a reset to
    // 0.
    int orientation = -1;
    std::vector<int> pauses;
    int deviceForms = 0, devicesForms = 0;
    std::vector<std::string> dialogs;
    // This is empty unless a test sets it; the dialog calls it only when it is set.
    std::function<void()> during;
    // By default the dialog answers as if cancelled, with an empty name and an Ok status.
    common::Result<std::string> chosen{"", common::Status::Ok()};
    int graphicsSnapshots = 0;
};

// The player's peers in the commands' tests: the capture panel and the fold reach the live video's
// fake, as both reach one main window; the player panel is not shown.
class QuietPlayerPeers : public PlayerPeers {
public:
    explicit QuietPlayerPeers(FakeLiveHost& live) : m_live(live) {}
    void TogglePlayerPanel() override {}
    // Toggles go to the live video's fake, so the capture panel and fold flags it flips are the
    // ones the commands' tests read.
    void ToggleCapturePanel() override { m_live.ToggleCapturePanel(); }
    void ToggleFoldVideo() override { m_live.ToggleFoldVideo(); }

private:
    FakeLiveHost& m_live;
};

class CommandsTest : public ::testing::Test {
protected:
    CommandsTest()
    {
        // The live fake reads and flips flags through this pointer, so it must point at the same
        // state the objects under test share.
        liveHost.state = &state;
        // The trailing "/" lets folder names be appended directly; the snapshot dialog expects
        // DataRoot + "frames".
        state.folders.DataRoot = temp.Path().string() + "/";
        state.video.CapturePanelShown = true; // a camera start shows nothing more
        // Camera 2 starts on device 1, away from devices 0 and -1, which Camera2Button refuses as
        // camera 1's.
        camera2.device = 1;
    }

    // This reads the last value SetPanelShown gave; a panel never set reads false.
    bool Shown(ToolPanel panel) const { return host.shownPanels[static_cast<int>(panel)]; }

    TempDir temp;
    ScannerState state;
    LiveVideoFrames frames;
    FakeComponent camera1{"USB Camera"};
    FakeComponent camera2{"Second Camera"};
    FakeLiveHost liveHost;
    FakeCommandsHost host;
    RecordingScreen recordingHost;
    PlayerScreen playerHost;
    QuietPlayerPeers playerPeers{liveHost};
    RecordingMessageSink messages;
    // Members are built in declaration order. The state, frames, cameras and hosts come first
    // because the objects from here on keep references to them, and commands comes last because it
    // takes all the others.
    LiveVideo live{state.video, state.session, state.view, state.AoiWindow, frames,  liveHost,
                   camera1,     camera2,       liveHost,   liveHost,        messages};
    VideoRecording recording{state.video, state.recording, state.folders, camera1,
                             live,        recordingHost,   messages};
    VideoPlayback player{state.video, state.session, state.view,  state.folders, camera1,
                         live,        playerHost,    playerPeers, messages};
    VideoDevices devices{state.video, camera1, camera2, live, host, messages};
    VideoCommands commands{state.video, state.view, state.folders, frames,  camera1, camera2,
                           live,        recording,  player,        devices, host,    messages};
};

// ---------------------------------------------------------------------------------------------
// Panels

TEST_F(CommandsTest, TheCaptureAndPlayerPanelsNeverShowTogether)
{
    // The panel starts hidden so that the first toggle has to show it.
    state.video.CapturePanelShown = false;
    commands.ToggleCapturePanel();
    EXPECT_TRUE(Shown(ToolPanel::Capture));
    // Showing the player hides the capture panel, both in the state and on the screen.
    commands.TogglePlayerPanel();
    EXPECT_TRUE(state.video.PlayerPanelShown);
    EXPECT_FALSE(state.video.CapturePanelShown);
    EXPECT_TRUE(Shown(ToolPanel::Player));
    EXPECT_FALSE(Shown(ToolPanel::Capture));
    commands.ToggleCapturePanel();
    EXPECT_FALSE(Shown(ToolPanel::Player));
    EXPECT_TRUE(Shown(ToolPanel::Capture));

    // While recording, the player panel command changes nothing.
    state.video.Recording = true;
    commands.ShowPlayerPanelCommand();
    EXPECT_FALSE(state.video.PlayerPanelShown);

    // The session panel toggles on its own, apart from the capture and player pair.
    commands.ToggleScanSessionPanel();
    EXPECT_TRUE(Shown(ToolPanel::ScanSession));
    commands.ToggleScanSessionPanel();
    EXPECT_FALSE(commands.SessionPanelShown());
}

TEST_F(CommandsTest, DualModeUnfoldsAndLeavingItStopsCameraTwo)
{
    // Camera 1 must be running for fold to switch on.
    live.StartLiveVideo();
    commands.ToggleFoldVideo();
    ASSERT_TRUE(state.video.FoldVideoOn);
    // Entering dual mode switches fold off and applies the two-camera layout.
    commands.ToggleDualCamera();
    EXPECT_TRUE(state.video.DualCameraMode);
    EXPECT_FALSE(state.video.FoldVideoOn);
    EXPECT_TRUE(host.dualLayout);

    live.StartSecondCamera();
    ASSERT_TRUE(state.video.SecondCameraOn);
    // Leaving dual mode also stops a running camera 2 and puts back the single layout.
    commands.ToggleDualCamera();
    EXPECT_FALSE(state.video.DualCameraMode);
    EXPECT_FALSE(state.video.SecondCameraOn);
    EXPECT_EQ(host.hide1Unchecks, 1);
    EXPECT_FALSE(host.dualLayout);

    // While recording, the mode stays as it is.
    state.video.Recording = true;
    commands.ToggleDualCamera();
    EXPECT_FALSE(state.video.DualCameraMode);
}

// ---------------------------------------------------------------------------------------------
// Picture

TEST_F(CommandsTest, FoldingSaysWhatShowsAndIsRefusedWhileRecordingOrWithTwoCameras)
{
    // With no video, fold still sets its marks but leaves status panel 1 empty.
    commands.ToggleFoldVideo();
    EXPECT_TRUE(host.foldMarked);
    EXPECT_EQ(host.status[1], ""); // nothing runs: no status
    // This switches fold back off so the next part starts unfolded.
    commands.ToggleFoldVideo();

    live.StartLiveVideo();
    // With video running, each fold command names in status panel 1 what now shows.
    commands.FoldVideoCommand();
    EXPECT_EQ(host.status[1], " Folded Video Showing");
    commands.FoldVideoCommand();
    EXPECT_EQ(host.status[1], " Video Capture Streaming");
    EXPECT_FALSE(host.foldMarked);

    // With two cameras running, or while recording, fold stays off.
    live.StartSecondCamera();
    commands.FoldVideoCommand();
    EXPECT_FALSE(state.video.FoldVideoOn);
    state.video.Recording = true;
    commands.ToggleFoldVideo();
    EXPECT_FALSE(state.video.FoldVideoOn);
}

TEST_F(CommandsTest, NinetyDegreesNeedsVideoWhileNoRotationAlwaysResets)
{
    // Without video a 90-degree turn is refused, so neither the rotation nor the host's
    // orientation changes.
    commands.RotateNinety(true);
    EXPECT_EQ(state.video.Rotation, VideoRotation::None);
    EXPECT_EQ(host.orientation, -1);

    // NoRotation works without video: it sets orientation 0, pauses 800 ms once and asks for the
    // video panel once.
    commands.NoRotation();
    EXPECT_EQ(host.orientation, 0);
    EXPECT_EQ(host.pauses, std::vector<int>{800});
    EXPECT_EQ(std::count(liveHost.calls.begin(), liveHost.calls.end(), "video panel"), 1);

    live.StartLiveVideo();
    // CCW maps to orientation 2 and CW to 1.
    commands.RotateNinety(false);
    EXPECT_EQ(state.video.Rotation, VideoRotation::CCW);
    EXPECT_EQ(host.orientation, 2);
    commands.RotateNinety(true);
    EXPECT_EQ(host.orientation, 1);
}

TEST_F(CommandsTest, FlipsAndDeinterlacingReachBothCameras)
{
    // If each camera were toggled on its own, camera 2 would end false. It ends true, which shows
    // that camera 1's value is flipped and written to both.
    camera2.picture.flipHorizontal = true; // out of step: both follow camera 1
    commands.FlipHorizontal();
    EXPECT_TRUE(camera1.picture.flipHorizontal);
    EXPECT_TRUE(camera2.picture.flipHorizontal);
    EXPECT_TRUE(host.flipH);
    commands.FlipVertical();
    EXPECT_TRUE(camera2.picture.flipVertical);
    EXPECT_TRUE(host.flipV);
    // A second horizontal flip clears both cameras and leaves the vertical flip alone.
    commands.FlipHorizontal();
    EXPECT_FALSE(camera2.picture.flipHorizontal);
    EXPECT_TRUE(camera2.picture.flipVertical);

    // Deinterlacing is set on both cameras, not toggled.
    commands.SetDeinterlacing(true);
    EXPECT_TRUE(camera1.picture.deinterlace && camera2.picture.deinterlace);
    commands.SetDeinterlacing(false);
    EXPECT_FALSE(camera1.picture.deinterlace || camera2.picture.deinterlace);
}

TEST_F(CommandsTest, EnhancementsOpenOnlyWithAPicture)
{
    // Without a picture the enhancements stay closed and the state flag stays false.
    commands.ToggleEnhancements();
    EXPECT_FALSE(state.video.EnhancementsShown);
    live.StartLiveVideo();
    commands.ToggleEnhancements();
    EXPECT_TRUE(host.enhancements);
    commands.ToggleEnhancements();
    EXPECT_FALSE(host.enhancements);
}

// ---------------------------------------------------------------------------------------------
// Capture commands

TEST_F(CommandsTest, RecordingCommandsNeedCameraOneAlone)
{
    // With no video each command warns once, which gives two entries; the first is checked for its
    // text and icon.
    commands.SetVideoFileName();
    commands.RecordButton();
    ASSERT_EQ(messages.entries.size(), 2u);
    EXPECT_EQ(messages.entries[0].text,
              "Requires Video is Currently Being Captured from Camera. Press Video On Button");
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Warning);

    live.StartLiveVideo();
    live.StartSecondCamera();
    // With camera 2 running as well, recording is refused and the flag stays false.
    commands.RecordVideo();
    EXPECT_EQ(messages.entries.back().text, "Recording for Combined Video Not Available");
    EXPECT_FALSE(state.video.Recording);
}

TEST_F(CommandsTest, CameraTwoAsksFirstAndRefusesCameraOnesDevice)
{
    // While camera 1 is off the button is silent and asks nothing.
    commands.Camera2Button();
    EXPECT_TRUE(messages.entries.empty()); // camera 1 is off

    live.StartLiveVideo();
    // A No answer to the question leaves camera 2 off, and the device lists are not refreshed.
    messages.answers = {MessageAnswer::No};
    commands.Camera2Button();
    EXPECT_FALSE(state.video.SecondCameraOn);
    EXPECT_EQ(host.refreshes, 0);

    // Devices 0 and -1 are both refused as camera 1's, and the caption keeps offering "Video On".
    for (int device : {0, -1}) {
        camera2.device = device;
        messages.answers = {MessageAnswer::Yes};
        commands.Camera2Button();
        EXPECT_FALSE(state.video.SecondCameraOn);
        EXPECT_EQ(messages.entries.back().text,
                  "Selection is for Same Device as Camera 1. Please Select another Device");
        EXPECT_EQ(host.camera2Caption, "Video On");
    }

    camera2.device = 1;
    messages.answers = {MessageAnswer::Yes};
    commands.Camera2Button();
    EXPECT_TRUE(state.video.SecondCameraOn);
    // A start that is allowed refreshes the lists three times, counted by the dual window's camera
    // 2 call.
    EXPECT_EQ(host.refreshes, 3);
    commands.Camera2ControlsButton(true);
    EXPECT_EQ(camera2.calls.back(), "dialog 3");
    // A second press stops camera 2, this time with no question.
    commands.Camera2Button();
    EXPECT_FALSE(state.video.SecondCameraOn);
}

TEST_F(CommandsTest, CameraOneButtonNamesWhatHappened)
{
    // A start that logs an ERROR fails, so the caption keeps offering "Video On".
    camera1.onStart = [this] { live.Log("ERROR", "Busy"); };
    commands.Camera1Button();
    EXPECT_FALSE(state.video.LiveVideoOn);
    EXPECT_EQ(host.camera1Caption, "Video On");
    camera1.onStart = nullptr;
    // After a clean start the caption offers the next action, "Video Off".
    commands.Camera1Button();
    EXPECT_EQ(host.camera1Caption, "Video Off");
    commands.Camera1Button();
    EXPECT_FALSE(state.video.LiveVideoOn);
    EXPECT_EQ(host.camera1Caption, "Video On");

    // Outside dual mode the button opens the single window; in dual mode it opens the dual window.
    // Each opens once here.
    commands.SetDeviceButton();
    state.video.DualCameraMode = true;
    commands.SetDeviceButton();
    EXPECT_EQ(host.deviceForms, 1);
    EXPECT_EQ(host.devicesForms, 1);
}

// ---------------------------------------------------------------------------------------------
// Snap shot

TEST_F(CommandsTest, AVideoSnapShotFlashesSavesABitmapAndLetsFramesFlowAgain)
{
    live.StartLiveVideo();
    // The display frame is a 4x2 black picture, so the flash can be read from pixel 0.
    PictureFromFrame(MakeFrame(4, 2), frames.DisplayFrame); // black
    // While the dialog is open, camera 1 must not be delivering frames.
    host.during = [this] { EXPECT_FALSE(camera1.delivering); };
    // The chosen name has no extension, so ".bmp" is added to it.
    host.chosen = {(temp / "shot").string(), common::Status::Ok()};
    commands.TakeSnapShot();

    // Two pictures are shown, with pauses of 600 and then 300: first the negative, white at 255,
    // then the frame itself, black at 0.
    ASSERT_EQ(liveHost.shown.size(), 2u);
    EXPECT_EQ(liveHost.shown[0].pixels[0], 255); // the negative first
    EXPECT_EQ(liveHost.shown[1].pixels[0], 0);
    EXPECT_EQ(host.pauses, (std::vector<int>{600, 300}));
    EXPECT_EQ(host.dialogs, std::vector<std::string>{state.folders.DataRoot +
                                                     "frames | Save Snap Shot Video Frame"});
    // The bitmap is loaded back from disk to show a real file was written with the frame's width
    // of 4.
    const common::Result<FrameBitmap> saved = LoadFrameFile(temp / "shot.bmp");
    ASSERT_TRUE(saved.status.ok) << saved.status.message;
    EXPECT_EQ(saved.value.width, 4);
    EXPECT_EQ(host.status[1], " Snap Shot Saved to: " + (temp / "shot.bmp").string());
    // Delivery is switched back on after the save.
    EXPECT_TRUE(camera1.delivering);

    // A name ending in ".bmp" keeps it once; a folder that cannot take it says so.
    host.chosen = {(temp / "second.bmp").string(), common::Status::Ok()};
    commands.TakeSnapShot();
    EXPECT_TRUE(std::filesystem::exists(temp / "second.bmp"));
    // A folder that does not exist makes the save fail, yet delivery still resumes.
    host.chosen = {(temp / "missing" / "shot").string(), common::Status::Ok()};
    commands.TakeSnapShot();
    EXPECT_EQ(messages.entries.back().text, "Unable to Save Snap Shot");
    EXPECT_TRUE(camera1.delivering);

    // Cancelled: nothing saved, frames flow.
    host.chosen = {"", common::Status::Ok()};
    // An empty name from the dialog counts as a cancel: nothing is written, and delivery resumes.
    commands.TakeSnapShot();
    EXPECT_TRUE(camera1.delivering);
}

TEST_F(CommandsTest, WithoutVideoTheSnapShotIsTheViewsOrNone)
{
    // With no video and no graphics view there is nothing to save, so only a message appears.
    commands.TakeSnapShot();
    EXPECT_EQ(messages.entries.back().text, "No Video being Played or Captured");
    state.view.GraphicsMode = true;
    // In graphics mode the view's own snapshot is taken instead.
    commands.TakeSnapShot();
    EXPECT_EQ(host.graphicsSnapshots, 1);
    state.video.Recording = true;
    // While recording the graphics snapshot is refused, so the count stays at 1.
    commands.TakeSnapShot();
    EXPECT_EQ(host.graphicsSnapshots, 1);
}

} // namespace
