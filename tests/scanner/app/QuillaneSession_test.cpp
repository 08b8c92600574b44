// A whole scan session in Quillane's real main window, with the real video layer filming the
// simulated turntable that the simulated board turns: Initialize, Start, a full turn, Stop, the
// review, markers on the whole turn, Compile; the raw scan rebuilds the simulated object.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "bench/MeshRadiusCheck.h"
#include "common/MessageSink.h"
#include "common/qt/StretchedImage.h"
#include "scanner/acquisition/compute/msrFrameBitmap.h"
#include "scanner/acquisition/session/msrScanSession.h"
#include "scanner/acquisition/shell/msrFrameStore.h"
#include "scanner/acquisition/windows/clsCompilerSettingsFormPM.h"
#include "scanner/acquisition/windows/clsProcessSettingsFormPM.h"
#include "scanner/acquisition/windows/msrScanSessionPanelFormPM.h"
#include "scanner/acquisition/windows/pciPCControlSettingsFormPM.h"
#include "scanner/acquisition/windows/pciRigClock.h"
#include "scanner/app/msrVideoGrabber.h"
#include "scanner/app/msrVideoSources.h"
#include "scanner/rigsim/SimulatedCamera.h"
#include "tests/scanner/app/ScannerHarness.h"
#include "tests/scanner/rigsim/StepPacer.h"
#include "tests/support/NamedChild.h"
#include "tests/support/SmallFileSystem.h"

using namespace scanner;
using common::MessageAnswer;

namespace {

constexpr int kSteps = 200;

class QuillaneSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        h.board.FindDevices();
        h.services.pumpEvents = [this] {
            if (whilePumping)
                whilePumping();
        };
        h.Create();
        h.form->SetVideoComponents(&camera1, &camera2);
        h.form->resize(1200, 900);
        h.form->show();
        QApplication::processEvents();
        h.messages.entries.clear();
        // As the compile window leaves it after reading its settings file: no turn.
        h.form->State().CompileWindow.controls.OrientationIndex = 0;
    }

    void TearDown() override { h.windows.reset(); }

    // Runs the window, one camera frame at a time, until `condition` holds.
    template <class Condition> bool WaitFor(Condition&& condition, int ms = 120000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > ms)
                return false;
            if (pacer.Idle()) {
                // The frame posted last is handled here, before the next one is taken.
                QApplication::processEvents();
                if (!condition())
                    pacer.Allow();
            } else {
                QApplication::processEvents(QEventLoop::AllEvents, 1);
            }
        }
        return true;
    }

    // The camera on, its first picture shown, then Scan > Initialize; true when the session was
    // initialized (the boxes are in h.messages otherwise).
    bool StartCameraAndInitialize()
    {
        Child<QAction>(*h.form, "VideoOn1")->trigger();
        if (!WaitFor([this] {
                return !Child<common::StretchedImage>(*h.form, "Image1")->Picture().isNull();
            }))
            return false;
        Child<QAction>(*h.form, "Initialize1")->trigger();
        return h.form->State().session.SessionInitialized;
    }

    // The Process Settings window's choices for a PC-controlled USB session.
    void Choose(int scanKind, bool onDisc)
    {
        auto* process = static_cast<TclsProcessSettingsForm*>(h.windows->Windows().processSettings);
        ProcessSettings& s = h.Settings().process;
        s.PcControl = true;
        s.UseParallelPort = false;
        s.BufferOnDisc = onDisc;
        process->TrackBar1->setValue(512);
        s.ScanResolution = kSteps;
        s.StackFilter = -1;
        s.FrameFormat = kUncompressedFrames;
        s.ScanKind = scanKind;
    }

    // What the Scan Compile Settings window would hold for the simulated camera's scene.
    void CompileWindowForTheScene(int32_t stopMarker)
    {
        CompileSettingsState& window = h.form->State().CompileWindow;
        window.controls.AngleSlider.Position = rig.cameraAngle;
        window.controls.CenterSlider = {0, rig.width, rig.centerMark};
        window.controls.IsolationSlider.Position = 10;
        window.controls.OrientationIndex = 0;
        window.values.StartMarker = 0;
        window.values.StopMarker = stopMarker;
        window.values.StartMarkerSet = true;
        window.values.StopMarkerSet = true;
    }

    // Video on, Initialize, Start, and the session runs until the turn is complete.
    void RunTurn(const std::function<void()>& initialize, const std::function<void()>& start)
    {
        Child<QAction>(*h.form, "VideoOn1")->trigger();
        ASSERT_TRUE(h.form->State().video.LiveVideoOn);
        ASSERT_TRUE(WaitFor([this] {
            return !Child<common::StretchedImage>(*h.form, "Image1")->Picture().isNull();
        }));
        initialize();
        ASSERT_TRUE(h.form->State().session.SessionInitialized)
            << ::testing::PrintToString(h.messages.Texts());
        start();
        ASSERT_TRUE(h.form->State().session.Capturing);
        ASSERT_TRUE(WaitFor([this] { return h.form->State().session.SessionStopped; }))
            << "stored " << h.form->State().session.FrameCounter << " frames";
    }

    ScannerHarness h;
    std::function<void()> whilePumping; // what each pump of the window's long loops does too
    StepPacer pacer;                    // the next frame once the window dealt with the last
    SimulatedCamera source1{PoseOfBoard(h.board),
                            SimulatedCameraSetup{RigSettings{}, 30.0, &pacer}};
    SimulatedCamera source2{PoseOfBoard(h.board)};
    VideoGrabber camera1{source1, PictureAdjuster(), VideoGrabberParts{true, nullptr}};
    VideoGrabber camera2{source2, PictureAdjuster()};
    RigSettings rig = SimulatedRigSettings(RigSettings{}, {640, 480});
};

TEST_F(QuillaneSession, AFullTurnFromTheScanMenuRebuildsTheObject)
{
    Choose(kGeometryScan, true);
    RunTurn([this] { Child<QAction>(*h.form, "Initialize1")->trigger(); },
            [this] { Child<QAction>(*h.form, "StartScan1")->trigger(); });
    ScannerState& state = h.form->State();
    EXPECT_EQ(state.session.FrameCounter, kSteps);
    EXPECT_EQ(CountStoredFrames(h.DataRoot()), kSteps);
    EXPECT_NEAR(std::abs(h.board.TurntableAngle()), 360.0 * (kSteps - 1) / kSteps, 1e-6);
    EXPECT_FALSE(h.board.LaserOn());
    EXPECT_FALSE(state.video.LiveVideoOn); // the review shows the store
    EXPECT_TRUE(state.session.Reviewing);
    EXPECT_EQ(state.CompileWindow.controls.GotoFrameSlider.Max, kSteps - 1);
    EXPECT_TRUE(h.windows->Windows().compilerSettings->isVisible());
    EXPECT_EQ(Child<common::StretchedImage>(*h.form, "Image1")->Picture().width(), 640);

    CompileWindowForTheScene(kSteps - 1);
    // The compile's workers make a picture whenever the window asks for one, and the window takes
    // it at its own next step; with workers beside the window's thread, how many steps that thread
    // takes depends on how busy the machine is. On the window's thread alone, every step of the
    // compile shows the frame processed since the step before.
    h.form->Core().SetThreads(1);
    // What the window shows while it compiles: the status texts, and the frames in its image.
    std::vector<std::string> texts;
    int compileSteps = 0;
    int newPictures = 0; // compile steps showing another picture than the step before
    const common::StretchedImage* image = Child<common::StretchedImage>(*h.form, "Image1");
    qint64 shown = image->Picture().cacheKey();
    QObject::connect(h.form.get(), &TmsrMainForm::PanelTextChanged, h.form.get(),
                     [&](int panel, const QString& text) {
                         if (panel != 1)
                             return;
                         texts.push_back(text.toStdString());
                         if (!text.startsWith(" Compiling Scan Frame "))
                             return;
                         ++compileSteps;
                         const qint64 key = image->Picture().cacheKey();
                         newPictures += key != shown ? 1 : 0;
                         shown = key;
                     });
    h.messages.answers = {MessageAnswer::No}; // no preview build
    Child<QAction>(*h.form, "CompileScan1")->trigger();
    ASSERT_TRUE(state.session.SessionCompiled) << ::testing::PrintToString(h.messages.Texts());
    EXPECT_EQ(h.form->PanelText(1).toStdString(), " Scan Session Compiled");
    const auto at = [&texts](const char* text) {
        return std::find(texts.begin(), texts.end(), text) - texts.begin();
    };
    EXPECT_LT(at(" Buffering Scan Compilation. Please Stand By..."),
              at(" Buffering Scan Compilation Completed"));
    EXPECT_LT(at(" Buffering Scan Compilation Completed"), at(" Scan Session Compiled"));
    EXPECT_LT(at(" Scan Session Compiled"), static_cast<std::ptrdiff_t>(texts.size()));
    EXPECT_GT(compileSteps, 50);
    EXPECT_EQ(newPictures, compileSteps) << "the image follows the compile";
    int32_t points = 0;
    const common::Result<double> error = MeshRadiusError(h.DataRoot() + "data/slm", rig, points);
    ASSERT_TRUE(error.status.ok) << error.status.message;
    EXPECT_LE(error.value, 1.0);
    EXPECT_EQ(points, (kSteps - 1) * (rig.bottomRow - rig.topRow + 1));
}

// The review as a user runs it: the compile window's sliders step through the stored frames and
// set what the compile uses, its buttons register the markers, and the compile follows them.
TEST_F(QuillaneSession, TheCompileWindowReviewsTheTurnAndSetsTheCompile)
{
    Choose(kGeometryScan, false);
    RunTurn([this] { Child<QAction>(*h.form, "Initialize1")->trigger(); },
            [this] { Child<QAction>(*h.form, "StartScan1")->trigger(); });
    auto* window = static_cast<TclsCompilerSettingsForm*>(h.windows->Windows().compilerSettings);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->TrackBar3->maximum(), kSteps - 1);
    window->TrackBar1->setValue(rig.cameraAngle);
    window->TrackBar2->setValue(rig.centerMark);
    window->TrackBar4->setValue(10);
    window->ComboBox1->setCurrentIndex(0);

    // Each frame is loaded as the slider reaches it and processed with the window's settings:
    // a threshold above every pixel finds no laser line to mark.
    window->TrackBar3->setValue(0);
    window->Button3->click();
    window->TrackBar3->setValue(kSteps / 4);
    EXPECT_EQ(window->Label3->text().toStdString(), "Frame " + std::to_string(kSteps / 4));
    EXPECT_EQ(h.form->PanelText(1).toStdString(), " Scan Frame " + std::to_string(kSteps / 4));
    const QImage marked = Child<common::StretchedImage>(*h.form, "Image1")->Picture().copy();
    window->TrackBar4->setValue(255);
    EXPECT_NE(Child<common::StretchedImage>(*h.form, "Image1")->Picture(), marked);
    window->TrackBar4->setValue(10);
    EXPECT_EQ(Child<common::StretchedImage>(*h.form, "Image1")->Picture(), marked);
    window->TrackBar3->setValue(kSteps - 1);
    window->Button4->click();
    EXPECT_EQ(window->Label7->text().toStdString(), "Stop Frame Registered");
    const CompileSettings& values = h.form->State().CompileWindow.values;
    EXPECT_EQ(values.StartMarker, 0);
    EXPECT_EQ(values.StopMarker, kSteps - 1);

    // The compile takes the slider with it to the stop frame.
    window->TrackBar3->setValue(10);
    h.messages.answers = {MessageAnswer::No}; // no preview build
    Child<QAction>(*h.form, "CompileScan1")->trigger();
    ASSERT_TRUE(h.form->State().session.SessionCompiled)
        << ::testing::PrintToString(h.messages.Texts());
    EXPECT_EQ(window->TrackBar3->value(), kSteps - 1);
    EXPECT_EQ(window->Label3->text().toStdString(), "Frame " + std::to_string(kSteps - 1));
    int32_t points = 0;
    const common::Result<double> error = MeshRadiusError(h.DataRoot() + "data/slm", rig, points);
    ASSERT_TRUE(error.status.ok) << error.status.message;
    EXPECT_LE(error.value, 1.0);

    // Set for a recompile, the review starts again at frame 0, and the label says so.
    h.messages.answers = {MessageAnswer::Yes};
    Child<QAction>(*h.form, "Compiler1")->trigger();
    ASSERT_TRUE(h.form->State().session.Reviewing);
    EXPECT_EQ(window->TrackBar3->value(), 0);
    EXPECT_EQ(window->Label3->text().toStdString(), "Frame 0");

    // A new session clears the markers, and the result label with them.
    Child<QAction>(*h.form, "VideoOn1")->trigger();
    ASSERT_TRUE(h.form->State().video.LiveVideoOn);
    h.messages.answers = {MessageAnswer::Yes, MessageAnswer::Yes, MessageAnswer::Yes};
    Child<QAction>(*h.form, "Initialize1")->trigger();
    ASSERT_TRUE(h.form->State().session.SessionInitialized)
        << ::testing::PrintToString(h.messages.Texts());
    EXPECT_FALSE(h.form->State().CompileWindow.values.StopMarkerSet);
    EXPECT_EQ(window->Label7->text().toStdString(), "");
}

// "PC Control" cleared: the object is turned by hand while the camera runs. The session takes
// every frame as it comes, never steps the table or waits for it to settle, and goes on past a
// turn's frames until the memory buffer is full.
TEST_F(QuillaneSession, WithoutPCControlFramesAreTakenFreelyUntilTheBufferIsFull)
{
    camera1.SetVideoSize(3); // 320 x 240: a buffer of more frames than a turn's, in little memory
    Choose(kGeometryScan, false);
    h.Settings().process.PcControl = false;
    h.Settings().process.MemorySizeMB = 60;
    h.messages.answers = {MessageAnswer::Yes}; // "... Allow for Approx.: N Frames ... Proceed?"
    ASSERT_TRUE(StartCameraAndInitialize()) << ::testing::PrintToString(h.messages.Texts());
    ScannerState& state = h.form->State();
    ASSERT_GT(state.session.FrameCapacity, kSteps);
    h.board.ClearCommands();
    h.clock.sleeps.clear();

    Child<QAction>(*h.form, "StartScan1")->trigger();
    ASSERT_TRUE(state.session.Capturing);
    ASSERT_TRUE(WaitFor([&state] { return state.session.SessionStopped; }))
        << "stored " << state.session.FrameCounter << " frames";
    EXPECT_EQ(state.session.FrameCounter, state.session.FrameCapacity);
    EXPECT_EQ(CountStoredFrames(h.DataRoot()), state.session.FrameCapacity);
    const std::vector<std::string> texts = h.messages.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), kFrameLimitText), texts.end());
    const auto& commands = h.board.Commands();
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                            [](const platform::BoardReport& c) { return c[0] == 0x0B; }),
              0);
    EXPECT_EQ(h.board.TurntableAngle(), 0.0);
    EXPECT_EQ(h.clock.sleeps, std::vector<int>{200}); // Start's, after the outputs
}

TEST_F(QuillaneSession, ATextureTurnFromThePanelInMemoryGivesOneColumnPerFrame)
{
    Choose(kTextureScan, false);
    auto* panel = static_cast<TmsrScanSessionPanelForm*>(h.windows->Windows().scanSessionPanel);
    h.messages.answers = {MessageAnswer::Yes};
    RunTurn([panel] { panel->Button3->click(); }, [panel] { panel->Button4->click(); });
    EXPECT_EQ(CountStoredFrames(h.DataRoot()), kSteps);
    EXPECT_FALSE(h.board.LampOn());

    CompileWindowForTheScene(kSteps - 1);
    h.messages.answers = {MessageAnswer::Yes}; // preview the strip
    panel->Button6->click();
    ScannerState& state = h.form->State();
    ASSERT_TRUE(state.session.SessionCompiled) << ::testing::PrintToString(h.messages.Texts());
    const common::Result<FrameBitmap> strip = LoadFrameFile(h.DataRoot() + "data/st");
    ASSERT_TRUE(strip.status.ok) << strip.status.message;
    EXPECT_EQ(strip.value.width, kSteps - 1);
    EXPECT_EQ(strip.value.height, 480);
    EXPECT_EQ(Child<common::StretchedImage>(*h.form, "Image1")->Picture().width(), kSteps - 1);
    EXPECT_EQ(h.form->PanelText(0).toStdString(), " Texture Size 199x480");
    // A resize keeps the strip at its own shape.
    h.form->resize(1000, 700);
    QApplication::processEvents();
    const QSize image = Child<common::StretchedImage>(*h.form, "Image1")->size();
    EXPECT_NEAR(double(image.width()) / image.height(), 199.0 / 480.0, 0.02)
        << image.width() << "x" << image.height();
    // The video's frame size stays for the next session and the raw scan header.
    EXPECT_EQ(state.video.FrameWidth, 640);
    EXPECT_EQ(state.video.FrameHeight, 480);

    panel->Button7->click();
    EXPECT_EQ(h.form->PanelText(1).toStdString(), " Scan Session Canceled");
}

// Closing the window while a Hard Disc session stores frames, with Yes to clearing the store: the
// session ends before the clearing starts, so the frames the camera goes on taking reach no file,
// and the store is empty afterwards; nothing is left for a later session to take as its own.
TEST_F(QuillaneSession, ClosingDuringAHardDiscSessionEndsItBeforeTheStoreIsCleared)
{
    Choose(kGeometryScan, true);
    ASSERT_TRUE(StartCameraAndInitialize()) << ::testing::PrintToString(h.messages.Texts());
    ScannerState& state = h.form->State();
    Child<QAction>(*h.form, "StartScan1")->trigger();
    ASSERT_TRUE(state.session.Capturing);
    ASSERT_TRUE(WaitFor([&state] { return state.session.FrameCounter >= 20; }));
    ASSERT_TRUE(state.session.Capturing);
    ASSERT_TRUE(h.board.LaserOn());

    // From here each pump of the clearing lets the camera take its next frame and the window
    // handle it, as a running camera's frames arrive while the store is cleared.
    int framesTaken = 0;
    bool feeding = false;
    whilePumping = [&] {
        if (feeding)
            return;
        feeding = true;
        pacer.Allow();
        ++framesTaken;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pacer.Idle() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QApplication::processEvents();
        feeding = false;
    };
    const int32_t framesBeforeClose = state.session.FrameCounter;
    h.messages.entries.clear();
    h.messages.answers = {MessageAnswer::Yes, MessageAnswer::Yes}; // close; clear the store
    h.form->close();
    whilePumping = nullptr;

    EXPECT_EQ(h.terminated, 1);
    ASSERT_EQ(h.messages.Texts(), (std::vector<std::string>{
                                      " Close Harbelt Pelmora 3D Scanner?",
                                      "Clear Scan Session Buffer Frames on Disc Before Closing?"}));
    EXPECT_GT(framesTaken, 0) << "the camera went on while the store was cleared";
    EXPECT_EQ(state.session.FrameCounter, framesBeforeClose);
    EXPECT_FALSE(state.session.Capturing);
    EXPECT_FALSE(h.board.LaserOn());
    EXPECT_FALSE(h.board.LampOn());
    EXPECT_EQ(StoredFrameNumbers(h.DataRoot()), std::vector<int32_t>{});
}

// The rig's real clock, as the program runs it, noting each of its waits and the ticks of a timer
// of the test's that the window handled during each.
class NotedRigClock : public RigClock {
public:
    struct Wait {
        int ms = 0;
        int timerTicks = 0;
    };

    void Sleep(int milliseconds) override
    {
        waits.push_back({milliseconds, 0});
        ++m_waiting;
        m_clock.Sleep(milliseconds);
        --m_waiting;
    }
    int64_t TickCount() override { return m_clock.TickCount(); }
    // The wait under way waits `ms` milliseconds.
    bool Waiting(int ms) const { return m_waiting > 0 && waits.back().ms == ms; }
    // The test's timer ticked: counted for the wait under way, if any.
    void NoteTimerTick()
    {
        if (m_waiting > 0)
            ++waits.back().timerTicks;
    }

    std::vector<Wait> waits;

private:
    SteadyRigClock m_clock;
    int m_waiting = 0;
};

// A session on the rig's real clock: its waits take real time.
class QuillaneSessionOnTheRigClock : public QuillaneSession {
protected:
    void SetUp() override
    {
        h.rigClock = &rigClock;
        QuillaneSession::SetUp();
    }

    NotedRigClock rigClock;
};

// At the shipped USB Step Rate 50 every step command is followed by a 204 ms wait. Through the
// whole PC-controlled session the window goes on handling its events: a timer that is due at
// once, again and again, fires over and over during each of these waits (a wait that blocked the
// window, or looked at its events only as it began and ended, would hear it twice at most), and
// Stop chosen from the Scan menu during one ends the session there, after the pulse under way,
// with no further pulse and the laser off.
TEST_F(QuillaneSessionOnTheRigClock, ResponsiveWhileTheTurntableStepsAndStopsBetweenPulses)
{
    Choose(kGeometryScan, true);
    auto* device = static_cast<TpciPCControlSettingsForm*>(h.windows->Windows().deviceSettings);
    device->TrackBar2->setValue(50); // USB Step Rate
    // Picked as the user picks them: full steps, 2 pulses a frame of a 200-step turn, and 400
    // steps a revolution.
    for (QComboBox* box : {device->ComboBox3, device->ComboBox4}) {
        box->setCurrentIndex(0);
        emit box->activated(0);
    }
    device->TrackBar3->setValue(100); // settle time
    const int stepWaitMs = UsbDelayForRate(50);
    ASSERT_TRUE(StartCameraAndInitialize()) << ::testing::PrintToString(h.messages.Texts());
    ScannerState& state = h.form->State();

    std::size_t stopWait = 0; // the wait during which Stop was chosen, + 1
    bool stopChosen = false;
    auto chooseStop = [&] {
        stopChosen = true;
        Child<QAction>(*h.form, "StopScan1")->trigger();
    };
    constexpr int32_t kFramesBeforeStop = 4;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        rigClock.NoteTimerTick();
        if (!stopChosen && state.session.FrameCounter >= kFramesBeforeStop &&
            rigClock.Waiting(stepWaitMs)) {
            stopWait = rigClock.waits.size();
            chooseStop();
        }
    });
    timer.start();
    h.board.ClearCommands();
    Child<QAction>(*h.form, "StartScan1")->trigger();
    ASSERT_TRUE(state.session.Capturing);
    // A window that never handles the timer during a wait gets its Stop between two frames.
    ASSERT_TRUE(WaitFor([&] {
        if (!stopChosen && state.session.FrameCounter > kFramesBeforeStop)
            chooseStop();
        return !state.session.Capturing;
    }));
    timer.stop();

    // Two step waits a frame; Stop comes in the first of the frame it is chosen in.
    std::size_t stepWaits = 0;
    for (const NotedRigClock::Wait& wait : rigClock.waits) {
        if (wait.ms != stepWaitMs)
            continue;
        ++stepWaits;
        EXPECT_GT(wait.timerTicks, 2) << "step wait " << stepWaits;
    }
    ASSERT_GE(stepWaits, std::size_t{2 * kFramesBeforeStop - 1});

    ASSERT_GT(stopWait, 0u) << "Stop was not chosen during a wait";
    EXPECT_EQ(rigClock.waits.size(), stopWait) << "no wait after the one Stop came in";
    EXPECT_TRUE(state.session.SessionStopped);
    EXPECT_EQ(CountStoredFrames(h.DataRoot()), state.session.FrameCounter);
    EXPECT_FALSE(h.board.LaserOn());
    const auto& commands = h.board.Commands();
    const auto laserOff = std::find(commands.begin(), commands.end(),
                                    platform::BoardReport{0x01, 0x00, 0, 0, 0, 0, 0, 0});
    ASSERT_NE(laserOff, commands.end());
    EXPECT_EQ(std::count_if(laserOff, commands.end(),
                            [](const platform::BoardReport& c) { return c[0] == 0x0B; }),
              0);
}

// The frames folder fills up in the middle of a Hard Disc turn: the session stops at the frame
// that did not fit, with the laser off and a box saying why, instead of trying that frame again
// for ever; no frame name is left holding an empty file.
TEST_F(QuillaneSession, AFullFramesFolderStopsTheSessionWithABox)
{
    // Room for the trial frame and about a dozen 640 x 480 bitmaps.
    SmallFileSystem disc(h.DataRoot() + "frames", 12u << 20);
    if (!disc.Mounted())
        GTEST_SKIP() << "no privilege to mount a small file system";
    Choose(kGeometryScan, true);
    ASSERT_TRUE(StartCameraAndInitialize()) << ::testing::PrintToString(h.messages.Texts());
    ScannerState& state = h.form->State();
    h.messages.entries.clear();
    Child<QAction>(*h.form, "StartScan1")->trigger();
    ASSERT_TRUE(state.session.Capturing);
    ASSERT_TRUE(WaitFor([&state] { return !state.session.Capturing; }, 30000))
        << "still capturing at frame " << state.session.FrameCounter;

    const int32_t stored = state.session.FrameCounter;
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, kSteps);
    EXPECT_FALSE(state.session.SessionStarted);
    EXPECT_FALSE(h.board.LaserOn());
    EXPECT_FALSE(h.board.LampOn());
    ASSERT_FALSE(h.messages.entries.empty());
    EXPECT_EQ(h.messages.Texts()[0], "Scan Session Stopped. Scan Frame " + std::to_string(stored) +
                                         " Could Not be Stored. Cannot write " +
                                         StoredFramePath(h.DataRoot(), stored).string() +
                                         ": No space left on device.");
    for (const auto& entry : std::filesystem::directory_iterator(h.DataRoot() + "frames")) {
        if (entry.path() == FrameStoreLockPath(h.DataRoot()))
            continue; // the session's hold on the store, empty by nature
        EXPECT_GT(entry.file_size(), 0u) << entry.path();
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
    }
}

} // namespace
