// A PC-controlled scan session running in Quillane's real main window, with its real preview and
// the simulated rig: whatever ends the program in the middle of a turntable step (or of the USB
// test) leaves the rig at rest with the board's stop command last, the commands that would stop
// or switch the session's video or speak to its board in between are refused with a status text,
// and a laser switched during a step goes out once the step is done.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/qt/StretchedImage.h"
#include "common/qt/TerminationSignals.h"
#include "scanner/acquisition/compute/msrFrameBitmap.h"
#include "scanner/acquisition/session/msrScanSession.h"
#include "scanner/acquisition/windows/clsProcessSettingsFormPM.h"
#include "scanner/acquisition/windows/dcSetDevicesFormPM.h"
#include "scanner/acquisition/windows/dcVideoCapturePanelFormPM.h"
#include "scanner/acquisition/windows/msrSetDeviceFormPM.h"
#include "scanner/acquisition/windows/msrVideoPlayerPanelFormPM.h"
#include "scanner/acquisition/windows/pciPCControlSettingsFormPM.h"
#include "scanner/acquisition/windows/pciRigClock.h"
#include "scanner/app/msrVideoGrabber.h"
#include "scanner/app/msrVideoSources.h"
#include "scanner/rigsim/SimulatedCamera.h"
#include "tests/scanner/app/QuillanePreviewFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/NamedChild.h"

using namespace scanner;
using common::MessageAnswer;
using platform::BoardReport;

namespace {

const BoardReport kLampOff{0x02, 0x00, 0, 0, 0, 0, 0, 0};
const BoardReport kLaserOff{0x01, 0x00, 0, 0, 0, 0, 0, 0};

bool StepCommand(const BoardReport& command)
{
    return command[0] == 0x0B;
}

// What a running session sends: motor steps, the laser and the lamp.
bool SessionCommand(const BoardReport& command)
{
    return StepCommand(command) || command[0] == 0x01 || command[0] == 0x02;
}

std::string BoardLog(const std::vector<BoardReport>& commands)
{
    std::string log;
    for (const BoardReport& command : commands) {
        char bytes[8];
        std::snprintf(bytes, sizeof bytes, "%02X %02X ", command[0], command[1]);
        log += std::string(bytes) + "| ";
    }
    return log;
}

// Quillane's window with its preview and the simulated camera on camera 1, set for a
// PC-controlled Geometry scan through the simulated USB board on the Hard Disc.
class QuillaneRunningSession : public QuillanePreview {
protected:
    void SetUp() override
    {
        // The video file a user picks in the player's open dialog.
        h.services.chooseVideoFile = [this](QWidget*, const QString&) {
            return std::optional<QString>(QString::fromStdString(h.DataRoot() + "video/take.avi"));
        };
        QuillanePreview::SetUp();
        h.board.FindDevices();
        h.form->SetVideoComponents(&camera1, &camera2);
        ProcessSettings& s = h.Settings().process;
        s.PcControl = true;
        s.UseParallelPort = false;
        s.BufferOnDisc = true;
        s.ScanResolution = 200;
        s.StackFilter = -1;
        s.FrameFormat = kUncompressedFrames;
        s.ScanKind = kGeometryScan;
        h.messages.entries.clear();
    }

    void TearDown() override
    {
        // The components go after the windows that use them.
        QuillanePreview::TearDown();
    }

    TpciPCControlSettingsForm& DeviceWindow()
    {
        return *static_cast<TpciPCControlSettingsForm*>(h.windows->Windows().deviceSettings);
    }

    // The camera on and its picture shown, then Scan > Initialize.
    void VideoOnAndInitialize()
    {
        Child<QAction>(*h.form, "VideoOn1")->trigger();
        ASSERT_TRUE(h.form->State().video.LiveVideoOn);
        ASSERT_TRUE(WaitFor([this] {
            return !Child<common::StretchedImage>(*h.form, "Image1")->Picture().isNull();
        }));
        Child<QAction>(*h.form, "Initialize1")->trigger();
        ASSERT_TRUE(h.form->State().session.SessionInitialized)
            << ::testing::PrintToString(h.messages.Texts());
        h.messages.entries.clear();
    }

    int StepCommands() const
    {
        const std::vector<BoardReport>& c = h.board.Commands();
        return static_cast<int>(std::count_if(c.begin(), c.end(), StepCommand));
    }

    // The shipped USB Step Rate, and picked as the user picks them: full steps, 400 steps a
    // revolution, so a frame of the 200-step turn takes 2 pulses.
    void TwoPulsesAFrame()
    {
        TpciPCControlSettingsForm& device = DeviceWindow();
        device.TrackBar2->setValue(50);
        for (QComboBox* box : {device.ComboBox3, device.ComboBox4}) {
            box->setCurrentIndex(0);
            emit box->activated(0);
        }
        device.TrackBar3->setValue(100); // settle time
    }

    SimulatedCamera source1{PoseOfBoard(h.board)};
    SimulatedCamera source2{PoseOfBoard(h.board)};
    VideoGrabber camera1{source1, PictureAdjuster(), VideoGrabberParts{true, nullptr}};
    VideoGrabber camera2{source2, PictureAdjuster()};
};

// ---------------------------------------------------------------------------------------------
// The end of the program in the middle of a turntable step

// The rig's real clock, as the program runs it, noting each wait. `atWait` runs as a wait begins:
// an event it posts or a signal it raises is handled inside that wait. While `holdWhile` answers
// true the wait goes on past its time, as a slower step rate's would, so what `atWait` started
// surely comes inside it.
class HeldRigClock : public RigClock {
public:
    void Sleep(int milliseconds) override
    {
        waits.push_back(milliseconds);
        if (atWait)
            atWait(milliseconds);
        m_clock.Sleep(milliseconds);
        constexpr int kLongestHoldMs = 20000; // a guard against a hang, not a timing
        for (int held = 0; held < kLongestHoldMs && holdWhile && holdWhile(); ++held)
            m_clock.Sleep(1);
    }
    int64_t TickCount() override { return m_clock.TickCount(); }

    std::vector<int> waits;
    std::function<void(int milliseconds)> atWait;
    std::function<bool()> holdWhile;

private:
    SteadyRigClock m_clock;
};

// The roads that end the scanner.
enum class EndRoad { Exit, TerminationSignal, CloseButton };

struct EndCase {
    const char* name;
    EndRoad road;
};

// The program ended by the case's road while the rig waits, on the rig's real clock.
class EndWhileTheRigWaits : public QuillaneRunningSession,
                            public ::testing::WithParamInterface<EndCase> {
protected:
    void SetUp() override
    {
        h.rigClock = &clock;
        QuillaneRunningSession::SetUp();
        TwoPulsesAFrame();
    }

    // The road the case takes; called as a step wait begins.
    void End()
    {
        switch (GetParam().road) {
        case EndRoad::Exit:
            QTimer::singleShot(0, h.form.get(),
                               [this] { Child<QAction>(*h.form, "Exit1")->trigger(); });
            return;
        case EndRoad::TerminationSignal:
            ASSERT_EQ(::raise(SIGTERM), 0);
            return;
        case EndRoad::CloseButton:
            QTimer::singleShot(0, h.form.get(), [this] { h.form->close(); });
            return;
        }
    }

    // A termination request is answered as the program answers it.
    void AnswerTermination()
    {
        if (GetParam().road != EndRoad::TerminationSignal)
            return;
        termination.emplace();
        ASSERT_TRUE(termination->Watching());
        termination->Answer([this] { h.form->TerminateScanner(); });
    }

    HeldRigClock clock;
    std::optional<common::TerminationSignals> termination;
};

class EndDuringAStep : public EndWhileTheRigWaits {};

// A turntable step waits 204 ms after each of its pulses, with the window's events running. The
// end comes in the wait after a frame's first pulse: the second pulse is never sent, the laser
// and the lamp go off, and the board's stop command is the last it hears.
TEST_P(EndDuringAStep, LeavesTheRigAtRestWithTheStopLast)
{
    ASSERT_NO_FATAL_FAILURE(AnswerTermination());
    ASSERT_NO_FATAL_FAILURE(VideoOnAndInitialize());
    ScannerState& state = h.form->State();
    const int stepWaitMs = UsbDelayForRate(50);
    std::size_t endWait = 0; // the wait the end came in, counted from 1
    clock.atWait = [&](int ms) {
        if (endWait != 0 || ms != stepWaitMs || state.session.FrameCounter < 2 ||
            StepCommands() % 2 == 0)
            return;
        endWait = clock.waits.size();
        End();
    };
    clock.holdWhile = [&] { return endWait != 0 && h.terminated == 0; };
    h.messages.answers = {MessageAnswer::Yes, MessageAnswer::No}; // close; keep the frames
    h.board.ClearCommands();
    Child<QAction>(*h.form, "StartScan1")->trigger();
    ASSERT_TRUE(state.session.Capturing);
    ASSERT_TRUE(WaitFor([this] { return h.terminated == 1; }, 60000));
    clock.atWait = nullptr;
    clock.holdWhile = nullptr;

    ASSERT_NE(endWait, 0u);
    const std::vector<BoardReport>& commands = h.board.Commands();
    ASSERT_GE(commands.size(), 4u);
    const std::vector<BoardReport> last(commands.end() - 4, commands.end());
    EXPECT_TRUE(StepCommand(last[0])) << BoardLog(commands);
    EXPECT_EQ(last[1], kLampOff) << BoardLog(commands);
    EXPECT_EQ(last[2], kLaserOff) << BoardLog(commands);
    EXPECT_EQ(last[3], kUsbShutdown) << BoardLog(commands);
    EXPECT_EQ(clock.waits.size(), endWait) << "no wait after the one the end came in";
    EXPECT_FALSE(h.board.LaserOn());
    EXPECT_FALSE(h.board.LampOn());
    EXPECT_FALSE(state.session.Capturing);
}

const EndCase kEndRoads[] = {{"FileExit", EndRoad::Exit},
                             {"Sigterm", EndRoad::TerminationSignal},
                             {"CloseButton", EndRoad::CloseButton}};

INSTANTIATE_TEST_SUITE_P(Roads, EndDuringAStep, ::testing::ValuesIn(kEndRoads),
                         CaseNameFrom<&EndCase::name>());

class EndDuringTheUsbTest : public EndWhileTheRigWaits {};

// The USB "Run" test sends rounds of 13 step commands, each followed by its wait, with the
// window's events running. The end comes in the wait after the third command of a round: the
// round goes no further, and the board's stop command is the last it hears.
TEST_P(EndDuringTheUsbTest, EndsTheRoundWithTheStopLast)
{
    ASSERT_NO_FATAL_FAILURE(AnswerTermination());
    TpciPCControlSettingsForm& device = DeviceWindow();
    Child<QAction>(*h.form, "DeviceInterface1")->trigger();
    device.Button3->click(); // "Detect"
    ASSERT_TRUE(h.Settings().device.Rig.UsbPortInitialized);
    const int stepWaitMs = UsbDelayForRate(50);
    std::size_t endWait = 0; // the wait the end came in, counted from 1
    bool waitedAfterTheEnd = false;
    clock.atWait = [&](int ms) {
        if (endWait != 0) {
            // A round that goes on after the end would go on for ever: the test stops it.
            waitedAfterTheEnd = true;
            if (device.Button4->text() == "Stop")
                device.Button4->click();
            return;
        }
        if (ms != stepWaitMs || StepCommands() != 3)
            return;
        endWait = clock.waits.size();
        End();
    };
    clock.holdWhile = [&] { return endWait != 0 && h.terminated == 0; };
    h.messages.answers = {MessageAnswer::Yes}; // " Close Harbelt Pelmora 3D Scanner?"
    h.board.ClearCommands();
    device.Button4->click(); // "Run": returns when the test ends
    clock.atWait = nullptr;
    clock.holdWhile = nullptr;

    ASSERT_NE(endWait, 0u);
    EXPECT_EQ(h.terminated, 1);
    const std::vector<BoardReport>& commands = h.board.Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), kUsbShutdown) << BoardLog(commands);
    EXPECT_EQ(StepCommands(), 3) << BoardLog(commands);
    EXPECT_FALSE(waitedAfterTheEnd) << "the round went on after the end";
    EXPECT_EQ(device.Button4->text(), "Run");
}

INSTANTIATE_TEST_SUITE_P(Roads, EndDuringTheUsbTest, ::testing::ValuesIn(kEndRoads),
                         CaseNameFrom<&EndCase::name>());

// ---------------------------------------------------------------------------------------------
// Commands refused while the session captures

enum class Command {
    VideoOffMenu,
    CapturePanelVideoOff,
    SetDeviceWindowVideoOff,
    SetDeviceWindowResolution,
    SetDevicesWindowResolution,
    SetGraphicsMode,
    OpenScan,
    OpenTexture,
    OpenVideoFileMenu,
    PlayerPanelOpen,
    RecordVideoMenu,
    CapturePanelRecord,
    Detect,
    UsbTestRun
};

struct RefusalCase {
    const char* name;
    Command command;
    bool duringStartsWait; // given while Start waits for the outputs it switched
    const char* refusal;   // status panel 2
};

class RefusedWhileScanning : public QuillaneRunningSession,
                             public ::testing::WithParamInterface<RefusalCase> {
protected:
    // The command as a user gives it; each would stop the camera (after a question answered Yes)
    // or talk to the board.
    void Give(Command command)
    {
        switch (command) {
        case Command::VideoOffMenu:
            Child<QAction>(*h.form, "VideoOff1")->trigger();
            return;
        case Command::CapturePanelVideoOff: {
            auto* panel =
                static_cast<TdcVideoCapturePanelForm*>(h.windows->Windows().videoCapturePanel);
            ASSERT_EQ(panel->Button4->text(), "Video Off");
            panel->Button4->click();
            EXPECT_EQ(panel->Button4->text(), "Video Off");
            return;
        }
        case Command::SetDeviceWindowVideoOff: {
            Child<QAction>(*h.form, "SetDevice1")->trigger();
            TmsrSetDeviceForm* window = h.windows->Windows().video.setDevice;
            ASSERT_TRUE(window->isVisible());
            window->Button2->click();
            return;
        }
        case Command::SetDeviceWindowResolution:
            Child<QAction>(*h.form, "SetDevice1")->trigger();
            ASSERT_TRUE(h.windows->Windows().video.setDevice->isVisible());
            ChooseAnotherSize(*h.windows->Windows().video.setDevice->ComboBox2);
            return;
        case Command::SetDevicesWindowResolution:
            Child<QAction>(*h.form, "SetDevices1")->trigger();
            ASSERT_TRUE(h.windows->Windows().video.setDevices->isVisible());
            ChooseAnotherSize(*h.windows->Windows().video.setDevices->ComboBox2);
            return;
        case Command::SetGraphicsMode:
            h.messages.answers = {MessageAnswer::Yes}; // "Start Graphics Mode?"
            Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
            return;
        case Command::OpenScan:
            h.messages.answers = {MessageAnswer::Yes}; // "Start Graphics Mode?"
            Open(SampleScan());
            return;
        case Command::OpenTexture: {
            const std::string texture = h.DataRoot() + "scans/strip.bmp";
            ASSERT_TRUE(SaveBmpFile(MakeFrame(64, 48), texture).ok);
            h.chosenFile = QString::fromStdString(texture);
            Child<QAction>(*h.form, "OpenTexture1")->trigger();
            return;
        }
        case Command::OpenVideoFileMenu:
            Child<QAction>(*h.form, "OpenVideoFile1")->trigger();
            return;
        case Command::PlayerPanelOpen:
            h.windows->Windows().video.playerPanel->Button1->click();
            return;
        case Command::RecordVideoMenu:
            // "Video Save Path Not Registered. Proceed with Recording?"
            h.messages.answers = {MessageAnswer::Yes};
            Child<QAction>(*h.form, "RecordVideo1")->trigger();
            return;
        case Command::CapturePanelRecord:
            h.messages.answers = {MessageAnswer::Yes};
            static_cast<TdcVideoCapturePanelForm*>(h.windows->Windows().videoCapturePanel)
                ->Button8->click();
            return;
        case Command::Detect:
            DeviceWindow().Button3->click();
            return;
        case Command::UsbTestRun: {
            // A test that ran would step until "Run" is pressed again: its first pause presses
            // it.
            QPushButton* run = DeviceWindow().Button4;
            h.clock.during = [run] {
                if (run->text() == "Stop")
                    run->click();
            };
            run->click();
            h.clock.during = nullptr;
            EXPECT_EQ(run->text(), "Run");
            return;
        }
        }
    }

    // Picks another item of a camera 1 size list as a user picks it; the list shows the size
    // camera 1 runs at again once the choice is refused.
    void ChooseAnotherSize(QComboBox& sizes)
    {
        const int running = sizes.currentIndex();
        ASSERT_GE(running, 0);
        ASSERT_GE(sizes.count(), 2);
        const int other = (running + 1) % sizes.count();
        sizes.setCurrentIndex(other);
        emit sizes.activated(other);
        EXPECT_EQ(sizes.currentIndex(), running);
    }
};

// The command is refused with the status text and nothing else: no box, no board command, the
// camera and the capture go on, and the session's commands to the board stay its own.
TEST_P(RefusedWhileScanning, LeavesTheSessionCapturingAndTheBoardToTheSession)
{
    const RefusalCase c = GetParam();
    Child<QAction>(*h.form, "DeviceInterface1")->trigger(); // the rig's window, as a user has it
    ASSERT_NO_FATAL_FAILURE(VideoOnAndInitialize());
    ScannerState& state = h.form->State();
    h.board.ClearCommands();
    std::size_t commandsBefore = 0;
    std::size_t commandsAfter = 0;
    int32_t framesBefore = 0;
    bool given = false;
    auto give = [&] {
        given = true;
        commandsBefore = h.board.Commands().size();
        framesBefore = state.session.FrameCounter;
        h.messages.entries.clear();
        Give(c.command);
        commandsAfter = h.board.Commands().size();
    };
    if (c.duringStartsWait) {
        h.clock.during = [&] {
            if (!given && h.clock.sleeps.back() == 200)
                give();
        };
    }
    Child<QAction>(*h.form, "StartScan1")->trigger();
    h.clock.during = nullptr;
    ASSERT_TRUE(state.session.Capturing);
    if (!c.duringStartsWait) {
        ASSERT_TRUE(WaitFor([&state] { return state.session.FrameCounter >= 2; }));
        give();
    }
    ASSERT_TRUE(given);

    EXPECT_EQ(h.form->PanelText(2).toStdString(), c.refusal);
    EXPECT_EQ(h.messages.Texts(), std::vector<std::string>{});
    EXPECT_EQ(commandsAfter, commandsBefore) << "the refused command spoke to the board";
    EXPECT_TRUE(state.video.LiveVideoOn);
    EXPECT_FALSE(state.view.GraphicsMode);
    EXPECT_TRUE(state.session.Capturing);
    EXPECT_TRUE(WaitFor([&] { return state.session.FrameCounter >= framesBefore + 3; }))
        << "the capture stalled at frame " << state.session.FrameCounter;

    Child<QAction>(*h.form, "StopScan1")->trigger();
    EXPECT_TRUE(state.session.SessionStopped);
    EXPECT_FALSE(h.board.LaserOn());
    const std::vector<BoardReport>& commands = h.board.Commands();
    EXPECT_TRUE(std::all_of(commands.begin(), commands.end(), SessionCommand))
        << BoardLog(commands);
}

constexpr const char* kVideoOffRefused =
    " Video Off Refused. Scan Session Running. Stop or Cancel the Scan First";
constexpr const char* kResolutionRefused =
    " Resolution Change Refused. Scan Session Running. Stop or Cancel the Scan First";
constexpr const char* kOpenVideoRefused =
    " Open Video File Refused. Scan Session Running. Stop or Cancel the Scan First";
constexpr const char* kRecordRefused =
    " Record Video Refused. Scan Session Running. Stop or Cancel the Scan First";

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedWhileScanning,
    ::testing::Values(
        RefusalCase{"VideoMenuVideoOff", Command::VideoOffMenu, false, kVideoOffRefused},
        RefusalCase{"VideoOffDuringStartsWait", Command::VideoOffMenu, true, kVideoOffRefused},
        RefusalCase{"CapturePanelVideoOff", Command::CapturePanelVideoOff, false, kVideoOffRefused},
        RefusalCase{"SetDeviceWindowVideoOff", Command::SetDeviceWindowVideoOff, false,
                    kVideoOffRefused},
        RefusalCase{"SetDeviceWindowResolution", Command::SetDeviceWindowResolution, false,
                    kResolutionRefused},
        RefusalCase{"ResolutionDuringStartsWait", Command::SetDeviceWindowResolution, true,
                    kResolutionRefused},
        RefusalCase{"SetDevicesWindowResolution", Command::SetDevicesWindowResolution, false,
                    kResolutionRefused},
        RefusalCase{"SetGraphicsMode", Command::SetGraphicsMode, false,
                    " Set Graphics Mode Refused. Scan Session Running. Stop or Cancel the Scan "
                    "First"},
        RefusalCase{"OpenScan", Command::OpenScan, false,
                    " Open Scan Refused. Scan Session Running. Stop or Cancel the Scan First"},
        RefusalCase{"OpenTexture", Command::OpenTexture, false,
                    " Open Texture Refused. Scan Session Running. Stop or Cancel the Scan First"},
        RefusalCase{"OpenVideoFileMenu", Command::OpenVideoFileMenu, false, kOpenVideoRefused},
        RefusalCase{"OpenVideoFileDuringStartsWait", Command::OpenVideoFileMenu, true,
                    kOpenVideoRefused},
        RefusalCase{"PlayerPanelOpen", Command::PlayerPanelOpen, false, kOpenVideoRefused},
        RefusalCase{"RecordVideoMenu", Command::RecordVideoMenu, false, kRecordRefused},
        RefusalCase{"CapturePanelRecord", Command::CapturePanelRecord, false, kRecordRefused},
        RefusalCase{"Detect", Command::Detect, false,
                    " Detect Device Refused. Scan Session Running. Stop or Cancel the Scan First"},
        RefusalCase{"UsbTestRun", Command::UsbTestRun, false,
                    " USB Test Refused. Scan Session Running. Stop or Cancel the Scan First"}),
    CaseNameFrom<&RefusalCase::name>());

// ---------------------------------------------------------------------------------------------
// The USB test and the outputs beside a session

// The test's step commands would go between the session's: Start is refused while it runs and
// sends nothing, and once the test is stopped Start starts the session.
TEST_F(QuillaneRunningSession, StartScanWhileTheUsbTestRunsIsRefused)
{
    Child<QAction>(*h.form, "DeviceInterface1")->trigger();
    ASSERT_NO_FATAL_FAILURE(VideoOnAndInitialize());
    ScannerState& state = h.form->State();
    QPushButton* run = DeviceWindow().Button4;
    h.board.ClearCommands();
    bool given = false;
    h.clock.during = [&] {
        if (given || StepCommands() != 3)
            return;
        given = true;
        Child<QAction>(*h.form, "StartScan1")->trigger();
        run->click(); // "Stop"
    };
    run->click(); // "Run": returns when the test ends
    h.clock.during = nullptr;
    ASSERT_TRUE(given);

    EXPECT_EQ(h.form->PanelText(2).toStdString(),
              " Start Scan Refused. USB Test Running. Stop the USB Test First");
    EXPECT_FALSE(state.session.Capturing);
    EXPECT_TRUE(state.session.SessionInitialized);
    const std::vector<BoardReport>& commands = h.board.Commands();
    EXPECT_TRUE(std::all_of(commands.begin(), commands.end(), StepCommand)) << BoardLog(commands);
    EXPECT_EQ(h.messages.Texts(), std::vector<std::string>{});

    Child<QAction>(*h.form, "StartScan1")->trigger();
    EXPECT_TRUE(state.session.Capturing);
    Child<QAction>(*h.form, "StopScan1")->trigger();
    EXPECT_FALSE(h.board.LaserOn());
}

// The Process Settings window's "Laser On" box clicked while a turntable step waits between its
// pulses: the step's pulses, which carry the laser's line as the step began, go out first, then
// the laser command, so the laser is off from then on and the box shows it.
TEST_F(QuillaneRunningSession, TheLaserSwitchedDuringAStepGoesOutOnceTheStepIsDone)
{
    TwoPulsesAFrame();
    Child<QAction>(*h.form, "Process1")->trigger();
    auto* process = static_cast<TclsProcessSettingsForm*>(h.windows->Windows().processSettings);
    ASSERT_TRUE(process->isVisible());
    ASSERT_NO_FATAL_FAILURE(VideoOnAndInitialize());
    ScannerState& state = h.form->State();
    h.board.ClearCommands();
    Child<QAction>(*h.form, "StartScan1")->trigger();
    ASSERT_TRUE(state.session.Capturing);
    ASSERT_TRUE(process->CheckBox2->isChecked()) << "Start switched the laser on";

    const int stepWaitMs = UsbDelayForRate(50);
    int32_t framesAtTheClick = -1;
    h.clock.during = [&] {
        if (framesAtTheClick >= 0 || state.session.FrameCounter < 2 ||
            h.clock.sleeps.back() != stepWaitMs || StepCommands() % 2 == 0)
            return;
        framesAtTheClick = state.session.FrameCounter;
        process->CheckBox2->click();
    };
    ASSERT_TRUE(WaitFor([&] {
        return framesAtTheClick >= 0 && state.session.FrameCounter >= framesAtTheClick + 2;
    })) << "the capture stalled at frame "
        << state.session.FrameCounter;
    h.clock.during = nullptr;

    EXPECT_FALSE(h.board.LaserOn());
    EXPECT_FALSE(process->CheckBox2->isChecked());
    EXPECT_TRUE(state.session.Capturing);
    const std::vector<BoardReport>& commands = h.board.Commands();
    const auto laserOff = std::find(commands.begin(), commands.end(), kLaserOff);
    ASSERT_NE(laserOff, commands.end()) << BoardLog(commands);
    EXPECT_EQ(std::count_if(commands.begin(), laserOff, StepCommand) % 2, 0)
        << "the laser command went between a step's pulses: " << BoardLog(commands);
    EXPECT_TRUE(std::none_of(laserOff, commands.end(),
                             [](const BoardReport& c) { return StepCommand(c) && (c[1] & 0x08); }))
        << "a step switched the laser on again: " << BoardLog(commands);
    Child<QAction>(*h.form, "StopScan1")->trigger();
    EXPECT_TRUE(state.session.SessionStopped);
}

} // namespace
