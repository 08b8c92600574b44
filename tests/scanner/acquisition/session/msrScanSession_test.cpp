/*
 * Drives the scan session through its life: Initialize, Start, CaptureFrame, Stop, review,
 * Compile, recompile and Cancel. It runs against a fixture whose host records message box texts,
 * status panel texts, board commands, delivery switches, sleeps and window calls. Each test sets
 * video, process, rig or board state first, calls the session, then checks the session flags, the
 * recorded host calls and the frame files under the data root. Calls must follow the session
 * order: capture needs Initialize and Start, and compile needs a stopped session with stored
 * frames, which CaptureOnDisc provides. The onPump and onSleep hooks run code inside the session's
 * event pumping and settling, so tests can re-enter or cancel it mid-step.
 */
#include "scanner/acquisition/session/msrScanSession.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/ExclusiveLock.h"
#include "scanner/acquisition/compute/msrRawScanFile.h"
#include "scanner/acquisition/shell/msrFrameStore.h"
#include "tests/scanner/acquisition/session/ScanSessionFixture.h"

using namespace common;

using namespace scanner;

namespace {

// ---------------------------------------------------------------------------------------------
// Initialize

TEST_F(ScanSessionTest, InitializeWithoutVideoIsRefused)
{
    // Without live video there is no frame source, so Initialize fails at once; the box holds the
    // full text while panel 2 shows a shorter form.
    state.video.LiveVideoOn = false;
    session.InitializeSession();
    EXPECT_EQ(host.messages.Texts(),
              std::vector<std::string>{"Scan Session Initialization Failed. No Video Available"});
    EXPECT_TRUE(host.Showed(2, " Initialization Failed. No Video"));
    EXPECT_FALSE(state.session.SessionInitialized);
}

TEST_F(ScanSessionTest, InitializeWhileStartedIsRefusedAndKeepsTheFrames)
{
    // Frames go to disc here, so counting the stored files shows whether the refused Initialize
    // cleared the store.
    host.process.BufferOnDisc = true;
    Initialize();
    session.StartSession();
    for (uint8_t i = 0; i < 3; ++i) {
        FrameBitmap frame = Filled(i);
        session.CaptureFrame(frame);
    }
    // ASSERT, because the later checks compare against this same count of three.
    ASSERT_EQ(CountStoredFrames(state.folders.DataRoot), 3);

    // A second Initialize on a running session must refuse before clearing anything, or the three
    // captured frames would be deleted.
    session.InitializeSession();
    EXPECT_TRUE(host.Showed(
        2, " Initialization Refused. Scan Session Running. Stop or Cancel the Scan First"));
    EXPECT_EQ(CountStoredFrames(state.folders.DataRoot), 3);
    // The refusal neither stops nor cancels the running session.
    EXPECT_TRUE(state.session.Capturing);
    EXPECT_TRUE(state.session.SessionStarted);
}

TEST_F(ScanSessionTest, FailedChecksLeaveTheLastFrameStore)
{
    // Two frame files left by an earlier session must survive, because Initialize fails before it
    // clears the store.
    Touch(StoredFramePath(state.folders.DataRoot, 0));
    Touch(StoredFramePath(state.folders.DataRoot, 1));
    // With these values a frame needs less than one pulse, so the motor configuration check fails.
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
    // This lock plays the part of a second scanner's session on the same data root; the unique_ptr
    // lets the test release it partway through with reset.
    auto other = std::make_unique<platform::ExclusiveLock>();
    ASSERT_TRUE(other->TryAcquire(lockFile).value);
    host.process.BufferOnDisc = true;
    // With BufferOnDisc on, a successful Initialize would clear the two frames, so their survival
    // shows nothing was deleted.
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
    // The lock is free now, so this Initialize takes it and then fails the motor check.
    host.process.ScanResolution = 2000;
    host.rig.DriveRatio = 0.1;
    session.InitializeSession();
    ASSERT_FALSE(state.session.SessionInitialized);
    // A new lock that can take the file shows the session let go; it is released at once so the
    // session can take it next.
    platform::ExclusiveLock probe;
    EXPECT_TRUE(probe.TryAcquire(lockFile).value) << "a failed Initialize kept the store";
    probe.Release();

    host.process.BufferOnDisc = true;
    host.messages.entries.clear();
    Initialize();
    // This Initialize succeeds and clears the two frames left earlier.
    EXPECT_EQ(CountStoredFrames(state.folders.DataRoot), 0);
    // While the session holds the store, TryAcquire fails.
    EXPECT_FALSE(probe.TryAcquire(lockFile).value) << "an initialized session holds the store";
    session.CancelSession();
    EXPECT_TRUE(probe.TryAcquire(lockFile).value) << "Cancel let the store go";
}

TEST_F(ScanSessionTest, CapacityFromTheMeasuredFrameRefusesTooManySteps)
{
    // Capacity comes from the measured size of this grabbed frame, not from the video settings.
    host.grabbed = MakeFrame(640, 480); // a 900 KB bitmap file
    // A resolution of 400 asks for more frames than the 262 the memory setting can hold.
    host.process.ScanResolution = 400;
    session.InitializeSession();
    // The capacity is recorded even though Initialize fails, so the box text can quote it.
    EXPECT_EQ(state.session.FrameCapacity, 262);
    EXPECT_TRUE(host.Showed(2, " Initialization Failed."));
    EXPECT_EQ(host.messages.Texts(),
              std::vector<std::string>{"Initialization Failed. Insufficiant Memory Allocated. "
                                       "Current Setting Allows for Only 262 Frames. "});
    EXPECT_FALSE(state.session.SessionInitialized);
}

TEST_F(ScanSessionTest, UnusableProcessSettingsAreRefused)
{
    // The box keeps the generic failure text while panel 2 names the bad value.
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
    // Throwing from the pump hook puts the failure inside the session's own event pumping; its
    // exception text must reach panel 2.
    host.onPump = [] { throw std::runtime_error("The frame source went away."); };
    session.InitializeSession();
    EXPECT_EQ(host.messages.Texts(), std::vector<std::string>{"Initialization Failed"});
    EXPECT_TRUE(host.Showed(2, " The frame source went away."));
    EXPECT_FALSE(state.session.SessionInitialized);
    // The uncompressed frame buffer that was being built is released again.
    EXPECT_FALSE(session.Buffers().Allocated(kUncompressedFrames));
    // The frame store lock is given back as well.
    platform::ExclusiveLock probe;
    EXPECT_TRUE(probe.TryAcquire(FrameStoreLockPath(state.folders.DataRoot)).value)
        << "a failed Initialize kept the store";
}

// ---------------------------------------------------------------------------------------------
// Capture

// A 64 x 48 frame is a 9 KB bitmap; 1 MB keeps RoundHalfUp(921.6) div 9 = 102 of them.
TEST_F(ScanSessionTest, AFullBufferStopsTheSessionAndKeepsEveryFrame)
{
    // Without PC Control no board is detected, so capture runs without board output.
    host.process.PcControl = false;
    host.process.MemorySizeMB = 1;
    Initialize();
    ASSERT_EQ(state.session.FrameCapacity, 102);
    session.StartSession();
    // Exactly capacity frames are offered; the last one fills the buffer, which stops the session
    // without a call to Stop.
    for (int i = 0; i < 102; ++i) {
        FrameBitmap frame = Filled(static_cast<uint8_t>(i));
        session.CaptureFrame(frame);
    }
    EXPECT_TRUE(Contains(host.messages.Texts(), kFrameLimitText));
    EXPECT_TRUE(state.session.SessionStopped);
    EXPECT_FALSE(state.session.Capturing);
    // Capturing was switched on once by Start and off once by the full buffer, with no extra
    // toggles.
    EXPECT_EQ(host.capturingChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(state.session.FrameCounter, 102);
    // Stop was never called, yet all 102 frames are on disc, so the full-buffer stop writes the
    // store.
    EXPECT_EQ(CountStoredFrames(state.folders.DataRoot), 102);
    // The slider maximum is the last frame index, one below the frame count.
    EXPECT_EQ(state.CompileWindow.controls.GotoFrameSlider.Max, 101);
    // The last frame came through whole (JPEG keeps a flat frame's value).
    Result<FrameBitmap> last = LoadFrameFile(StoredFramePath(state.folders.DataRoot, 101));
    ASSERT_TRUE(last.status.ok);
    // Frame i was filled with value i, so the last stored frame should read 101; the tolerance of
    // one covers JPEG rounding.
    EXPECT_NEAR(last.value.pixels[0], 101, 1);
}

TEST_F(ScanSessionTest, StackFilterStoresTheWeightedMeanOfEachPosition)
{
    host.process.StackFilter = 3;
    host.process.MemorySizeMB = 2; // 204 frames
    Initialize();
    session.StartSession();
    // Each frame is flat, holding one value, so the stored pixel shows the filter's arithmetic
    // directly.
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
    // Only Stop writes the buffered frame out, giving one file.
    session.StopSession();
    EXPECT_EQ(CountStoredFrames(state.folders.DataRoot), 1);
}

TEST_F(ScanSessionTest, FramesOfTheMovingTurntableAreNotStored)
{
    // A 40 ms settle time gives the sleep hook a moment in which a frame can re-enter
    // CaptureFrame.
    host.settleMs = 40;
    host.process.BufferOnDisc = true;
    Initialize();
    session.StartSession();
    // A frame arriving while the handler pumps, steps or settles re-enters the handler.
    int offered = 0;
    // Delivers at most three frames of value 200 from inside the handler; the cap keeps nested
    // captures from recursing without end.
    auto deliver = [&] {
        if (offered >= 3)
            return;
        ++offered;
        FrameBitmap moving = Filled(200);
        session.CaptureFrame(moving);
    };
    host.onSleep = deliver;
    host.onPump = deliver;
    // Cleared so the list holds only the delivery switches made by this capture.
    host.deliveries.clear();
    FrameBitmap frame = Filled(7);
    session.CaptureFrame(frame);

    EXPECT_GT(offered, 0);
    // Only the first frame is counted; the re-entering frames are dropped and the turntable steps
    // once.
    EXPECT_EQ(state.session.FrameCounter, 1);
    EXPECT_EQ(std::abs(host.board.NetPulses()), 2); // 400 pulses a turn, 200 frames
    // Delivery is off from before the step until the settle time has passed.
    ASSERT_FALSE(host.deliveries.empty());
    EXPECT_FALSE(host.deliveries.front());
    EXPECT_TRUE(host.deliveries.back());
    EXPECT_EQ(host.sleeps.back(), 40);
    // No second file exists, so no frame taken while the turntable moved reached the store.
    EXPECT_FALSE(std::filesystem::exists(StoredFramePath(state.folders.DataRoot, 1)));
}

TEST_F(ScanSessionTest, AMotorFailureCancelsWithLaserAndLampOff)
{
    host.process.BufferOnDisc = true;
    Initialize();
    session.StartSession();
    ASSERT_TRUE(host.board.LaserOn());
    // The step after the first frame asks the driver for too many pulses and fails.
    host.rig.DriveRatio = 1000; // 2000 pulses a frame: beyond the driver
    FrameBitmap frame = Filled(1);
    session.CaptureFrame(frame);
    EXPECT_TRUE(Contains(host.messages.Texts(), kMotorFailureText));
    EXPECT_FALSE(state.session.SessionStarted);
    EXPECT_FALSE(state.session.Capturing);
    EXPECT_EQ(host.capturingChanges, (std::vector<bool>{true, false}));
    // The failure turns the laser off both in the rig setting and on the board.
    EXPECT_EQ(host.rig.LaserOn, 0);
    EXPECT_FALSE(host.board.LaserOn());
    EXPECT_FALSE(host.board.LampOn());
    // Only capture ends; frame delivery is switched back on.
    EXPECT_TRUE(host.delivery); // the live picture goes on
}

TEST_F(ScanSessionTest, CancelSwitchesLaserAndLampOff)
{
    host.process.BufferOnDisc = true;
    // A texture scan lights the lamp at Start, so Cancel has a lit lamp to switch off.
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
    // Cleared so only the reports of Start and Stop are compared.
    host.display.outputs.clear();
    session.StartSession();
    session.StopSession();
    // Start reports lamp on and laser off; Stop reports both off, in that order.
    EXPECT_EQ(host.display.outputs,
              (std::vector<std::string>{"lamp on", "laser off", "lamp off", "laser off"}));
}

TEST_F(ScanSessionTest, OutputsABoardDidNotTakeAreNotReported)
{
    // Without PC Control Initialize detects no board: Start and Stop send nothing.
    host.process.PcControl = false;
    host.process.BufferOnDisc = true;
    // The laser is asked for, but with no board nothing is sent or reported.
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
    // The board is detected and the lamp lit outside any session, so the refused Start has outputs
    // it could wrongly change.
    ASSERT_TRUE(DetectUsbDevice(host.rig, host.RigAccess()));
    host.rig.LampOn = 1;
    ASSERT_TRUE(SetLampOutput(host.rig, host.board).ok);
    // Clearing the log leaves only commands the refused Start might send.
    host.board.ClearCommands();
    session.StartSession();
    EXPECT_TRUE(host.Showed(2, " Scan Session Not Initialized"));
    EXPECT_TRUE(host.board.Commands().empty());
    EXPECT_TRUE(host.board.LampOn());
    // The rig setting is untouched, as well as the board.
    EXPECT_EQ(host.rig.LampOn, 1);
}

TEST_F(ScanSessionTest, StartDropsTheFramesTakenBeforeTheOutputsChanged)
{
    host.process.BufferOnDisc = true;
    Initialize();
    bool deliveredDuringSwitch = true;
    // Records whether frames were delivered while Start waited for the outputs to settle.
    host.onSleep = [&] { deliveredDuringSwitch = host.delivery; };
    host.deliveries.clear();
    session.StartSession();
    // Start waits 200 ms after switching the outputs.
    EXPECT_EQ(host.sleeps.back(), 200);
    EXPECT_FALSE(deliveredDuringSwitch);
    EXPECT_TRUE(host.board.LaserOn());
    // Delivery went off once before the switch and on once after, so frames lit by the old outputs
    // are never captured.
    EXPECT_EQ(host.deliveries, (std::vector<bool>{false, true}));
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
    // With no frame, Stop neither enters review nor closes the video nor opens the compile or
    // progress windows.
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
    // The player slider stands at frame 40, so the first grab asks for that frame.
    host.playerSlider = 40;
    Initialize();
    session.StartSession();
    // Start pauses the player once and starts the spark timer that asks for frames one at a time.
    EXPECT_EQ(host.playerPaused, 1);
    EXPECT_TRUE(host.sparkTimer);
    session.FrameSparkTick();
    session.FrameSparkTick(); // the frame asked for has not arrived yet
    // Two ticks issued one grab: a tick does not ask again until the requested frame has arrived.
    EXPECT_EQ(host.playerGrabs, std::vector<int64_t>{40});
    FrameBitmap frame = Filled(3);
    session.CaptureFrame(frame);
    EXPECT_TRUE(std::filesystem::exists(StoredFramePath(state.folders.DataRoot, 0)));
    session.FrameSparkTick();
    // Once the frame is stored, the next tick asks for the following frame, 41.
    EXPECT_EQ(host.playerGrabs, (std::vector<int64_t>{40, 41}));
    session.StopSession();
    // A tick after Stop switches the timer off instead of grabbing.
    session.FrameSparkTick();
    EXPECT_FALSE(host.sparkTimer);
}

// ---------------------------------------------------------------------------------------------
// Frame store and review

TEST_F(ScanSessionTest, ClearDiscFramesDeletesEveryNumberedFrame)
{
    // Only plain numbers count as frames; 007 with its leading zero and notes.txt are kept, so
    // four of the six go.
    for (const char* name : {"0", "1", "3", "12", "notes.txt", "007"})
        Touch(dir / "frames" / name);
    FakeSessionHost progress;
    const DiscFramesCleared cleared = ClearDiscFrames(state.folders.DataRoot, progress);
    EXPECT_EQ(cleared.deleted, 4);
    for (const char* name : {"0", "1", "3", "12"})
        EXPECT_FALSE(std::filesystem::exists(dir / "frames" / name)) << name;
    EXPECT_TRUE(std::filesystem::exists(dir / "frames/notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir / "frames/007"));
    // The progress text names each frame as it is deleted, here frame 12.
    EXPECT_TRUE(progress.Showed(1, " Clearing Allocated Scan Frame 12"));
}

// A frame write the program did not live to finish leaves its temporary file beside the frame;
// the next clearing takes it away with the frames.
TEST_F(ScanSessionTest, ClearDiscFramesDeletesWritesLeftUnfinished)
{
    // A temporary file is removed only when its stem is a frame number; the one beside notes
    // stays.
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
    // CaptureOnDisc captures twelve frames to disc and stops the session.
    CaptureOnDisc(12);
    EXPECT_EQ(CountStoredFrames(state.folders.DataRoot), 12);
    EXPECT_EQ(state.CompileWindow.controls.GotoFrameSlider.Max, 11);
    EXPECT_TRUE(state.session.Reviewing);
    EXPECT_EQ(host.videoClosed, 1);
    EXPECT_EQ(host.reviewShown, 1);
    EXPECT_EQ(host.compileWindowShown, 1);
    // The completion text gives the last frame index, 11.
    EXPECT_TRUE(host.Showed(1, " Completed 11"));
    // Stored as JPEG files now (the capture wrote bitmaps).
    const std::string bytes = ReadFileBytes(StoredFramePath(state.folders.DataRoot, 3));
    ASSERT_GE(bytes.size(), 2u);
    // Every JPEG file opens with 0xFF 0xD8, so frame 3 was rewritten from the captured bitmap.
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
    // With frame 5 gone, Stop converts frames 0 to 4, reports the gap and stops there.
    std::filesystem::remove(StoredFramePath(state.folders.DataRoot, 5));
    session.StopSession();
    EXPECT_EQ(host.messages.Texts().back(), "Frame Not Found");
    // The review range ends at frame 4, just before the gap.
    EXPECT_EQ(state.CompileWindow.controls.GotoFrameSlider.Max, 4);
    for (int n = 0; n < 5; ++n) {
        const std::string bytes = ReadFileBytes(StoredFramePath(state.folders.DataRoot, n));
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF) << n; // JPEG now
    }
    // Frame 6 keeps the bitmap form capture wrote, starting with BM, because conversion stopped at
    // the gap.
    EXPECT_EQ(ReadFileBytes(StoredFramePath(state.folders.DataRoot, 6)).substr(0, 2), "BM");
}

TEST_F(ScanSessionTest, ReviewingOneFrameTwiceReadsItOnce)
{
    CaptureOnDisc(8);
    // Stop leaves frame 0 in the review cache.
    ASSERT_EQ(session.Cache().CachedReviewFrame, 0);
    std::filesystem::remove(StoredFramePath(state.folders.DataRoot, 0));
    // Reloading the cached frame does not read the removed file, so no display failure appears
    // though the review is shown again.
    session.ReloadReviewFrame();
    EXPECT_FALSE(host.Showed(2, " Display Failure Scan Frame 0"));
    EXPECT_EQ(host.reviewShown, 2);

    state.CompileWindow.controls.GotoFrameSlider.Position = 5;
    session.ReloadReviewFrame();
    // Moving to frame 5 replaces the cache, so frame 0 must come from disc next time.
    EXPECT_EQ(session.Cache().CachedReviewFrame, 5);
    state.CompileWindow.controls.GotoFrameSlider.Position = 0;
    // Frame 0 is no longer cached and its file is gone, so loading fails and panel 2 reports it.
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
    // With ten frames stored, 0 to 12 fails as set wrongly, yet 0 to 2000 gets the spread message,
    // so the spread limit is checked before the range; equal markers also fail, and 2 to 7 is too
    // narrow.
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
    // No refused case writes the raw scan file.
    EXPECT_FALSE(std::filesystem::exists(Slm()));
}

TEST_F(ScanSessionTest, CompileWritesTheRawScanOfTheMarkedFrames)
{
    CaptureOnDisc(20);
    SetMarkers(2, 17);
    // Queues one Yes answer for a question the compile may ask.
    host.messages.answers.assign(1, MessageAnswer::Yes);
    session.CompileSession();
    EXPECT_TRUE(state.session.SessionCompiled);
    EXPECT_FALSE(state.session.Compiling);
    EXPECT_TRUE(state.results.ScanResultPresent);
    // The result is present but not yet saved.
    EXPECT_FALSE(state.results.ScanResultSaved);
    EXPECT_EQ(host.previewBuilds, 1);
    // Markers 2 and 17 give 17 minus 2, that is 15 frames in the header.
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
    // Both removed frames count against the 20 marked ones, and the session stays stopped and in
    // review so the compile can be tried again.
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
    // A folder at the output path makes writing the raw scan file fail.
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
    // The grid is filled with a stale X before the compile, so the checks below show the compile
    // resets every cell.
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
    // Cancels from inside the compile's event pumping, where a Cancel click arrives while
    // compiling.
    host.onPump = [&] {
        if (state.session.Compiling)
            session.CancelSession();
    };
    session.CompileSession();
    EXPECT_TRUE(host.Showed(1, " Scan Session Canceled"));
    // The cancel found a compile to end rather than an idle session.
    EXPECT_FALSE(host.Showed(2, " Nothing To Cancel"));
    EXPECT_FALSE(state.session.SessionCompiled);
    EXPECT_FALSE(state.session.Compiling);
    EXPECT_FALSE(state.session.SessionStopped);
    EXPECT_FALSE(std::filesystem::exists(Slm()));
    // Every progress window opened along the way was closed.
    EXPECT_EQ(host.progressShown, host.progressClosed);
}

TEST_F(ScanSessionTest, ATextureCompileKeepsTheVideoFrameSize)
{
    host.process.ScanKind = kTextureScan;
    CaptureOnDisc(12);
    // The video size is set after capture to values unlike the frames, to show the compile leaves
    // it alone.
    state.video.FrameWidth = 640;
    state.video.FrameHeight = 480;
    SetMarkers(1, 11);
    host.messages.answers.assign(1, MessageAnswer::Yes);
    session.CompileSession();
    ASSERT_TRUE(state.session.SessionCompiled);
    EXPECT_TRUE(state.results.TextureResultPresent);
    // One column per marked frame: 11 minus 1 gives a width of 10, with the frame height kept.
    EXPECT_EQ(host.texturePreview.width, 10);
    EXPECT_EQ(host.texturePreview.height, kHeight);
    EXPECT_TRUE(host.Showed(0, " Texture Size 10x48"));
    EXPECT_EQ(state.video.FrameWidth, 640);
    EXPECT_EQ(state.video.FrameHeight, 480);
    // The strip file written under data has the same width.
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
    // With graphics mode on, the recompile switches the view back once.
    state.view.GraphicsMode = true;
    host.messages.answers.assign(1, MessageAnswer::Yes);
    session.SetForRecompile();
    EXPECT_EQ(host.graphicsToggles, 1);
    EXPECT_TRUE(state.session.SessionStopped);
    EXPECT_FALSE(state.session.SessionCompiled);
    EXPECT_TRUE(state.session.Reviewing);
    // The review range covers the ten stored frames again.
    EXPECT_EQ(state.CompileWindow.controls.GotoFrameSlider.Max, 9);
    EXPECT_EQ(host.videoModeInits, 1);
    EXPECT_EQ(host.compileWindowShown, 2);
}

TEST_F(ScanSessionTest, CancelInIdleHasNothingToCancel)
{
    session.CancelSession();
    EXPECT_TRUE(host.Showed(2, " Nothing To Cancel"));
    // Cancel while idle leaves no pending cancel request behind.
    EXPECT_FALSE(state.session.CancelRequested);
}

} // namespace
