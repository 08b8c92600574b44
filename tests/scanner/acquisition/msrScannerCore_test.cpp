// The scanner's core without a window: its video over two fake camera components, its session
// over the simulated board. A camera frame travels from the component's event to the frame store
// inside the core, as it does under the main window.
#include "scanner/acquisition/msrScannerCore.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "platform/ioboard/SimulatedIoBoard.h"
#include "scanner/acquisition/shell/msrFrameStore.h"
#include "tests/scanner/acquisition/rig/RigFakes.h"
#include "tests/scanner/acquisition/video/VideoFakes.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace common;
using namespace scanner;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

FrameBitmap Filled(uint8_t value)
{
    FrameBitmap frame = MakeFrame(kWidth, kHeight);
    std::fill(frame.pixels.begin(), frame.pixels.end(), value);
    return frame;
}

// The session's screen and rig: a free-running Geometry scan in memory on the simulated board
// (SetUp), every question answered Yes.
class CoreSide : public SessionScreen {
public:
    CoreSide() { board.FindDevices(); }

    // The settings the windows would hold, and the rig, in `core`.
    void SetUp(ScannerCore& core)
    {
        ProcessSettings& process = core.Settings().process;
        process.PcControl = false;
        process.UseParallelPort = false;
        process.BufferOnDisc = false;
        process.MemorySizeMB = 64;
        process.ScanResolution = 200;
        process.StackFilter = -1;
        process.FrameFormat = kUncompressedFrames;
        process.ScanKind = kGeometryScan;
        core.AttachRig({&board, nullptr, &clock, &display, &messages});
    }

    MessageSink& Messages() override { return messages; }
    void Sleep(int) override {}

    RecordingMessageSink messages;
    FakeRigClock clock;
    RecordingRigDisplay display;
    platform::SimulatedIoBoard board;
};

class ScannerCoreTest : public ::testing::Test {
protected:
    ScannerCoreTest()
    {
        camera1.width = kWidth;
        camera1.height = kHeight;
        core.State().folders.DataRoot = dir.Path().string() + "/";
        side.SetUp(core);
        core.Attach(side, nullptr, nullptr);
        core.AttachVideo(camera1, camera2, screen, videoMessages);
    }

    // Camera 1's component delivers `frame`, as its capture thread's event would.
    void Deliver(const FrameBitmap& frame)
    {
        ASSERT_NE(camera1.events, nullptr);
        camera1.events->FrameCaptureCompleted(frame, true, 0);
    }

    TempDir dir;
    FakeComponent camera1{"USB Camera"};
    FakeComponent camera2{"Second Camera"};
    CoreSide side;
    VideoScreen screen; // shows nothing
    RecordingMessageSink videoMessages;
    ScannerCore core;
};

TEST_F(ScannerCoreTest, CameraFramesReachTheFrameStoreThroughTheCoreAlone)
{
    ScannerState& state = core.State();
    ASSERT_NE(core.Video(), nullptr);
    core.Video()->Live().StartLiveVideo();
    ASSERT_TRUE(state.video.LiveVideoOn);
    Deliver(Filled(200)); // Initialize sizes the buffer from the current frame
    EXPECT_EQ(core.Frames().GrabbedFrame.pixels, Filled(200).pixels);

    side.messages.answers.assign(4, MessageAnswer::Yes);
    core.Session().InitializeSession();
    ASSERT_TRUE(state.session.SessionInitialized)
        << ::testing::PrintToString(side.messages.Texts());
    core.Session().StartSession();
    ASSERT_TRUE(state.session.Capturing);
    for (uint8_t value : {10, 20, 30, 40, 50})
        Deliver(Filled(value));
    core.Session().StopSession();

    ASSERT_TRUE(state.session.SessionStopped) << ::testing::PrintToString(side.messages.Texts());
    EXPECT_EQ(state.session.FrameCounter, 5);
    for (int number = 0; number < 5; ++number) {
        const Result<FrameBitmap> stored =
            LoadFrameFile(StoredFramePath(state.folders.DataRoot, number));
        ASSERT_TRUE(stored.status.ok) << stored.status.message;
        EXPECT_EQ(stored.value.pixels, Filled(static_cast<uint8_t>(10 * (number + 1))).pixels)
            << "frame " << number;
    }
    // A free-running session turns nothing.
    const auto& commands = side.board.Commands();
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                            [](const platform::BoardReport& c) { return c[0] == 0x0B; }),
              0);
}

TEST_F(ScannerCoreTest, DetachedVideoLeavesNoComponentReportingToIt)
{
    ASSERT_NE(camera1.events, nullptr);
    ASSERT_NE(camera2.events, nullptr);
    core.DetachVideo();
    // A late frame from the capture thread would otherwise reach a video that is gone.
    EXPECT_EQ(camera1.events, nullptr);
    EXPECT_EQ(camera2.events, nullptr);
    EXPECT_EQ(core.Video(), nullptr);
}

} // namespace
