// The player and the re-encoding without a window: opening a file, files that cannot play,
// pausing and scrubbing, closing (not under a scan session), and the Video Transcoding window's
// rules, never writing onto the source.
#include "scanner/acquisition/video/msrVideoPlayback.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scanner/acquisition/video/msrVideoTranscoding.h"
#include "tests/scanner/acquisition/video/VideoFakes.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace scanner;
using common::MessageAnswer;
using common::MessageIcon;

namespace {

// The player's screen and peers. What the live video's fake also answers (the 3D view, the
// capture panel, the fold) goes to it, as both reach one main window.
class FakePlayerHost : public PlayerScreen, public PlayerPeers {
public:
    // Each panel keeps only its last text; 0, 1 and 2 are the panels read.
    void ShowStatus(int panel, const std::string& text) override { status[panel] = text; }
    common::Result<std::string> ChooseVideoFile(const std::string& folder) override
    {
        // Every dialog's folder is recorded, so the count shows whether a dialog was opened at
        // all.
        folders.push_back(folder);
        return chosen;
    }
    void SetWindowCaption(const std::string& text) override { caption = text; }
    // True means the play captions offer Pause, since the player is running.
    void SetPlayCaptions(bool running) override { captionsSayPause = running; }
    void SetPlayerInfo(const std::string& text) override { info = text; }
    void SetPlayerFrameLabel(const std::string& text) override { frameLabel = text; }
    // The panel flag is flipped in the shared state as the real panel would do, and each toggle is
    // counted.
    void TogglePlayerPanel() override
    {
        ++panelToggles;
        state->video.PlayerPanelShown = !state->video.PlayerPanelShown;
    }
    // These forward to the live video's fake, so its changes to graphics, capture panel and fold
    // land in the same state.
    void ToggleGraphicsMode() override { live->ToggleGraphicsMode(); }
    void ToggleCapturePanel() override { live->ToggleCapturePanel(); }
    void ToggleFoldVideo() override { live->ToggleFoldVideo(); }
    void SetCodecList(const std::vector<std::string>& list) override { codecs = list; }

    ScannerState* state = nullptr;
    FakeLiveHost* live = nullptr;
    std::string status[3];
    // By default the dialog answers as if cancelled, with an empty name and an Ok status.
    common::Result<std::string> chosen{"", common::Status::Ok()};
    std::vector<std::string> folders;
    std::string caption;
    bool captionsSayPause = false;
    std::string info;
    std::string frameLabel;
    int panelToggles = 0;
    std::vector<std::string> codecs;
};

class FakeTranscodingHost : public TranscodingScreen {
public:
    void ShowStatus(int panel, const std::string& text) override { status[panel] = text; }
    // This returns whatever the test last set, read when a start or stop frame is marked.
    int64_t PlayerSliderPosition() override { return slider; }
    void SetStartLabel(const std::string& text) override { startLabel = text; }
    void SetStopLabel(const std::string& text) override { stopLabel = text; }
    void SetTranscodeCaption(const std::string& text) override { button = text; }
    void SetProgressBar(int percent) override { bar = percent; }
    bool UseCodecChecked() override { return useCodec; }
    // Each pause before closing is recorded, so a completed run can show its 1500 ms wait.
    void PauseThenClose(int milliseconds) override { closes.push_back(milliseconds); }

    std::string status[3];
    int64_t slider = 1;
    // The button starts as "Transcode" so a check can see it flip to "Stop" and back.
    std::string startLabel, stopLabel, button = "Transcode";
    int bar = 0;
    bool useCodec = false;
    std::vector<int> closes;
};

bool Has(const std::vector<std::string>& calls, const std::string& call)
{
    // Has checks whether a call appears anywhere in a component's log, whatever its position.
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class PlaybackTest : public ::testing::Test {
protected:
    PlaybackTest()
    {
        liveHost.state = &state;
        // Routing the live fake's close through the real ClosePlayer means any close it triggers
        // meets the player's session refusal.
        liveHost.closePlayer = [this] { player.ClosePlayer(); };
        host.state = &state;
        host.live = &liveHost;
        state.folders.DataRoot = temp.Path().string() + "/";
        // The dialog is pointed at DataRoot + "video", and Open writes its files there, so the
        // folder must exist first.
        std::filesystem::create_directories(temp / "video");
        // These are the size the opened file reports through camera 1.
        camera1.width = 1280;
        camera1.height = 960;
    }

    std::string Video(const std::string& name) const { return (temp / "video" / name).string(); }

    void Open(const std::string& name)
    {
        // A small file is written so the chosen path exists, then the dialog returns it and the
        // player opens it.
        std::ofstream(Video(name)) << "clip";
        host.chosen = {Video(name), common::Status::Ok()};
        player.OpenVideoFile();
    }

    TempDir temp;
    ScannerState state;
    LiveVideoFrames frames;
    FakeComponent camera1{"USB Camera"};
    FakeComponent camera2{"Second Camera"};
    FakeLiveHost liveHost;
    FakePlayerHost host;
    FakeTranscodingHost transcodingHost;
    RecordingMessageSink messages;
    LiveVideo live{state.video, state.session, state.view, state.AoiWindow, frames,  liveHost,
                   camera1,     camera2,       liveHost,   liveHost,        messages};
    VideoPlayback player{state.video, state.session, state.view, state.folders, camera1,
                         live,        host,          host,       messages};
    // Transcoding reads the player's open file and closes the player before it re-encodes.
    VideoTranscoding transcoding{state.video, camera1, player, transcodingHost, messages};
};

// ---------------------------------------------------------------------------------------------
// Opening

TEST_F(PlaybackTest, OpeningAFileStopsTheCamerasAndPlaysIt)
{
    live.StartLiveVideo();
    live.StartSecondCamera();
    state.view.GraphicsMode = true;
    // The camera's rotation is set before opening, to show that the file does not inherit it.
    state.video.Rotation = VideoRotation::CW; // the camera's picture was turned
    liveHost.calls.clear();
    camera1.calls.clear();
    liveHost.modelsFreed = 0;
    // The name has two dots, and the window caption shows it whole.
    Open("turn.take2.avi");

    EXPECT_FALSE(state.video.LiveVideoOn);
    EXPECT_FALSE(state.video.SecondCameraOn);
    EXPECT_FALSE(state.view.GraphicsMode);
    EXPECT_FALSE(state.video.CapturePanelShown); // the camera's panel goes
    EXPECT_TRUE(state.video.PlayerOpen);
    EXPECT_FALSE(state.video.PlayerPaused);
    // The open dialog starts in the data root's video folder.
    EXPECT_EQ(host.folders, std::vector<std::string>{state.folders.DataRoot + "video"});
    EXPECT_EQ(host.caption, "Harbelt Pelmora 3D Scanner  turn.take2.avi");
    EXPECT_EQ(state.video.VideoSourceName, "Video Scan Recording");
    EXPECT_EQ(state.video.FrameWidth, 1280);
    EXPECT_EQ(host.status[0], " Video Size 1280x960");
    // Exactly one model release is counted for the switch from camera to file.
    EXPECT_EQ(liveHost.modelsFreed, 1);
    EXPECT_EQ(frames.GrabbedFrame.height, 960);
    EXPECT_TRUE(camera1.delivering);
    EXPECT_TRUE(host.captionsSayPause);
    EXPECT_EQ(host.info, "Frame Rate: 29.97  Video Codec: mjpeg");
    EXPECT_EQ(host.codecs, (std::vector<std::string>{"WMV2", "MJPEG"}));
    // The player panel is toggled once, through the peers.
    EXPECT_EQ(host.panelToggles, 1);
    EXPECT_TRUE(Has(camera1.calls, "play " + Video("turn.take2.avi")));
    // The file starts unturned, with the area's ranges of its unturned frame.
    EXPECT_EQ(state.video.Rotation, VideoRotation::None);
    EXPECT_TRUE(Has(liveHost.calls, "aoi ranges"));

    // PlayerOpened names the file in status panel 1.
    player.PlayerOpened();
    EXPECT_EQ(host.status[1], " Playing Video: turn.take2.avi");
}

TEST_F(PlaybackTest, AFileThatCannotPlayLeavesThePlayerClosedWithNoGrid)
{
    struct Case {
        const char* name;
        bool logsError;
        int width;
    };
    // One case fails through a logged ERROR, the other through a zero frame width; both must be
    // handled the same way.
    for (const Case& c : {Case{"error", true, 1280}, Case{"no picture", false, 0}}) {
        SCOPED_TRACE(c.name);
        messages.entries.clear();
        camera1.width = c.width;
        // Only the error case logs while starting; the other starts silently but with no picture.
        camera1.onStart =
            c.logsError ? std::function<void()>([this] { live.Log("ERROR", "Unsupported file"); })
                        : nullptr;
        Open("broken.avi");
        EXPECT_FALSE(state.video.PlayerOpen);
        EXPECT_FALSE(state.video.VideoErrorLogged);
        // The component is left neither running nor delivering, no models are released, the width
        // falls back to 640 and the caption carries no file name.
        EXPECT_FALSE(camera1.running);
        EXPECT_FALSE(camera1.delivering);
        EXPECT_EQ(liveHost.modelsFreed, 0);
        EXPECT_EQ(state.video.FrameWidth, 640);
        EXPECT_EQ(host.caption, "Harbelt Pelmora 3D Scanner");
        ASSERT_FALSE(messages.entries.empty());
        EXPECT_EQ(messages.entries.back().text, "Opening Video File Failed");
    }
}

TEST_F(PlaybackTest, ACancelledDialogOpensNothingAndRecordingRefusesOpening)
{
    // The default dialog answer is a cancel, so nothing reaches the component.
    player.OpenVideoFile();
    EXPECT_FALSE(state.video.PlayerOpen);
    EXPECT_TRUE(camera1.calls.empty());

    state.video.Recording = true;
    host.chosen = {Video("x.avi"), common::Status::Ok()};
    player.OpenVideoFile();
    // The first call opened the dialog; while recording, the second call does not open it.
    EXPECT_TRUE(host.folders.size() == 1u);
    EXPECT_FALSE(state.video.PlayerOpen);
}

// ---------------------------------------------------------------------------------------------
// Playing and closing

TEST_F(PlaybackTest, PausingStopsDeliveryAndTheSliderShowsPausedFrames)
{
    Open("clip.avi");
    camera1.calls.clear();
    // While the file is running, a slider move grabs nothing.
    player.SliderMoved(7); // running: the component moves the slider, nothing is grabbed
    EXPECT_TRUE(camera1.calls.empty());

    // Entering the slider pauses the player: delivery stops before the pause, and the captions
    // offer Play.
    player.SliderEntered();
    EXPECT_TRUE(state.video.PlayerPaused);
    EXPECT_EQ(camera1.calls, (std::vector<std::string>{"delivery off", "pause"}));
    EXPECT_EQ(host.status[1], " Player Paused");
    EXPECT_FALSE(host.captionsSayPause);

    camera1.calls.clear();
    // While paused, a move seeks to the frame and captures it, here frame 7.
    player.SliderMoved(7);
    EXPECT_EQ(camera1.calls, (std::vector<std::string>{"seek 7", "capture"}));
    EXPECT_EQ(host.status[1], " Frame: 7 Grabbed");

    camera1.calls.clear();
    // Resuming reverses the order: resume first, then delivery on.
    player.TogglePlayerPause();
    EXPECT_FALSE(state.video.PlayerPaused);
    EXPECT_EQ(camera1.calls, (std::vector<std::string>{"resume", "delivery on"}));
    EXPECT_EQ(host.status[1], " Player Running");
}

TEST_F(PlaybackTest, TheEndOfTheFilePlaysItAgain)
{
    Open("clip.avi");
    camera1.calls.clear();
    // The end of the stream reopens the file, so it plays again.
    player.PlayerEndOfStream();
    EXPECT_EQ(camera1.calls, std::vector<std::string>{"open"});
    EXPECT_EQ(host.status[1], " Player Running");
    // Buffering reports go to status panel 2, one text for started and one for done.
    player.PlayerBufferingData(true);
    EXPECT_EQ(host.status[2], " Buffering Data...");
    player.PlayerBufferingData(false);
    EXPECT_EQ(host.status[2], " Buffering Data Completed.");
}

TEST_F(PlaybackTest, ClosingStopsDeliveryFirstAndIsRefusedUnderASession)
{
    Open("clip.avi");
    // A capturing session makes ClosePlayer return false and touch nothing.
    state.session.Capturing = true;
    camera1.calls.clear();
    EXPECT_FALSE(player.ClosePlayer());
    EXPECT_TRUE(state.video.PlayerOpen);
    EXPECT_TRUE(camera1.calls.empty());
    EXPECT_EQ(messages.entries.back().text, "Video Player in Use by Scan Session");
    // Nor does a camera start take the player from the session.
    live.StartLiveVideo();
    EXPECT_TRUE(state.video.PlayerOpen);
    EXPECT_FALSE(state.video.LiveVideoOn);

    state.session.Capturing = false;
    // Fold is switched on by hand to show that a close switches it off.
    state.video.FoldVideoOn = true;
    EXPECT_TRUE(player.ClosePlayer());
    EXPECT_FALSE(state.video.PlayerOpen);
    EXPECT_FALSE(state.video.FoldVideoOn);
    // A close stops delivery, then playback, then everything else, and clears the grabbed frame.
    EXPECT_EQ(camera1.calls,
              (std::vector<std::string>{"delivery off", "stop playback", "stop all"}));
    EXPECT_TRUE(frames.GrabbedFrame.Empty());
    EXPECT_EQ(host.caption, "Harbelt Pelmora 3D Scanner");
    EXPECT_EQ(host.status[0], " No Video");
    EXPECT_EQ(host.status[1], " Video Closed");
    // A session's timer grabbing after the close asks nothing of the component.
    camera1.calls.clear();
    // A grab after the close asks nothing of the component.
    player.GrabPlayerFrame(3, false);
    EXPECT_TRUE(camera1.calls.empty());
}

// Start waits for the outputs before its session reads the player: a close meanwhile would
// start a session on a closed player.
TEST_F(PlaybackTest, ClosingIsRefusedWhileStartWaitsToReadThePlayer)
{
    Open("clip.avi");
    state.session.Starting = true;
    camera1.calls.clear();
    messages.entries.clear();
    // The menu's close is refused while the session is Starting, with one message.
    player.CloseCommand();
    EXPECT_TRUE(state.video.PlayerOpen);
    EXPECT_TRUE(camera1.calls.empty());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Video Player in Use by Scan Session"});
}

// A player session walks the paused file frame by frame: neither Play nor another file may take
// it, from the menu or the panel (both reach these).
TEST_F(PlaybackTest, PlayAndOpenAreRefusedWhileASessionReadsThePlayer)
{
    Open("clip.avi");
    // This pauses the player the way Start does before the session reads it.
    player.TogglePlayerPause(); // as Start pauses it
    state.session.Capturing = true;
    camera1.calls.clear();
    messages.entries.clear();
    // While the session is capturing, Play is refused and the player stays paused.
    player.PlayCommand();
    EXPECT_TRUE(state.video.PlayerPaused);
    EXPECT_EQ(liveHost.status[2],
              " Play Refused. Scan Session Running. Stop or Cancel the Scan First");
    host.chosen = {Video("other.avi"), common::Status::Ok()};
    // Opening is refused before any dialog, so the folder count stays at 1, the one from Open
    // above.
    player.OpenVideoFile();
    EXPECT_EQ(liveHost.status[2],
              " Open Video File Refused. Scan Session Running. Stop or Cancel the Scan First");
    EXPECT_TRUE(camera1.calls.empty());
    EXPECT_TRUE(state.video.PlayerOpen);
    EXPECT_EQ(host.folders.size(), 1u) << "no open dialog under the session";
    EXPECT_TRUE(messages.entries.empty());

    // Once the session ends, Play runs again.
    state.session.Capturing = false;
    player.PlayCommand();
    EXPECT_FALSE(state.video.PlayerPaused);
}

TEST(FileNameWithoutExtTest, DropsTheFolderAndTheLastExtensionOnly)
{
    // Only the folder and the last extension are dropped, so "turn.take2.avi" becomes
    // "turn.take2".
    EXPECT_EQ(FileNameWithoutExt("/data/video/turn.take2.avi"), "turn.take2");
    EXPECT_EQ(FileNameWithoutExt("/data/video/turn"), "turn");
    EXPECT_EQ(FileNameWithoutExt("clip.wmv"), "clip");
    // The transcoded name keeps the folder and the full stem and swaps the last extension for
    // ".wmv".
    EXPECT_EQ(VideoTranscoding::TranscodedFileName("/data/video/turn.take2.avi"),
              "/data/video/turn.take2.wmv");
}

// ---------------------------------------------------------------------------------------------
// Transcoding

TEST_F(PlaybackTest, TranscodingNeedsAPlayerAndFramesInOrder)
{
    // Without an open player, transcoding refuses with a message.
    transcoding.TranscodeClick();
    EXPECT_EQ(messages.entries.back().text,
              "Transcoding Video Requires Video Player. Open Video File First");

    Open("turn.take2.avi");
    transcodingHost.slider = 40;
    transcoding.StartFrameClick();
    transcodingHost.slider = 40;
    // Start and stop both at 40 are refused, so the stop frame must come after the start frame.
    transcoding.StopFrameClick();
    EXPECT_EQ(transcodingHost.startLabel, "Start Frame Set at 40");
    EXPECT_EQ(transcodingHost.stopLabel, "Stop Frame Set at 40");
    transcoding.TranscodeClick();
    EXPECT_EQ(messages.entries.back().text, "Start Frame Or Stop Frame Not Set Correctly");
    EXPECT_FALSE(transcoding.Transcoding());

    // A stop frame of 90 after the start of 40 is accepted, and the run starts.
    transcodingHost.slider = 90;
    transcoding.StopFrameClick();
    transcodingHost.useCodec = true;
    transcoding.TranscodeClick();
    EXPECT_TRUE(transcoding.Transcoding());
    // The player is closed before re-encoding, and the source, the new ".wmv" name, the frames 40
    // and 90 and the codec choice all reach camera 1.
    EXPECT_FALSE(state.video.PlayerOpen); // closed first
    EXPECT_EQ(camera1.reencoding.sourceClip, Video("turn.take2.avi"));
    EXPECT_EQ(camera1.reencoding.newClip, Video("turn.take2.wmv"));
    EXPECT_EQ(camera1.reencoding.startFrame, 40);
    EXPECT_EQ(camera1.reencoding.stopFrame, 90);
    EXPECT_TRUE(camera1.reencoding.useVideoCompressor);
    // While a run is going, the button offers "Stop".
    EXPECT_EQ(transcodingHost.button, "Stop");

    transcoding.ReencodingStarted();
    // A progress of 30 shows in both the status text and the bar.
    transcoding.ReencodingProgress(30);
    EXPECT_EQ(transcodingHost.status[1], " Video Transcoding in Progress 30% Completed");
    EXPECT_EQ(transcodingHost.bar, 30);
    // A successful finish fills the bar to 100, puts back "Transcode" and closes the window after
    // a 1500 ms pause.
    transcoding.ReencodingCompleted(true);
    EXPECT_EQ(transcodingHost.status[1], " Video Transcoding Completed");
    EXPECT_EQ(transcodingHost.bar, 100);
    EXPECT_EQ(transcodingHost.button, "Transcode");
    EXPECT_EQ(transcodingHost.closes, std::vector<int>{1500});
    EXPECT_FALSE(transcoding.Transcoding());
}

TEST_F(PlaybackTest, UnsetFramesAskForTheWholeVideoAndResetForgetsThem)
{
    Open("clip.avi");
    transcodingHost.slider = 12;
    transcoding.StartFrameClick();
    // Reset forgets the frames: start 0, stop -1, and the start label is cleared.
    transcoding.ResetClick();
    EXPECT_EQ(transcoding.TranscodeStartFrame(), 0);
    EXPECT_EQ(transcoding.TranscodeStopFrame(), -1);
    EXPECT_EQ(transcodingHost.startLabel, "");

    // With no frames set, a question comes first; a No leaves the player open and starts nothing.
    messages.answers = {MessageAnswer::No};
    transcoding.TranscodeClick();
    EXPECT_FALSE(transcoding.Transcoding());
    EXPECT_TRUE(state.video.PlayerOpen);

    messages.answers = {MessageAnswer::Yes};
    // A Yes warns that there will be no preview, then starts a run with stop frame -1.
    transcoding.TranscodeClick();
    EXPECT_EQ(messages.entries.back().text,
              "Video Preview wiil Not be Availble During Transcode Process");
    EXPECT_TRUE(transcoding.Transcoding());
    EXPECT_EQ(camera1.reencoding.stopFrame, -1);
}

TEST_F(PlaybackTest, TranscodingNeverWritesOntoItsSourceAndAsksBeforeReplacing)
{
    // A ".wmv" source would be transcoded onto itself, so it is refused before the player closes
    // and before any re-encode call.
    Open("clip.wmv");
    messages.answers = {MessageAnswer::Yes};
    transcoding.TranscodeClick();
    EXPECT_FALSE(transcoding.Transcoding());
    EXPECT_FALSE(Has(camera1.calls, "reencode"));
    EXPECT_TRUE(state.video.PlayerOpen); // nothing was closed for it
    EXPECT_EQ(messages.entries.back().text, "Video Transcoding Failed");

    player.ClosePlayer();
    Open("clip.avi");
    // An existing ".wmv" output triggers a second question. Answers are used in order, so Yes then
    // No gives up before starting.
    std::ofstream(Video("clip.wmv")) << "an earlier transcode";
    messages.answers = {MessageAnswer::Yes, MessageAnswer::No};
    transcoding.TranscodeClick();
    EXPECT_EQ(messages.entries.back().text, "clip.wmv Exists. Replace It?");
    EXPECT_FALSE(transcoding.Transcoding());

    // Yes to both questions replaces the old file and starts the run.
    messages.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    transcoding.TranscodeClick();
    EXPECT_TRUE(transcoding.Transcoding());
}

TEST_F(PlaybackTest, AFailedOrStoppedRunIsNeverCalledCompleted)
{
    Open("clip.avi");
    messages.answers = {MessageAnswer::Yes};
    transcoding.TranscodeClick();
    // A failed finish reports failure both in the status and in a message, and the run ends.
    transcoding.ReencodingCompleted(false);
    EXPECT_EQ(transcodingHost.status[1], " Video Transcoding Failed");
    EXPECT_EQ(messages.entries.back().text, "Video Transcoding Failed");
    EXPECT_FALSE(transcoding.Transcoding());

    Open("clip.avi");
    messages.answers = {MessageAnswer::Yes};
    transcoding.TranscodeClick();
    // A second click while a run is going acts as Stop: it ends the re-encoding and puts back
    // "Transcode".
    transcoding.TranscodeClick(); // "Stop"
    EXPECT_TRUE(Has(camera1.calls, "end reencoding"));
    EXPECT_FALSE(transcoding.Transcoding());
    EXPECT_EQ(transcodingHost.button, "Transcode");
    transcodingHost.status[1].clear();
    // A completion that arrives after Stop leaves the status untouched.
    transcoding.ReencodingCompleted(true); // late: ignored
    EXPECT_EQ(transcodingHost.status[1], "");
}

} // namespace
