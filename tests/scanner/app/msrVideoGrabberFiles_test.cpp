// Camera 1's video component with its files: playing a clip and grabbing its frames by number,
// recording camera frames with and without the reserved capture file, and re-encoding, each
// read back with the video layer.
#include "scanner/app/msrVideoGrabber.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/video/MjpegAvi.h"
#include "platform/video/VideoPlayer.h"
#include "tests/platform/video/VideoTestClips.h"
#include "tests/scanner/app/GrabberFakes.h"
#include "tests/support/TempDir.h"

using namespace scanner;

namespace {

// Every clip and camera frame in these tests has this size, and the fake camera offers only this
// one size, so the player checks can expect the opened clip to report exactly 64 by 48.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Runs the event loop until `done` holds (or a minute, which only a broken run reaches).
template <class Condition> bool PumpUntil(Condition&& done)
{
    // The timer runs from start(). Once more than 60000 ms have passed, the function returns
    // false, so a caller's ASSERT fails instead of the run hanging.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 60000)
            return false;
        // Each pass handles pending events for at most 5 ms and then checks `done` again. Events
        // the grabber posts to the event loop are delivered only while this loop runs.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A linear search for an exact match. Entries that carry a status word, such as
// "CreatePreallocFileCompleted ok", must be matched with that word included.
bool Has(const std::vector<std::string>& order, const std::string& event)
{
    return std::find(order.begin(), order.end(), event) != order.end();
}

// The number a frame shows, as the video layer's test clips draw it.
int NumberShown(const FrameBitmap& bitmap)
{
    // The bitmap is copied into a platform frame only so that the clip reader can be reused. That
    // reader looks at width, height and pixels, and the frame's other fields stay as constructed.
    platform::VideoFrame frame;
    frame.width = bitmap.width;
    frame.height = bitmap.height;
    frame.pixels = bitmap.pixels;
    return videotest::ReadFrameNumber(frame);
}

class GrabberFilesTest : public ::testing::Test {
protected:
    GrabberFilesTest()
    {
        // One fake device that offers the single test size and one input named "Camera". The
        // recordings below start from this device.
        camera.devices = {{"Fake Camera", "/dev/video0", {{kWidth, kHeight}}, {"Camera"}}};
        camera.size = {kWidth, kHeight};
        VideoGrabberParts parts;
        // Turns on the file-based parts that this suite drives: player, recording, capture file
        // and re-encoding. The grabber's clock is the fixture's test clock.
        parts.files = true;
        parts.clock = &clock;
        grabber = std::make_unique<VideoGrabber>(camera, FrameAdjuster{}, parts);
        // Events are set in the constructor because some calls report through them before
        // returning, for example a failed OpenPlayer.
        grabber->SetEvents(&events);
    }

    // Every file is placed in the fixture's own temporary folder, so tests never see each other's
    // clips.
    std::string Path(const std::string& name) const { return (temp / name).string(); }

    // Films `count` numbered frames from the camera's thread, `first` on.
    void Film(int first, int count)
    {
        // A separate thread plays the camera's capture thread. Joining it means all `count` frames
        // have gone through Deliver when Film returns, although their events may still be waiting
        // in the event loop.
        std::thread capture([this, first, count] {
            for (int n = first; n < first + count; ++n) {
                platform::VideoFrame frame = videotest::NumberedFrame(kWidth, kHeight, n);
                // The frame number is set to n so that the numbers the grabber reports can be
                // compared with the number drawn in the pixels.
                frame.number = n;
                camera.Deliver(std::move(frame));
            }
        });
        capture.join();
    }

    TempDir temp;
    videotest::TestClock clock{true};
    FakeCamera camera;
    RecordingEvents events;
    std::unique_ptr<VideoGrabber> grabber;
};

// ---------------------------------------------------------------------------------------------
// Player

TEST_F(GrabberFilesTest, APlayedClipGrabsAnyFrameByNumberAtOnce)
{
    // A 12-frame clip whose pictures are drawn with the numbers 0 to 11. Seeking to 8 and to 12
    // below therefore shows 7 and 11: the drawn number is the seek value minus one.
    videotest::WriteNumberedClip(Path("turn.avi"), 12, kWidth, kHeight);
    grabber->SetPlayerFileName(Path("turn.avi"));
    grabber->OpenPlayer();
    EXPECT_TRUE(events.logs.empty());
    EXPECT_EQ(grabber->CurrentVideoWidth(), kWidth);
    EXPECT_EQ(grabber->CurrentVideoHeight(), kHeight);
    EXPECT_EQ(grabber->PlayerFrameCount(), 12);
    EXPECT_EQ(grabber->VideoCodecName(), "mjpeg");
    EXPECT_GT(grabber->CurrentFrameRate(), 0.0);

    // Paused, as a scan session has it: the frame comes before the call returns. The window
    // counts frames from 1, as the player panel's slider does: frame 8 is the clip's eighth.
    grabber->PausePlayback();
    grabber->SeekToFrame(8);
    grabber->CaptureCurrentFrame();
    ASSERT_EQ(events.numbers, std::vector<int64_t>{8});
    EXPECT_TRUE(events.successes[0]);
    EXPECT_EQ(NumberShown(events.frames[0]), 7);
    grabber->SeekToFrame(12); // the last
    grabber->CaptureCurrentFrame();
    ASSERT_EQ(events.successes.size(), 2u);
    EXPECT_TRUE(events.successes[1]);
    EXPECT_EQ(NumberShown(events.frames[1]), 11);

    // Beyond either end: a failed capture, said as such.
    for (int64_t frame : {0, 13}) {
        // Frame 0 lies before the first frame (numbered 1) and frame 13 lies past the last of 12.
        // Each capture still raises an event, and that event's success flag is false.
        grabber->SeekToFrame(frame);
        grabber->CaptureCurrentFrame();
        EXPECT_FALSE(events.successes.back()) << frame;
    }
    // Unlike the frame captures above, which arrive before the call returns, PlayerOpened arrives
    // only through the event loop. It is therefore checked after pumping.
    EXPECT_TRUE(PumpUntil([this] { return Has(events.order, "PlayerOpened"); }));
}

TEST_F(GrabberFilesTest, PlayingDeliversTheClipInOrderToItsEnd)
{
    videotest::WriteNumberedClip(Path("turn.avi"), 6, kWidth, kHeight);
    grabber->SetPlayerFileName(Path("turn.avi"));
    // Delivery is turned on before opening so that frames are sent from the start of playback.
    grabber->SetFrameDelivery(true);
    grabber->OpenPlayer();
    ASSERT_TRUE(PumpUntil([this] { return Has(events.order, "PlayerEndOfStream"); }));
    ASSERT_FALSE(events.numbers.empty());
    // Only the order of the numbers is checked, not that none were skipped. Each picture must show
    // the number it was reported with, and these numbers start at 0, while the progress values
    // below count 1 to 6.
    EXPECT_TRUE(std::is_sorted(events.numbers.begin(), events.numbers.end()));
    for (std::size_t i = 0; i < events.frames.size(); ++i)
        EXPECT_EQ(NumberShown(events.frames[i]), events.numbers[i]);
    // Progress counts from 1 to the last frame.
    ASSERT_FALSE(events.progress.empty());
    EXPECT_EQ(events.progress.front(), 1);
    EXPECT_EQ(events.progress.back(), 6);
}

TEST_F(GrabberFilesTest, AClipThatCannotPlaySaysSoBeforeOpenReturns)
{
    // A zero-byte clip that exists, so that a file which is present but unreadable is held to the
    // same rule as a missing one.
    std::ofstream(Path("empty.avi")).flush();
    for (const std::string& name : {std::string("missing.avi"), std::string("empty.avi")}) {
        // The logs are cleared on each pass so that exactly one error line is counted per open.
        events.logs.clear();
        grabber->SetPlayerFileName(Path(name));
        grabber->OpenPlayer();
        ASSERT_EQ(events.logs.size(), 1u) << name;
        // rfind with position 0 returns 0 only when the line starts with "ERROR ".
        EXPECT_EQ(events.logs[0].rfind("ERROR ", 0), 0u);
        // A failed open leaves the width at 0, so no size is reported for a clip that is not open.
        EXPECT_EQ(grabber->CurrentVideoWidth(), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Recording

TEST_F(GrabberFilesTest, ARecordingHoldsThenRecordsTheCamerasFramesIntoAPlayableClip)
{
    // The preview must be running for the camera's frames to reach the recording.
    grabber->StartPreview();
    grabber->SetRecordingFileName(Path("take.avi"));
    // With hold on, the recording gets ready and then waits for ContinueRecording;
    // RecordingReadyToStart marks that point.
    grabber->SetHoldRecording(true);
    grabber->StartRecording();
    ASSERT_TRUE(PumpUntil([this] { return Has(events.order, "RecordingReadyToStart"); }));
    Film(0, 3); // held: not recorded
    // Frames 3 to 7 follow. The file must hold only these five frames, and its first frame must
    // show 3.
    grabber->ContinueRecording();
    Film(3, 5);
    grabber->EndRecording();
    ASSERT_TRUE(PumpUntil([this] { return Has(events.order, "RecordingCompleted"); }));
    EXPECT_TRUE(Has(events.order, "RecordingStarted"));
    EXPECT_FALSE(events.progress.empty());
    EXPECT_TRUE(events.logs.empty());

    // The header's frame count of 5 confirms that frames 0 to 2, filmed while held, were left out.
    const common::Result<platform::AviInfo> info = platform::ReadAviInfo(Path("take.avi"));
    ASSERT_TRUE(info.status.ok) << info.status.message;
    EXPECT_EQ(info.value.frameCount, 5);
    EXPECT_EQ(info.value.width, kWidth);
    platform::VideoPlayer player;
    ASSERT_TRUE(player.Open(Path("take.avi")).ok);
    // The platform player counts from 0, unlike the grabber's SeekToFrame. Index 0 is therefore
    // the first recorded frame, drawn as 3.
    const common::Result<platform::VideoFrame> first = player.GrabFrame(0);
    ASSERT_TRUE(first.status.ok);
    EXPECT_EQ(videotest::ReadFrameNumber(first.value), 3);
}

TEST_F(GrabberFilesTest, AHeldRecordingEndedUnstartedLeavesNoFile)
{
    // This test relies on a recording started without SetHoldRecording being held. Ending it
    // before ContinueRecording must still report RecordingCompleted and must not write the file.
    grabber->StartPreview();
    grabber->SetRecordingFileName(Path("declined.avi"));
    grabber->StartRecording();
    grabber->EndRecording();
    ASSERT_TRUE(PumpUntil([this] { return Has(events.order, "RecordingCompleted"); }));
    EXPECT_FALSE(std::filesystem::exists(Path("declined.avi")));
}

TEST_F(GrabberFilesTest, WithTheCaptureFileTheCopyIsToldAfterTheRecordingsEnd)
{
    // The size is given in MiB: 8 becomes 8u << 20 = 8388608 bytes, checked below. The "video"
    // folder does not exist beforehand, so creating the file also creates that folder.
    grabber->SetPreallocCapFile(Path("video/raf"), false, 8);
    grabber->CreatePreallocatedFile();
    ASSERT_TRUE(PumpUntil([this] { return Has(events.order, "CreatePreallocFileCompleted ok"); }));
    EXPECT_EQ(events.order.front(), "CreatePreallocFileStarted");
    EXPECT_TRUE(Has(events.order, "CreatePreallocFileProgress 100"));
    EXPECT_EQ(std::filesystem::file_size(Path("video/raf")), 8u << 20);

    // The order is cleared so that the find() calls below see only the events of the recording
    // run.
    events.order.clear();
    grabber->StartPreview();
    // This time the second argument is true, and the run ends with the CopyPreallocData events.
    grabber->SetPreallocCapFile(Path("video/raf"), true, 8);
    grabber->SetRecordingFileName(Path("take.avi"));
    grabber->SetHoldRecording(false);
    grabber->StartRecording();
    Film(0, 4);
    grabber->EndRecording();
    ASSERT_TRUE(PumpUntil([this] { return Has(events.order, "CopyPreallocDataCompleted"); }));
    const auto completed =
        std::find(events.order.begin(), events.order.end(), "RecordingCompleted");
    const auto copyStarted =
        std::find(events.order.begin(), events.order.end(), "CopyPreallocDataStarted");
    // Iterators into the same vector compare by position. If RecordingCompleted were missing, find
    // would return end() and this check would fail.
    EXPECT_LT(completed, copyStarted);
    const common::Result<platform::AviInfo> info = platform::ReadAviInfo(Path("take.avi"));
    ASSERT_TRUE(info.status.ok) << info.status.message;
    EXPECT_EQ(info.value.frameCount, 4);
}

// ---------------------------------------------------------------------------------------------
// Re-encoding

TEST_F(GrabberFilesTest, ReencodingWritesTheWmvAndReportsItsEnd)
{
    // An eight-frame source whose frames are drawn 0 to 7.
    videotest::WriteNumberedClip(Path("turn.take2.avi"), 8, kWidth, kHeight);
    ReencodingRequest request;
    request.sourceClip = Path("turn.take2.avi");
    request.newClip = Path("turn.take2.wmv");
    // Frames 2 to 5 as the window counts them: the clip's second to fifth.
    request.startFrame = 2;
    // The range 2 to 5 is inclusive, giving 4 frames. The first of them is drawn as 1, since the
    // window's frame 2 is the clip's index 1.
    request.stopFrame = 5;
    grabber->StartReencoding(request);
    ASSERT_TRUE(PumpUntil([this] { return Has(events.order, "ReencodingCompleted ok"); }));
    EXPECT_TRUE(Has(events.order, "ReencodingStarted"));
    // The last percentage reported is the whole job.
    EXPECT_EQ(events.reencodingPercents.back(), 100);

    platform::VideoPlayer player;
    ASSERT_TRUE(player.Open(Path("turn.take2.wmv")).ok);
    // The "wmv2" codec shows that the frames were encoded again rather than copied from the mjpeg
    // source.
    EXPECT_EQ(player.Info().codecName, "wmv2");
    EXPECT_EQ(player.Info().frameCount, 4);
    const common::Result<platform::VideoFrame> first = player.GrabFrame(0);
    ASSERT_TRUE(first.status.ok);
    EXPECT_EQ(videotest::ReadFrameNumber(first.value), 1);
}

TEST_F(GrabberFilesTest, ARefusedReencodingEndsAsFailedAfterTheCall)
{
    videotest::WriteNumberedClip(Path("clip.avi"), 4, kWidth, kHeight);
    ReencodingRequest request;
    request.sourceClip = Path("clip.avi");
    request.newClip = Path("clip.avi"); // onto itself
    grabber->StartReencoding(request);
    EXPECT_TRUE(events.order.empty()); // nothing before the window marks the run
    // The refusal arrives later, through the event loop, as "ReencodingCompleted failed" together
    // with a single ERROR log line.
    ASSERT_TRUE(PumpUntil([this] { return Has(events.order, "ReencodingCompleted failed"); }));
    ASSERT_EQ(events.logs.size(), 1u);
    EXPECT_EQ(events.logs[0].rfind("ERROR ", 0), 0u);
}

} // namespace
