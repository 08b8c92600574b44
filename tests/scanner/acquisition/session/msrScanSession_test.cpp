#include "scanner/acquisition/session/msrScanSession.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/system/ExclusiveLock.h"
#include "scanner/acquisition/compute/msrRawScanFile.h"
#include "scanner/acquisition/shell/msrFrameStore.h"
#include "tests/scanner/acquisition/session/SessionFakes.h"
#include "tests/support/CaseNames.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TempDir.h"

using namespace common;

using namespace scanner;

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

FrameBitmap Filled(uint8_t value, int32_t width = kWidth, int32_t height = kHeight)
{
    FrameBitmap frame = MakeFrame(width, height);
    std::fill(frame.pixels.begin(), frame.pixels.end(), value);
    return frame;
}

void Touch(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

bool Contains(const std::vector<std::string>& texts, const std::string& part)
{
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

class ScanSessionTest : public ::testing::Test {
protected:
    ScanSessionTest()
        : session({state.session, state.results, state.CompileWindow, state.AoiWindow, state.video,
                   state.view, state.folders, host.frames},
                  store, host.Settings(), host, host, &host)
    {
        state.folders.DataRoot = dir.Path().string() + "/";
        state.video.LiveVideoOn = true;
        session.SetThreads(2);
        CompileSettingsControls& c = state.CompileWindow.controls;
        c.IsolationSlider.Position = 10;
        c.CenterSlider.Position = kWidth / 2;
        c.AngleSlider.Position = 30;
        c.OrientationIndex = 0;
    }

    // Initializes with Yes to every question; the session must be Initialized.
    void Initialize()
    {
        host.messages.answers.assign(4, MessageAnswer::Yes);
        session.InitializeSession();
        ASSERT_TRUE(state.session.SessionInitialized)
            << ::testing::PrintToString(host.messages.Texts());
    }

    // Hard Disc, PC Control: Initialize, Start, `frames` frames through the stepped handler,
    // Stop.
    void CaptureOnDisc(int frames)
    {
        host.process.BufferOnDisc = true;
        Initialize();
        session.StartSession();
        for (int i = 0; i < frames; ++i) {
            FrameBitmap frame = Filled(static_cast<uint8_t>(i));
            session.CaptureFrame(frame);
        }
        session.StopSession();
        ASSERT_TRUE(state.session.SessionStopped);
    }

    void SetMarkers(int32_t start, int32_t stop)
    {
        CompileSettings& v = state.CompileWindow.values;
        v.StartMarker = start;
        v.StopMarker = stop;
        v.StartMarkerSet = true;
        v.StopMarkerSet = true;
    }

    std::filesystem::path Slm() const { return dir / "data/slm"; }

    TempDir dir;
    ScannerState state;
    ScannerStore store;
    FakeSessionHost host;
    ScanSession session;
};

// ---------------------------------------------------------------------------------------------
// Initialize

TEST_F(ScanSessionTest, InitializeWithoutVideoIsRefused)
{
    state.video.LiveVideoOn = false;
    session.InitializeSession();
    EXPECT_EQ(host.messages.Texts(),
              std::vector<std::string>{"Scan Session Initialization Failed. No Video Available"});
    EXPECT_TRUE(host.Showed(2, " Initialization Failed. No Video"));
    EXPECT_FALSE(state.session.SessionInitialized);
}

TEST_F(ScanSessionTest, InitializeWhileStartedIsRefusedAndKeepsTheFrames)
{
    host.process.BufferOnDisc = true;
    Initialize();
    session.StartSession();
    for (uint8_t i = 0; i < 3; ++i) {
        FrameBitmap frame = Filled(i);
        session.CaptureFrame(frame);
    }
    ASSERT_EQ(CountStoredFrames(state.folders.DataRoot), 3);

    session.InitializeSession();
    EXPECT_TRUE(host.Showed(2, " Initialization Refused. Scan Session Running"));
    EXPECT_EQ(CountStoredFrames(state.folders.DataRoot), 3);
    EXPECT_TRUE(state.session.Capturing);
    EXPECT_TRUE(state.session.SessionStarted);
}

TEST_F(ScanSessionTest, FailedChecksLeaveTheLastFrameStore)
{
    Touch(StoredFramePath(state.folders.DataRoot, 0));
    Touch(StoredFramePath(state.folders.DataRoot, 1));
    host.process.ScanResolution = 2000;
    host.rig.DriveRatio = 0.1; // 0.02 pulses a frame
    session.InitializeSession();
    EXPECT_TRUE(Contains(host.messages.Texts(), "Motor Configuration Settings"));
    EXPECT_FALSE(state.session.SessionInitialized);
    EXPECT_EQ(CountStoredFrames(state.folders.DataRoot), 2);
}

// A frame store belongs to one session at a time: while another holds it (another scanner on
// this data root), Initialize refuses and deletes nothing; a session holds it from Initialize
// to its Cancel, and a failed Initialize takes no hold with it.
TEST_F(ScanSessionTest, AFrameStoreHeldByAnotherSessionIsLeftAlone)
{
    Touch(StoredFramePath(state.folders.DataRoot, 0));
    Touch(StoredFramePath(state.folders.DataRoot, 1));
    const std::filesystem::path lockFile = FrameStoreLockPath(state.folders.DataRoot);
    auto other = std::make_unique<platform::ExclusiveLock>();
    ASSERT_TRUE(other->TryAcquire(lockFile).value);
    host.process.BufferOnDisc = true;
    session.InitializeSession();
    EXPECT_EQ(host.messages.Texts(),
              std::vector<std::string>{
                  "Initialization Failed. Frame Store in Use by a Scan Session of Another "
                  "Scanner. Cancel That Session or Close That Scanner First"});
    EXPECT_TRUE(host.Showed(2, " Initialization Failed. Frame Store in Use"));
    EXPECT_FALSE(state.session.SessionInitialized);
    EXPECT_EQ(CountStoredFrames(state.folders.DataRoot), 2);
    other.reset();

    // A failed check lets the hold go again.
    host.process.BufferOnDisc = false;
    host.process.ScanResolution = 2000;
    host.rig.DriveRatio = 0.1;
    session.InitializeSession();
    ASSERT_FALSE(state.session.SessionInitialized);
    platform::ExclusiveLock probe;
    EXPECT_TRUE(probe.TryAcquire(lockFile).value) << "a failed Initialize kept the store";
    probe.Release();

    host.process.BufferOnDisc = true;
    host.messages.entries.clear();
    Initialize();
    EXPECT_EQ(CountStoredFrames(state.folders.DataRoot), 0);
    EXPECT_FALSE(probe.TryAcquire(lockFile).value) << "an initialized session holds the store";
    session.CancelSession();
    EXPECT_TRUE(probe.TryAcquire(lockFile).value) << "Cancel let the store go";
}

TEST_F(ScanSessionTest, CapacityFromTheMeasuredFrameRefusesTooManySteps)
{
    host.grabbed = MakeFrame(640, 480); // a 900 KB bitmap file
    host.process.ScanResolution = 400;
    session.InitializeSession();
    EXPECT_EQ(state.session.FrameCapacity, 262);
    EXPECT_TRUE(host.Showed(2, " Initialization Failed."));
    EXPECT_EQ(host.messages.Texts(),
              std::vector<std::string>{"Initialization Failed. Insufficiant Memory Allocated. "
                                       "Current Setting Allows for Only 262 Frames. "});
    EXPECT_FALSE(state.session.SessionInitialized);
}

TEST_F(ScanSessionTest, UnusableProcessSettingsAreRefused)
{
    host.process.FrameFormat = 0; // a damaged settings file
    session.InitializeSession();
    EXPECT_EQ(host.messages.Texts(), std::vector<std::string>{"Initialization Failed"});
    EXPECT_TRUE(host.Showed(2, " The frame format 0 of the Process Settings is not 1, 2 or 3."));
    EXPECT_FALSE(state.session.SessionInitialized);
}

// A failure nobody foresaw on the way (here thrown while the memory buffer is being built): the
// box stays "Initialization Failed", status panel 2 says what failed, and nothing of the half
// built session is kept.
TEST_F(ScanSessionTest, AnUnforeseenFailureSaysWhatFailedInTheStatusBar)
{
    host.process.MemorySizeMB = 2; // 204 frames; the events are let through at each quarter
    host.onPump = [] { throw std::runtime_error("The frame source went away."); };
    session.InitializeSession();
    EXPECT_EQ(host.messages.Texts(), std::vector<std::string>{"Initialization Failed"});
    EXPECT_TRUE(host.Showed(2, " The frame source went away."));
    EXPECT_FALSE(state.session.SessionInitialized);
    EXPECT_FALSE(session.Buffers().Allocated(kUncompressedFrames));
    platform::ExclusiveLock probe;
    EXPECT_TRUE(probe.TryAcquire(FrameStoreLockPath(state.folders.DataRoot)).value)
        << "a failed Initialize kept the store";
}

// ---------------------------------------------------------------------------------------------
// Capture

// A 64 x 48 frame is a 9 KB bitmap; 1 MB keeps RoundHalfUp(921.6) div 9 = 102 of them.
TEST_F(ScanSessionTest, AFullBufferStopsTheSessionAndKeepsEveryFrame)
{
    host.process.PcControl = false;
    host.process.MemorySizeMB = 1;
    Initialize();
    ASSERT_EQ(state.session.FrameCapacity, 102);
    session.StartSession();
    for (int i = 0; i < 102; ++i) {
        FrameBitmap frame = Filled(static_cast<uint8_t>(i));
        session.CaptureFrame(frame);
    }
    EXPECT_TRUE(Contains(host.messages.Texts(), kFrameLimitText));
    EXPECT_TRUE(state.session.SessionStopped);
    EXPECT_FALSE(state.session.Capturing);
    EXPECT_EQ(host.capturingChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(state.session.FrameCounter, 102);
    EXPECT_EQ(CountStoredFrames(state.folders.DataRoot), 102);
    EXPECT_EQ(state.CompileWindow.controls.GotoFrameSlider.Max, 101);
    // The last frame came through whole (JPEG keeps a flat frame's value).
    Result<FrameBitmap> last = LoadFrameFile(StoredFramePath(state.folders.DataRoot, 101));
    ASSERT_TRUE(last.status.ok);
    EXPECT_NEAR(last.value.pixels[0], 101, 1);
}

TEST_F(ScanSessionTest, StackFilterStoresTheWeightedMeanOfEachPosition)
{
    host.process.StackFilter = 3;
    host.process.MemorySizeMB = 2; // 204 frames
    Initialize();
    session.StartSession();
    for (const uint8_t value : {10, 20, 30, 40}) {
        FrameBitmap frame = Filled(value);
        session.CaptureFrame(frame);
    }
    // Weights 2:1:1 over 10, 20, 30, rounded at each step: 10, 13, 17; the fourth is dropped.
    EXPECT_EQ(state.session.FrameCounter, 1);
    EXPECT_EQ(std::abs(host.board.NetPulses()), 2); // 400 pulses a turn, 200 frames
    EXPECT_EQ(session.Buffers().BitmapBuffer[0].pixels[0], 17);
}

TEST_F(ScanSessionTest, FramesGoWhereInitializePreparedThem)
{
    host.process.MemorySizeMB = 2;
    Initialize();
    session.StartSession();
    // Changed in the Process Settings window while the session runs.
    host.process.FrameFormat = kCompressedFrames;
    host.process.BufferOnDisc = true;
    FrameBitmap frame = Filled(9);
    session.CaptureFrame(frame);
    EXPECT_EQ(state.session.FrameCounter, 1);
    EXPECT_EQ(session.Buffers().BitmapBuffer[0].pixels[0], 9);
    session.StopSession();
    EXPECT_EQ(CountStoredFrames(state.folders.DataRoot), 1);
}

TEST_F(ScanSessionTest, FramesOfTheMovingTurntableAreNotStored)
{
    host.settleMs = 40;
    host.process.BufferOnDisc = true;
    Initialize();
    session.StartSession();
    // A frame arriving while the handler pumps, steps or settles re-enters the handler.
    int offered = 0;
    auto deliver = [&] {
        if (offered >= 3)
            return;
        ++offered;
        FrameBitmap moving = Filled(200);
        session.CaptureFrame(moving);
    };
    host.onSleep = deliver;
    host.onPump = deliver;
    host.deliveries.clear();
    FrameBitmap frame = Filled(7);
    session.CaptureFrame(frame);

    EXPECT_GT(offered, 0);
    EXPECT_EQ(state.session.FrameCounter, 1);
    EXPECT_EQ(std::abs(host.board.NetPulses()), 2); // 400 pulses a turn, 200 frames
    // Delivery is off from before the step until the settle time has passed.
    ASSERT_FALSE(host.deliveries.empty());
    EXPECT_FALSE(host.deliveries.front());
    EXPECT_TRUE(host.deliveries.back());
    EXPECT_EQ(host.sleeps.back(), 40);
    EXPECT_FALSE(std::filesystem::exists(StoredFramePath(state.folders.DataRoot, 1)));
}

TEST_F(ScanSessionTest, AMotorFailureCancelsWithLaserAndLampOff)
{
    host.process.BufferOnDisc = true;
    Initialize();
    session.StartSession();
    ASSERT_TRUE(host.board.LaserOn());
    host.rig.DriveRatio = 1000; // 2000 pulses a frame: beyond the driver
    FrameBitmap frame = Filled(1);
    session.CaptureFrame(frame);
    EXPECT_TRUE(Contains(host.messages.Texts(), kMotorFailureText));
    EXPECT_FALSE(state.session.SessionStarted);
    EXPECT_FALSE(state.session.Capturing);
    EXPECT_EQ(host.capturingChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(host.rig.LaserOn, 0);
    EXPECT_FALSE(host.board.LaserOn());
    EXPECT_FALSE(host.board.LampOn());
    EXPECT_TRUE(host.delivery); // the live picture goes on
}

TEST_F(ScanSessionTest, CancelSwitchesLaserAndLampOff)
{
    host.process.BufferOnDisc = true;
    host.process.ScanKind = kTextureScan;
    Initialize();
    session.StartSession();
    ASSERT_TRUE(host.board.LampOn());
    session.CancelSession();
    EXPECT_FALSE(host.board.LampOn());
    EXPECT_FALSE(host.board.LaserOn());
    EXPECT_TRUE(host.Showed(1, " Scan Session Canceled"));
}

// Only the outputs the board took are reported to the switches that show them.
TEST_F(ScanSessionTest, StartAndStopReportTheOutputsTheBoardTook)
{
    host.process.BufferOnDisc = true;
    host.process.ScanKind = kTextureScan;
    Initialize(); // detects the board
    host.display.outputs.clear();
    session.StartSession();
    session.StopSession();
    EXPECT_EQ(host.display.outputs,
              (std::vector<std::string>{"lamp on", "laser off", "lamp off", "laser off"}));
}

TEST_F(ScanSessionTest, OutputsABoardDidNotTakeAreNotReported)
{
    // Without PC Control Initialize detects no board: Start and Stop send nothing.
    host.process.PcControl = false;
    host.process.BufferOnDisc = true;
    host.rig.LaserOn = 1;
    Initialize();
    session.StartSession();
    ASSERT_TRUE(state.session.SessionStarted);
    session.StopSession();
    EXPECT_TRUE(host.board.Commands().empty());
    EXPECT_TRUE(host.display.outputs.empty());
}

TEST_F(ScanSessionTest, ARefusedStartLeavesTheOutputs)
{
    ASSERT_TRUE(DetectUsbDevice(host.rig, host.RigAccess()));
    host.rig.LampOn = 1;
    ASSERT_TRUE(SetLampOutput(host.rig, host.board).ok);
    host.board.ClearCommands();
    session.StartSession();
    EXPECT_TRUE(host.Showed(2, " Scan Session Not Initialized"));
    EXPECT_TRUE(host.board.Commands().empty());
    EXPECT_TRUE(host.board.LampOn());
    EXPECT_EQ(host.rig.LampOn, 1);
}

TEST_F(ScanSessionTest, StartDropsTheFramesTakenBeforeTheOutputsChanged)
{
    host.process.BufferOnDisc = true;
    Initialize();
    bool deliveredDuringSwitch = true;
    host.onSleep = [&] { deliveredDuringSwitch = host.delivery; };
    host.deliveries.clear();
    session.StartSession();
    EXPECT_EQ(host.sleeps.back(), 200);
    EXPECT_FALSE(deliveredDuringSwitch);
    EXPECT_TRUE(host.board.LaserOn());
    EXPECT_EQ(host.deliveries, (std::vector<bool>{false, true}));
    EXPECT_TRUE(state.session.Capturing);
}

// ---------------------------------------------------------------------------------------------
// Commands given while the rig waits: the window's events run during the waits of Start and of
// the turntable's steps, so Stop, Cancel, Start and the closing can come in the middle of them.

class RigWaitTest : public ScanSessionTest {
protected:
    // Hard Disc, PC Control, 2 pulses a frame: Initialize, Start, then one frame whose stepping
    // runs `command` in the wait after its first step command.
    void CommandWhileTheTurntableSteps(const std::function<void()>& command)
    {
        host.process.BufferOnDisc = true;
        host.settleMs = 40;
        host.rig.UsbStepDelay = 204;
        Initialize();
        session.StartSession();
        ASSERT_TRUE(state.session.Capturing);
        host.board.ClearCommands();
        host.sleeps.clear();
        host.clock.during = [this, command] {
            if (host.clock.sleeps.size() == 1) {
                command();
                startedAfterCommand = state.session.SessionStarted;
            }
        };
        FrameBitmap frame = Filled(9);
        session.CaptureFrame(frame);
        host.clock.during = nullptr;
    }

    // Initialize, then Start running `command` while it waits for the outputs to switch.
    void CommandWhileStartWaits(const std::function<void()>& command)
    {
        host.process.BufferOnDisc = true;
        Initialize();
        host.board.ClearCommands();
        host.onSleep = [command, first = true]() mutable {
            if (std::exchange(first, false))
                command();
        };
        session.StartSession();
    }

    int StepCommands() const
    {
        const auto& c = host.board.Commands();
        return static_cast<int>(std::count_if(
            c.begin(), c.end(), [](const platform::BoardReport& r) { return r[0] == 0x0B; }));
    }

    // A motor step went out after the laser command that switched it off: the step command,
    // which carries the laser's line, switched it on again.
    bool StepAfterLaserOff() const
    {
        bool laserOff = false;
        for (const platform::BoardReport& c : host.board.Commands()) {
            laserOff = laserOff || (c[0] == 0x01 && c[1] == 0x00);
            if (laserOff && c[0] == 0x0B)
                return true;
        }
        return false;
    }

    bool startedAfterCommand = false;
};

struct HeldCase {
    const char* name;
    bool stop;
    bool cancel;        // after the Stop, when both
    bool start = false; // after those: refused, as the session is not initialized
};

class HeldCommandTest : public RigWaitTest, public ::testing::WithParamInterface<HeldCase> {};

// The command waits for the frame in hand: the pulse under way ends, no further pulse starts,
// the settle time is left out, and then the command runs as it would between two frames.
TEST_P(HeldCommandTest, ACommandWhileTheTurntableStepsRunsOnceTheFrameIsDone)
{
    const HeldCase c = GetParam();
    CommandWhileTheTurntableSteps([&] {
        if (c.stop)
            session.StopSession();
        if (c.cancel)
            session.CancelSession();
        if (c.start)
            session.StartSession();
    });
    EXPECT_TRUE(startedAfterCommand) << "nothing runs in the middle of the step";
    EXPECT_EQ(StepCommands(), 1);
    EXPECT_TRUE(host.sleeps.empty()) << "no settle time";
    EXPECT_FALSE(state.session.Capturing);
    EXPECT_FALSE(host.board.LaserOn());
    EXPECT_FALSE(StepAfterLaserOff());
    EXPECT_EQ(CountStoredFrames(state.folders.DataRoot), 1);
    EXPECT_EQ(state.session.SessionStopped, !c.cancel);
    EXPECT_EQ(state.session.Reviewing, !c.cancel);
    EXPECT_EQ(host.Showed(1, " Scan Session Canceled"), c.cancel);
    EXPECT_EQ(host.Showed(1, " Scan Session Stopped"), !c.cancel) << "Cancel outweighs Stop";
    EXPECT_FALSE(host.Showed(2, " Nothing To Cancel"));
    EXPECT_FALSE(host.Showed(2, " Scan Session Not Started"));
    EXPECT_EQ(host.Showed(2, " Scan Session Not Initialized"), c.start);
}

INSTANTIATE_TEST_SUITE_P(Table, HeldCommandTest,
                         ::testing::Values(HeldCase{"Stop", true, false},
                                           HeldCase{"Cancel", false, true},
                                           HeldCase{"StopThenCancel", true, true},
                                           HeldCase{"StopThenStart", true, false, true}),
                         CaseNameFrom<&HeldCase::name>());

// The closing cannot wait for the frame: the session ends at once, and the stepping under way
// sends no further pulse after the laser went off.
TEST_F(RigWaitTest, ClosingWhileTheTurntableStepsSendsNoFurtherPulse)
{
    CommandWhileTheTurntableSteps([this] { session.EndSessionForClose(); });
    EXPECT_FALSE(startedAfterCommand);
    EXPECT_EQ(StepCommands(), 1);
    EXPECT_TRUE(host.sleeps.empty());
    EXPECT_FALSE(host.board.LaserOn());
    EXPECT_FALSE(StepAfterLaserOff());
    EXPECT_FALSE(host.delivery) << "no frame reaches the store being cleared";
}

TEST_F(RigWaitTest, CancelWhileStartSwitchesTheOutputsStartsNoCapture)
{
    CommandWhileStartWaits([this] { session.CancelSession(); });
    EXPECT_TRUE(host.capturingChanges.empty());
    EXPECT_FALSE(state.session.SessionInitialized);
    EXPECT_FALSE(state.session.SessionStarted);
    EXPECT_FALSE(host.Showed(1, " Scan Session Started"));
    EXPECT_TRUE(host.Showed(1, " Scan Session Canceled"));
    EXPECT_FALSE(host.board.LaserOn());
    EXPECT_TRUE(host.delivery) << "the live picture goes on";
}

TEST_F(RigWaitTest, ClosingWhileStartSwitchesTheOutputsStartsNoCapture)
{
    CommandWhileStartWaits([this] { session.EndSessionForClose(); });
    EXPECT_TRUE(host.capturingChanges.empty());
    EXPECT_FALSE(state.session.SessionStarted);
    EXPECT_FALSE(host.board.LaserOn());
    EXPECT_FALSE(host.delivery) << "no frame reaches the store being cleared";
}

TEST_F(RigWaitTest, StopWhileStartSwitchesTheOutputsStopsTheStartedSession)
{
    CommandWhileStartWaits([this] { session.StopSession(); });
    EXPECT_EQ(host.capturingChanges, (std::vector<bool>{true, false}));
    EXPECT_FALSE(state.session.SessionStarted);
    EXPECT_FALSE(state.session.Capturing);
    EXPECT_TRUE(host.Showed(2, " No Scan Frames Captured"));
    EXPECT_FALSE(host.Showed(2, " Scan Session Not Started"));
    EXPECT_FALSE(host.board.LaserOn());
}

TEST_F(RigWaitTest, StartAgainWhileStartSwitchesTheOutputsDoesNothing)
{
    CommandWhileStartWaits([this] { session.StartSession(); });
    EXPECT_EQ(host.sleeps, std::vector<int>{200});
    EXPECT_EQ(host.board.Commands().size(), 2u) << "the lamp and the laser, once";
    EXPECT_EQ(host.capturingChanges, std::vector<bool>{true});
    EXPECT_TRUE(state.session.Capturing);
}

TEST_F(ScanSessionTest, StopWithoutAFrameWritesNothing)
{
    host.process.BufferOnDisc = true;
    Initialize();
    session.StartSession();
    session.StopSession();
    EXPECT_TRUE(host.Showed(2, " No Scan Frames Captured"));
    EXPECT_EQ(CountStoredFrames(state.folders.DataRoot), 0);
    EXPECT_FALSE(state.session.Reviewing);
    EXPECT_EQ(host.videoClosed, 0);
    EXPECT_EQ(host.compileWindowShown, 0);
    EXPECT_EQ(host.progressShown, 0);
}

TEST_F(ScanSessionTest, PlayerFramesAreStoredFromTheFirstOneOnce)
{
    state.video.LiveVideoOn = false;
    state.video.PlayerOpen = true;
    host.process.PcControl = false;
    host.process.BufferOnDisc = true;
    host.playerSlider = 40;
    Initialize();
    session.StartSession();
    EXPECT_EQ(host.playerPaused, 1);
    EXPECT_TRUE(host.sparkTimer);
    session.FrameSparkTick();
    session.FrameSparkTick(); // the frame asked for has not arrived yet
    EXPECT_EQ(host.playerGrabs, std::vector<int64_t>{40});
    FrameBitmap frame = Filled(3);
    session.CaptureFrame(frame);
    EXPECT_TRUE(std::filesystem::exists(StoredFramePath(state.folders.DataRoot, 0)));
    session.FrameSparkTick();
    EXPECT_EQ(host.playerGrabs, (std::vector<int64_t>{40, 41}));
    session.StopSession();
    session.FrameSparkTick();
    EXPECT_FALSE(host.sparkTimer);
}

// ---------------------------------------------------------------------------------------------
// Frame store and review

TEST_F(ScanSessionTest, ClearDiscFramesDeletesEveryNumberedFrame)
{
    for (const char* name : {"0", "1", "3", "12", "notes.txt", "007"})
        Touch(dir / "frames" / name);
    FakeSessionHost progress;
    const DiscFramesCleared cleared = ClearDiscFrames(state.folders.DataRoot, progress);
    EXPECT_EQ(cleared.deleted, 4);
    for (const char* name : {"0", "1", "3", "12"})
        EXPECT_FALSE(std::filesystem::exists(dir / "frames" / name)) << name;
    EXPECT_TRUE(std::filesystem::exists(dir / "frames/notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir / "frames/007"));
    EXPECT_TRUE(progress.Showed(1, " Clearing Allocated Scan Frame 12"));
}

// A frame write the program did not live to finish leaves its temporary file beside the frame;
// the next clearing takes it away with the frames.
TEST_F(ScanSessionTest, ClearDiscFramesDeletesWritesLeftUnfinished)
{
    for (const char* name : {"4", "5.tmp-a1B2c3", "notes.tmp-a1B2c3"})
        Touch(dir / "frames" / name);
    FakeSessionHost progress;
    ClearDiscFrames(state.folders.DataRoot, progress);
    EXPECT_FALSE(std::filesystem::exists(dir / "frames/4"));
    EXPECT_FALSE(std::filesystem::exists(dir / "frames/5.tmp-a1B2c3"));
    EXPECT_TRUE(std::filesystem::exists(dir / "frames/notes.tmp-a1B2c3"));
}

TEST_F(ScanSessionTest, StopWritesTheStoreAndShowsTheFirstFrame)
{
    CaptureOnDisc(12);
    EXPECT_EQ(CountStoredFrames(state.folders.DataRoot), 12);
    EXPECT_EQ(state.CompileWindow.controls.GotoFrameSlider.Max, 11);
    EXPECT_TRUE(state.session.Reviewing);
    EXPECT_EQ(host.videoClosed, 1);
    EXPECT_EQ(host.reviewShown, 1);
    EXPECT_EQ(host.compileWindowShown, 1);
    EXPECT_TRUE(host.Showed(1, " Completed 11"));
    // Stored as JPEG files now (the capture wrote bitmaps).
    const std::string bytes = ReadFileBytes(StoredFramePath(state.folders.DataRoot, 3));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
}

TEST_F(ScanSessionTest, AMissingCapturedFileEndsTheStoreBeforeIt)
{
    host.process.BufferOnDisc = true;
    Initialize();
    session.StartSession();
    for (uint8_t i = 0; i < 10; ++i) {
        FrameBitmap frame = Filled(i);
        session.CaptureFrame(frame);
    }
    std::filesystem::remove(StoredFramePath(state.folders.DataRoot, 5));
    session.StopSession();
    EXPECT_EQ(host.messages.Texts().back(), "Frame Not Found");
    EXPECT_EQ(state.CompileWindow.controls.GotoFrameSlider.Max, 4);
    for (int n = 0; n < 5; ++n) {
        const std::string bytes = ReadFileBytes(StoredFramePath(state.folders.DataRoot, n));
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF) << n; // JPEG now
    }
    EXPECT_EQ(ReadFileBytes(StoredFramePath(state.folders.DataRoot, 6)).substr(0, 2), "BM");
}

TEST_F(ScanSessionTest, ReviewingOneFrameTwiceReadsItOnce)
{
    CaptureOnDisc(8);
    ASSERT_EQ(session.Cache().CachedReviewFrame, 0);
    std::filesystem::remove(StoredFramePath(state.folders.DataRoot, 0));
    session.ReloadReviewFrame();
    EXPECT_FALSE(host.Showed(2, " Display Failure Scan Frame 0"));
    EXPECT_EQ(host.reviewShown, 2);

    state.CompileWindow.controls.GotoFrameSlider.Position = 5;
    session.ReloadReviewFrame();
    EXPECT_EQ(session.Cache().CachedReviewFrame, 5);
    state.CompileWindow.controls.GotoFrameSlider.Position = 0;
    EXPECT_FALSE(session.LoadScanFrame());
    EXPECT_TRUE(host.Showed(2, " Display Failure Scan Frame 0"));
}

// ---------------------------------------------------------------------------------------------
// Compile

TEST_F(ScanSessionTest, MarkerRefusalsKeepTheSessionStopped)
{
    CaptureOnDisc(10);
    struct Case {
        bool startSet, stopSet;
        int32_t start, stop;
        std::string text;
    };
    const std::vector<Case> cases{
        {false, false, 0, 9, "Start/Stop Markers Not Set"},
        {false, true, 0, 9, "Start Marker Not Set"},
        {true, false, 0, 9, "Stop Marker Not Set"},
        {true, true, 9, 9, "Start Frame Or Stop Frame Not Set Correctly"},
        {true, true, 2, 7, "Insufficiant Frame Spread"},
        {true, true, 0, 2000,
         "Frame Spread Exceeds 1999 Frames. Set the Start and Stop Markers Closer Together"},
        {true, true, 0, 12, "Start Frame Or Stop Frame Not Set Correctly"},
    };
    for (const Case& c : cases) {
        host.messages.entries.clear();
        CompileSettings& v = state.CompileWindow.values;
        v.StartMarkerSet = c.startSet;
        v.StopMarkerSet = c.stopSet;
        v.StartMarker = c.start;
        v.StopMarker = c.stop;
        session.CompileSession();
        EXPECT_EQ(host.messages.Texts(), std::vector<std::string>{c.text}) << c.text;
        EXPECT_TRUE(state.session.SessionStopped) << c.text;
        EXPECT_FALSE(state.session.SessionCompiled) << c.text;
        EXPECT_EQ(host.progressShown, 1) << c.text; // only Stop's
    }
    EXPECT_FALSE(std::filesystem::exists(Slm()));
}

TEST_F(ScanSessionTest, CompileWritesTheRawScanOfTheMarkedFrames)
{
    CaptureOnDisc(20);
    SetMarkers(2, 17);
    host.messages.answers.assign(1, MessageAnswer::Yes);
    session.CompileSession();
    EXPECT_TRUE(state.session.SessionCompiled);
    EXPECT_FALSE(state.session.Compiling);
    EXPECT_TRUE(state.results.ScanResultPresent);
    EXPECT_FALSE(state.results.ScanResultSaved);
    EXPECT_EQ(host.previewBuilds, 1);
    EXPECT_EQ(store.header.FrameCount, 15);
    EXPECT_EQ(store.header.ImageWidth, kWidth);
    EXPECT_EQ(store.header.ImageHeight, kHeight);
    EXPECT_TRUE(std::filesystem::exists(Slm()));
    ASSERT_FALSE(host.sliderMoves.empty());
    // The slider follows the compile through the marked frames to its stop frame.
    EXPECT_TRUE(std::is_sorted(host.sliderMoves.begin(), host.sliderMoves.end()));
    EXPECT_GE(host.sliderMoves.front(), 2);
    EXPECT_EQ(host.sliderMoves.back(), 17);
    EXPECT_TRUE(host.Showed(1, " Scan Session Compiled"));
    EXPECT_EQ(host.progress.back(), (std::pair<std::string, int>{"Completed|Completed", 100}));
}

TEST_F(ScanSessionTest, FramesThatCannotBeLoadedFailTheCompile)
{
    CaptureOnDisc(20);
    std::filesystem::remove(StoredFramePath(state.folders.DataRoot, 5));
    std::filesystem::remove(StoredFramePath(state.folders.DataRoot, 6));
    SetMarkers(0, 19);
    session.CompileSession();
    EXPECT_TRUE(Contains(host.messages.Texts(), "2 of 20 Scan Frames Could Not be Compiled"));
    EXPECT_FALSE(state.session.SessionCompiled);
    EXPECT_FALSE(state.session.Compiling);
    EXPECT_TRUE(state.session.SessionStopped);
    EXPECT_TRUE(state.session.Reviewing);
    EXPECT_FALSE(std::filesystem::exists(Slm()));
}

TEST_F(ScanSessionTest, AWriterFailureIsNoCompiledSession)
{
    CaptureOnDisc(10);
    std::filesystem::create_directories(Slm()); // the file cannot replace a folder
    SetMarkers(0, 9);
    session.CompileSession();
    EXPECT_TRUE(Contains(host.messages.Texts(), kRsdWriteFailedText));
    EXPECT_TRUE(host.Showed(2, " Scan Result Root File Buffering Failed"));
    EXPECT_FALSE(state.session.SessionCompiled);
    EXPECT_FALSE(state.results.ScanResultPresent);
    EXPECT_TRUE(state.session.SessionStopped);
}

TEST_F(ScanSessionTest, EveryCompileStartsOnAnEmptyGrid)
{
    CaptureOnDisc(10); // dark frames: no laser line anywhere
    AllocPointGrid(store, kWidth);
    for (int32_t f = 0; f < 20; ++f) {
        for (int32_t r = 0; r < kWidth; ++r)
            store.grid.At(f, r).X = 25.0; // an earlier compile or preview build
    }
    SetMarkers(0, 9);
    session.CompileSession();
    ASSERT_TRUE(state.session.SessionCompiled);
    EXPECT_EQ(store.header.PointCount, 0);
    for (int32_t f = 0; f < 20; ++f) {
        for (int32_t r = 0; r < kWidth; ++r) {
            const double x = store.grid.At(f, r).X; // packed: read it out first
            ASSERT_EQ(x, geometry::kNothingValue) << f << " " << r;
        }
    }
}

TEST_F(ScanSessionTest, CancelDuringTheCompileEndsItWithoutResult)
{
    CaptureOnDisc(20);
    SetMarkers(0, 19);
    host.onPump = [&] {
        if (state.session.Compiling)
            session.CancelSession();
    };
    session.CompileSession();
    EXPECT_TRUE(host.Showed(1, " Scan Session Canceled"));
    EXPECT_FALSE(host.Showed(2, " Nothing To Cancel"));
    EXPECT_FALSE(state.session.SessionCompiled);
    EXPECT_FALSE(state.session.Compiling);
    EXPECT_FALSE(state.session.SessionStopped);
    EXPECT_FALSE(std::filesystem::exists(Slm()));
    EXPECT_EQ(host.progressShown, host.progressClosed);
}

TEST_F(ScanSessionTest, ATextureCompileKeepsTheVideoFrameSize)
{
    host.process.ScanKind = kTextureScan;
    CaptureOnDisc(12);
    state.video.FrameWidth = 640;
    state.video.FrameHeight = 480;
    SetMarkers(1, 11);
    host.messages.answers.assign(1, MessageAnswer::Yes);
    session.CompileSession();
    ASSERT_TRUE(state.session.SessionCompiled);
    EXPECT_TRUE(state.results.TextureResultPresent);
    EXPECT_EQ(host.texturePreview.width, 10);
    EXPECT_EQ(host.texturePreview.height, kHeight);
    EXPECT_TRUE(host.Showed(0, " Texture Size 10x48"));
    EXPECT_EQ(state.video.FrameWidth, 640);
    EXPECT_EQ(state.video.FrameHeight, 480);
    Result<FrameBitmap> strip = LoadFrameFile(dir / "data/st");
    ASSERT_TRUE(strip.status.ok);
    EXPECT_EQ(strip.value.width, 10);
}

TEST_F(ScanSessionTest, RecompileReturnsToTheReview)
{
    CaptureOnDisc(10);
    SetMarkers(0, 9);
    session.CompileSession();
    ASSERT_TRUE(state.session.SessionCompiled);
    state.view.GraphicsMode = true;
    host.messages.answers.assign(1, MessageAnswer::Yes);
    session.SetForRecompile();
    EXPECT_EQ(host.graphicsToggles, 1);
    EXPECT_TRUE(state.session.SessionStopped);
    EXPECT_FALSE(state.session.SessionCompiled);
    EXPECT_TRUE(state.session.Reviewing);
    EXPECT_EQ(state.CompileWindow.controls.GotoFrameSlider.Max, 9);
    EXPECT_EQ(host.videoModeInits, 1);
    EXPECT_EQ(host.compileWindowShown, 2);
}

TEST_F(ScanSessionTest, CancelInIdleHasNothingToCancel)
{
    session.CancelSession();
    EXPECT_TRUE(host.Showed(2, " Nothing To Cancel"));
    EXPECT_FALSE(state.session.CancelRequested);
}

// ---------------------------------------------------------------------------------------------
// The frame store on a full or read-only disc

// A frame of noise: its JPEG is about as large as its bitmap, so a few fill a small disc.
FrameBitmap Noisy(uint32_t seed)
{
    FrameBitmap frame = MakeFrame(kWidth, kHeight);
    for (uint8_t& byte : frame.pixels) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(seed >> 24);
    }
    return frame;
}

// Writes a file into `folder` until its file system has no byte left.
void FillUp(const std::filesystem::path& folder)
{
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, "f", 1) > 0) {
    }
    ::close(fd);
}

// Makes the small file system at `at` read-only; false without the privilege to.
bool MakeReadOnly(const std::filesystem::path& at)
{
    return ::mount("tmpfs", at.c_str(), "tmpfs",
                   MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0;
}

// The names in `folder` that are neither a whole frame file, the store's lock file nor
// `allowed`: empty frame files and temporary files left behind.
std::vector<std::string> BrokenStoreFiles(const std::filesystem::path& folder,
                                          const std::string& allowed = "filler")
{
    std::vector<std::string> broken;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        int32_t number = 0;
        // The lock file is the session's hold on the store, not a frame.
        if (name == allowed || name == FrameStoreLockPath({}).filename().string())
            continue;
        if (!FrameNumberName(name, number) || entry.file_size() == 0 ||
            !LoadFrameFile(entry.path()).status.ok)
            broken.push_back(name);
    }
    return broken;
}

enum class DiscFault { Full, ReadOnly };

struct DiscFaultCase {
    const char* name;
    DiscFault fault;
    const char* reason;
};

const DiscFaultCase kDiscFaults[] = {
    {"full", DiscFault::Full, "No space left on device"},
    {"read-only", DiscFault::ReadOnly, "Read-only file system"},
};

// The frames folder on a small disc of its own, which a test fills or makes read-only.
class FrameStoreFaultTest : public ScanSessionTest {
protected:
    std::filesystem::path Frames() const { return dir / "frames"; }

    // Mounts the small disc; false (the test then skips) without the privilege to.
    bool MountSmallDisc(std::size_t bytes = 256 * 1024)
    {
        disc = std::make_unique<SmallFileSystem>(Frames(), bytes);
        return disc->Mounted();
    }

    // Lets the disc fail as `fault` says; false when it cannot be made to.
    bool Break(DiscFault fault)
    {
        if (fault == DiscFault::ReadOnly)
            return MakeReadOnly(Frames());
        FillUp(Frames());
        return !::testing::Test::HasFatalFailure();
    }

    std::unique_ptr<SmallFileSystem> disc;
};

TEST_F(FrameStoreFaultTest, AFailedFrameWriteKeepsTheFrameItReplaces)
{
    if (!MountSmallDisc())
        GTEST_SKIP() << "no privilege to mount a small file system";
    const std::filesystem::path frame3 = StoredFramePath(state.folders.DataRoot, 3);
    ASSERT_TRUE(SaveCapturedFrame(Filled(7), kUncompressedFrames, state.folders.DataRoot, 3).ok);
    const std::string before = ReadFileBytes(frame3);
    for (const DiscFaultCase& c : kDiscFaults) {
        SCOPED_TRACE(c.name);
        if (c.fault == DiscFault::ReadOnly)
            std::filesystem::remove(Frames() / "filler");
        ASSERT_TRUE(Break(c.fault));
        for (const int format : {kUncompressedFrames, kCompressedFrames}) {
            const Status saved = SaveCapturedFrame(Noisy(9), format, state.folders.DataRoot, 3);
            EXPECT_FALSE(saved.ok);
            EXPECT_EQ(saved.message, "Cannot write " + frame3.string() + ": " + c.reason + ".");
            EXPECT_TRUE(ReadFileBytes(frame3) == before) << "frame 3 changed";
            EXPECT_EQ(BrokenStoreFiles(Frames()), std::vector<std::string>{});
        }
    }
}

// Writing the store at Stop onto a disc that fills up: each frame that did not fit keeps what
// was under its name (nothing, or the captured bitmap), no temporary file stays, and a box says
// how many frames were not stored and why.
TEST_F(FrameStoreFaultTest, AStoreThatDoesNotFitSaysHowManyFramesWereNotStored)
{
    struct Case {
        const char* name;
        bool onDisc;
    };
    // The memory frames fill the small disc by themselves; the captured bitmaps fit, and the
    // disc is filled after them.
    for (const Case& c : {Case{"memory buffer", false}, Case{"captured bitmaps", true}}) {
        SCOPED_TRACE(c.name);
        if (!MountSmallDisc(c.onDisc ? 256 * 1024 : 64 * 1024))
            GTEST_SKIP() << "no privilege to mount a small file system";
        host.messages.entries.clear();
        constexpr int32_t kFrames = 20;
        FrameBuffers buffers;
        const bool cancel = false;
        ASSERT_EQ(CreateFrameBuffer(buffers, kUncompressedFrames, kFrames, Noisy(0), cancel, host),
                  BufferBuild::Built);
        for (int32_t n = 0; n < kFrames; ++n) {
            if (c.onDisc)
                ASSERT_TRUE(
                    SaveCapturedFrame(Noisy(n), kUncompressedFrames, state.folders.DataRoot, n).ok);
            else
                ASSERT_TRUE(StoreFrameInBuffer(buffers, kUncompressedFrames, n, Noisy(n)));
        }
        if (c.onDisc)
            FillUp(Frames());
        FrameStoreJob job;
        job.dataRoot = state.folders.DataRoot;
        job.onDisc = c.onDisc;
        job.frames = kFrames;
        job.threads = 2;
        const FrameStoreReport report = WriteFramesToDisc(job, buffers, host, host.messages);

        EXPECT_FALSE(report.complete);
        ASSERT_GT(report.failed, 0);
        EXPECT_EQ(BrokenStoreFiles(Frames()), std::vector<std::string>{});
        int32_t jpegs = 0;
        for (int32_t n = 0; n < kFrames; ++n) {
            const std::string bytes = ReadFileBytes(StoredFramePath(state.folders.DataRoot, n));
            jpegs += bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xFF;
        }
        EXPECT_EQ(report.failed, kFrames - jpegs);
        EXPECT_EQ(host.messages.Texts(),
                  std::vector<std::string>{
                      "Scan Frames Storing Failed. " + std::to_string(report.failed) + " of " +
                      std::to_string(kFrames) + " Scan Frames Could Not be Stored. Cannot write " +
                      StoredFramePath(state.folders.DataRoot, report.written).string() +
                      ": No space left on device."});
        EXPECT_TRUE(buffers.Allocated(kUncompressedFrames) || c.onDisc); // kept
        disc.reset();
    }
}

// A Hard Disc session whose disc fills up or turns read-only while it captures stops at the
// frame that could not be stored, with the laser and lamp off, a box saying why, and the frames
// before it kept.
TEST_F(FrameStoreFaultTest, AFrameThatCannotBeStoredStopsTheSession)
{
    for (const DiscFaultCase& c : kDiscFaults) {
        SCOPED_TRACE(c.name);
        if (!MountSmallDisc())
            GTEST_SKIP() << "no privilege to mount a small file system";
        host.messages.entries.clear();
        host.process.BufferOnDisc = true;
        Initialize();
        session.StartSession();
        for (int i = 0; i < 5; ++i) {
            FrameBitmap frame = Filled(static_cast<uint8_t>(i));
            session.CaptureFrame(frame);
        }
        ASSERT_EQ(state.session.FrameCounter, 5);
        ASSERT_TRUE(host.board.LaserOn());
        ASSERT_TRUE(Break(c.fault));
        for (int i = 0; i < 50 && state.session.Capturing; ++i) {
            FrameBitmap frame = Noisy(i);
            session.CaptureFrame(frame);
        }

        EXPECT_FALSE(state.session.Capturing);
        EXPECT_FALSE(state.session.SessionStarted);
        EXPECT_EQ(state.session.FrameCounter, 5);
        EXPECT_FALSE(host.board.LaserOn());
        EXPECT_FALSE(host.board.LampOn());
        EXPECT_TRUE(host.Showed(2, " Storing Failure Scan Frame 5"));
        ASSERT_GE(host.messages.entries.size(), 2u) << "no box";
        EXPECT_EQ(host.messages.Texts()[1],
                  "Scan Session Stopped. Scan Frame 5 Could Not be Stored. Cannot write " +
                      StoredFramePath(state.folders.DataRoot, 5).string() + ": " + c.reason + ".");
        for (int32_t n = 0; n < 5; ++n)
            EXPECT_TRUE(LoadFrameFile(StoredFramePath(state.folders.DataRoot, n)).status.ok) << n;
        EXPECT_EQ(BrokenStoreFiles(Frames()), std::vector<std::string>{});
        session.CancelSession();
        disc.reset();
    }
}

// A memory session whose store does not fit on the disc at Stop: the box says how many frames
// were lost and why, and the session ends there instead of opening the review as if complete.
TEST_F(FrameStoreFaultTest, AStoreThatFailsAtStopEndsTheSessionWithABox)
{
    if (!MountSmallDisc(64 * 1024))
        GTEST_SKIP() << "no privilege to mount a small file system";
    host.process.MemorySizeMB = 2; // room for the turn's frames
    Initialize();
    session.StartSession();
    constexpr int32_t kFrames = 30;
    for (int32_t n = 0; n < kFrames; ++n) {
        FrameBitmap frame = Noisy(n);
        session.CaptureFrame(frame);
    }
    ASSERT_EQ(state.session.FrameCounter, kFrames);
    host.messages.entries.clear();
    session.StopSession();

    int32_t stored = 0;
    for (int32_t n = 0; n < kFrames; ++n)
        stored += std::filesystem::exists(StoredFramePath(state.folders.DataRoot, n));
    ASSERT_LT(stored, kFrames);
    ASSERT_EQ(host.messages.Texts().size(), 1u);
    EXPECT_EQ(host.messages.Texts()[0].rfind("Scan Frames Storing Failed. " +
                                                 std::to_string(kFrames - stored) +
                                                 " of 30 Scan "
                                                 "Frames Could Not be Stored. Cannot write ",
                                             0),
              0u)
        << host.messages.Texts()[0];
    EXPECT_TRUE(Contains(host.messages.Texts(), ": No space left on device."));
    EXPECT_EQ(host.compileWindowShown, 0);
    EXPECT_FALSE(state.session.Reviewing);
    EXPECT_FALSE(state.session.SessionStopped);
    EXPECT_FALSE(state.session.Capturing);
    EXPECT_FALSE(host.board.LaserOn());
    EXPECT_EQ(BrokenStoreFiles(Frames()), std::vector<std::string>{});
    session.CompileSession();
    EXPECT_TRUE(host.Showed(2, " Scan Session Could Not be Compiled"));
}

// Initialize writes a trial frame first: where it cannot be written, Initialize fails saying why.
TEST_F(FrameStoreFaultTest, InitializeFailsWhereNoFrameCanBeWritten)
{
    for (const DiscFaultCase& c : kDiscFaults) {
        SCOPED_TRACE(c.name);
        if (!MountSmallDisc())
            GTEST_SKIP() << "no privilege to mount a small file system";
        ASSERT_TRUE(
            SaveCapturedFrame(Filled(1), kUncompressedFrames, state.folders.DataRoot, 0).ok);
        ASSERT_TRUE(Break(c.fault));
        for (const bool onDisc : {true, false}) {
            host.messages.entries.clear();
            host.process.BufferOnDisc = onDisc;
            host.messages.answers.assign(4, MessageAnswer::Yes);
            session.InitializeSession();
            EXPECT_EQ(host.messages.Texts(),
                      std::vector<std::string>{
                          "Initialization Failed. Scan Frames Cannot be Stored. Cannot write " +
                          (Frames() / "imgt").string() + ": " + c.reason + "."});
            EXPECT_FALSE(state.session.SessionInitialized);
            EXPECT_TRUE(host.Showed(2, " Initialization Failed."));
            EXPECT_EQ(CountStoredFrames(state.folders.DataRoot), 1); // the last store stays
        }
        disc.reset();
    }
}

} // namespace
