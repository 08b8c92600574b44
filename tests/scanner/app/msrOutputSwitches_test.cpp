// The Process Settings window's "Laser On" and "Lamp On" boxes in the scanner's main window, over
// the simulated board: a box shows its output as the board has it. A click the board does not
// take leaves the box as it was and says why in status panel 2; a scan session that switches the
// outputs moves the boxes with them.
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QString>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scanner/acquisition/session/msrScanSession.h"
#include "tests/scanner/acquisition/video/VideoFakes.h"
#include "tests/scanner/app/ScannerHarness.h"
#include "tests/support/CaseNames.h"
#include "tests/support/NamedChild.h"

using namespace scanner;

namespace {

constexpr const char* kDetectFirst = "Detect the Board in Device Interface Settings";

class OutputSwitches : public ::testing::Test {
protected:
    void SetUp() override
    {
        camera1.width = 80;
        camera1.height = 60;
        h.Create();
        h.form->SetVideoComponents(&camera1, &camera2);
        h.form->resize(1200, 900);
        h.form->show();
        QCoreApplication::processEvents();
        h.messages.entries.clear();
        // Both settings windows open, as the user reaches them from the Scan menu.
        Child<QAction>(*h.form, "Process1")->trigger();
        Child<QAction>(*h.form, "DeviceInterface1")->trigger();
    }

    QWidget& ProcessWindow() { return *h.windows->Windows().processSettings; }
    QCheckBox& LaserBox() { return *Child<QCheckBox>(ProcessWindow(), "CheckBox2"); }
    QCheckBox& LampBox() { return *Child<QCheckBox>(ProcessWindow(), "CheckBox3"); }
    std::string Refusal() { return h.form->PanelText(2).toStdString(); }

    // The Device Interface Settings window's "Detect" button.
    void Detect() { Child<QPushButton>(*h.windows->Windows().deviceSettings, "Button3")->click(); }

    // Both boxes show what the simulated board's outputs are.
    void ExpectBoxesShowTheBoard(const char* when)
    {
        EXPECT_EQ(LaserBox().isChecked(), h.board.LaserOn()) << when;
        EXPECT_EQ(LampBox().isChecked(), h.board.LampOn()) << when;
    }

    // Camera 1 delivers a frame, as its capture thread would.
    void DeliverFrame()
    {
        ASSERT_NE(camera1.events, nullptr);
        camera1.events->FrameCaptureCompleted(MakeFrame(80, 60), true, ++frameNumber);
    }

    // Live video and a PC-controlled session over the USB board, buffered on disc: Initialize
    // from the Scan menu, which detects the board.
    void Initialize(int scanKind)
    {
        ProcessSettings& s = h.Settings().process;
        s.PcControl = true;
        s.UseParallelPort = false;
        s.BufferOnDisc = true;
        s.ScanResolution = 200;
        s.FrameFormat = kUncompressedFrames;
        s.ScanKind = scanKind;
        Child<QAction>(*h.form, "VideoOn1")->trigger();
        ASSERT_TRUE(h.form->State().video.LiveVideoOn);
        DeliverFrame();
        Child<QAction>(*h.form, "Initialize1")->trigger();
        ASSERT_TRUE(h.form->State().session.SessionInitialized)
            << ::testing::PrintToString(h.messages.Texts());
    }

    FakeComponent camera1{"USB Camera"};
    FakeComponent camera2{"Second Camera"};
    ScannerHarness h;
    int64_t frameNumber = 0;
};

class OutputSwitchesUnreached;

// A click that cannot reach the board, and what panel 2 says about it.
struct UnreachedCase {
    const char* name;
    const char* box; // "CheckBox2" laser, "CheckBox3" lamp
    // How the board came to miss the command.
    std::function<void(OutputSwitchesUnreached&)> boardState;
    std::string refusal;
};

void PrintTo(const UnreachedCase& c, std::ostream* os)
{
    *os << c.name;
}

class OutputSwitchesUnreached : public OutputSwitches,
                                public ::testing::WithParamInterface<UnreachedCase> {
public:
    // The fixture's steps, for the table's rows.
    void DetectBoard() { Detect(); }
    platform::SimulatedIoBoard& Board() { return h.board; }
};

TEST_P(OutputSwitchesUnreached, LeaveTheBoxAsItWasAndSayWhy)
{
    const UnreachedCase& c = GetParam();
    c.boardState(*this);
    h.board.ClearCommands();
    auto& box = *Child<QCheckBox>(ProcessWindow(), c.box);
    for (int click = 0; click < 2; ++click) {
        box.click();
        EXPECT_FALSE(box.isChecked()) << "click " << click;
        EXPECT_EQ(Refusal(), c.refusal) << "click " << click;
    }
    EXPECT_FALSE(h.board.LaserOn());
    EXPECT_FALSE(h.board.LampOn());
    // Nothing reached the board (an unplugged board records the refused writes).
    if (h.board.Setup().failure.empty()) {
        EXPECT_TRUE(h.board.Commands().empty());
    }
    EXPECT_TRUE(h.messages.entries.empty()) << ::testing::PrintToString(h.messages.Texts());
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutputSwitchesUnreached,
    ::testing::Values(
        UnreachedCase{"LaserBeforeDetection", "CheckBox2", [](OutputSwitchesUnreached&) {},
                      std::string(" Laser Not Switched. ") + kDetectFirst},
        UnreachedCase{"LampBeforeDetection", "CheckBox3", [](OutputSwitchesUnreached&) {},
                      std::string(" Lamp Not Switched. ") + kDetectFirst},
        UnreachedCase{"LaserWithoutAnswerToTheOutputProbe", "CheckBox2",
                      [](OutputSwitchesUnreached& self) {
                          self.Board().Setup().defaultReply = {};
                          self.DetectBoard();
                      },
                      " Laser Not Switched. Board Outputs Not Found. Detect the Board Again in "
                      "Device Interface Settings"},
        UnreachedCase{"LampOfAnUnpluggedBoard", "CheckBox3",
                      [](OutputSwitchesUnreached& self) {
                          self.DetectBoard();
                          self.Board().Setup().failure = "The board was unplugged.";
                      },
                      " Lamp Not Switched. Board Not Answering. Detect the Board Again in "
                      "Device Interface Settings"}),
    CaseNameFrom<&UnreachedCase::name>());

TEST_F(OutputSwitches, AfterDetectionTheBoxesSwitchTheBoardsOutputs)
{
    LaserBox().click(); // refused: no board yet
    ASSERT_FALSE(LaserBox().isChecked());
    Detect();
    h.board.ClearCommands();

    LaserBox().click();
    EXPECT_TRUE(LaserBox().isChecked());
    EXPECT_TRUE(h.board.LaserOn());
    LampBox().click();
    EXPECT_TRUE(LampBox().isChecked());
    EXPECT_TRUE(h.board.LampOn());
    LaserBox().click();
    EXPECT_FALSE(LaserBox().isChecked());
    EXPECT_FALSE(h.board.LaserOn());
    ExpectBoxesShowTheBoard("after the clicks");
    const std::vector<platform::BoardReport> expected{{0x01, 0x08, 0, 0, 0, 0, 0, 0},
                                                      {0x02, 0x20, 0, 0, 0, 0, 0, 0},
                                                      {0x01, 0x00, 0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(h.board.Commands(), expected);
    EXPECT_TRUE(h.messages.entries.empty()) << ::testing::PrintToString(h.messages.Texts());

    // Detecting again initialises the board's ports, and the lamp goes off with it.
    LaserBox().click();
    ASSERT_TRUE(h.board.LampOn() && h.board.LaserOn());
    Detect();
    EXPECT_FALSE(h.board.LampOn());
    ExpectBoxesShowTheBoard("after a second detection");
}

// A refused click's reason is settled once the board has taken a command for that output (the
// boxes then show the board as it is); the other output's command settles nothing.
TEST_F(OutputSwitches, AnOutputTheBoardTookTakesBackItsRefusal)
{
    LampBox().click();
    ASSERT_EQ(Refusal(), std::string(" Lamp Not Switched. ") + kDetectFirst);
    Detect(); // the detection switches both outputs off
    EXPECT_EQ(Refusal(), " ");

    h.board.Setup().failure = "The board was unplugged.";
    LampBox().click();
    const std::string notAnswering = Refusal();
    ASSERT_NE(notAnswering.find(" Lamp Not Switched. Board Not Answering."), std::string::npos)
        << notAnswering;
    h.board.Setup().failure.clear();
    LaserBox().click();
    ASSERT_TRUE(h.board.LaserOn());
    EXPECT_EQ(Refusal(), notAnswering) << "the laser settled the lamp's refusal";
    LampBox().click();
    ASSERT_TRUE(h.board.LampOn());
    EXPECT_EQ(Refusal(), " ");
}

// A session and how it ends.
struct SessionCase {
    const char* name;
    int scanKind;
    const char* end; // the Scan menu's action that ends the session
};

void PrintTo(const SessionCase& c, std::ostream* os)
{
    *os << c.name;
}

class OutputSwitchesSession : public OutputSwitches,
                              public ::testing::WithParamInterface<SessionCase> {};

TEST_P(OutputSwitchesSession, TheBoxesFollowTheOutputsAScanSwitches)
{
    const SessionCase& c = GetParam();
    // The user lit both before the session: Initialize detects the board again, which puts the
    // lamp out, and Start switches what the scan kind does not want off.
    Detect();
    LaserBox().click();
    LampBox().click();
    ASSERT_TRUE(h.board.LampOn() && h.board.LaserOn());
    ASSERT_NO_FATAL_FAILURE(Initialize(c.scanKind));
    EXPECT_FALSE(h.board.LampOn());
    ExpectBoxesShowTheBoard("after Initialize");

    Child<QAction>(*h.form, "StartScan1")->trigger();
    ASSERT_TRUE(h.form->State().session.SessionStarted)
        << ::testing::PrintToString(h.messages.Texts());
    EXPECT_EQ(h.board.LaserOn(), c.scanKind == kGeometryScan);
    EXPECT_EQ(h.board.LampOn(), c.scanKind == kTextureScan);
    ExpectBoxesShowTheBoard("after Start");

    Child<QAction>(*h.form, c.end)->trigger();
    ASSERT_FALSE(h.form->State().session.SessionStarted);
    EXPECT_FALSE(h.board.LaserOn());
    EXPECT_FALSE(h.board.LampOn());
    ExpectBoxesShowTheBoard("after the end");
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutputSwitchesSession,
    ::testing::Values(SessionCase{"GeometryStopped", kGeometryScan, "StopScan1"},
                      SessionCase{"TextureStopped", kTextureScan, "StopScan1"},
                      SessionCase{"GeometryCanceled", kGeometryScan, "Cancel1"}),
    CaseNameFrom<&SessionCase::name>());

} // namespace
