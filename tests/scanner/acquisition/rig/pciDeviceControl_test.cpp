/*
 * Tests the turntable rig routines against a simulated USB I/O board and parallel port, a clock
 * that only counts and a display that records. The routines take a RigState and a RigServices
 * bundle that points at these collaborators. The tests cover building command bytes, USB detection
 * and output probing, and the steps-per-frame arithmetic, which carries a fractional pulse from
 * frame to frame on both paths. They also cover ending a frame through the endStepping flag, the
 * USB test mode, delays derived from the step rate, the parallel port probe, and the parsing and
 * printing of drive ratio text.
 */
#include "scanner/acquisition/rig/pciDeviceControl.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ioboard/SimulatedIoBoard.h"
#include "platform/parport/SimulatedParallelPort.h"
#include "tests/scanner/acquisition/rig/RigFakes.h"
#include "tests/support/CaseNames.h"
#include "tests/support/RecordingSinks.h"

using namespace common;

using namespace scanner;

namespace {

using platform::BoardReport;

// Everything the rig routines need, with the simulated board and port.
struct Rig {
    // services keeps pointers to this object's own members, so a Rig must stay where it was built;
    // every test makes a fresh one and never copies it.
    Rig()
    {
        services.board = &board;
        services.port = &port;
        services.clock = &clock;
        services.display = &display;
        services.messages = &messages;
    }
    platform::SimulatedIoBoard board;
    platform::SimulatedParallelPort port;
    FakeRigClock clock;
    RecordingRigDisplay display;
    RecordingMessageSink messages;
    RigServices services;
    RigState state;
};

// Counts reports whose first byte is code, for example 0x0B, which heads each step command.
int CountCommands(const std::vector<BoardReport>& commands, uint8_t code)
{
    int count = 0;
    for (const BoardReport& c : commands)
        count += c[0] == code;
    return count;
}

// ---------------------------------------------------------------------------------------------
// Command bytes

struct StepByteCase {
    int stepMode;
    bool clockwise;
    uint8_t laserOn;
    bool outputsPresent;
    uint8_t expected;
};

class StepByteTest : public ::testing::TestWithParam<StepByteCase> {};

// MakeStepCommand must place StepByte in byte 1 of the 0x0B command, with the other bytes fixed as
// listed.
TEST_P(StepByteTest, CarriesDirectionModeCodeAndLaser)
{
    const StepByteCase c = GetParam();
    RigState rig;
    rig.StepMode = c.stepMode;
    rig.UsbClockwise = c.clockwise;
    rig.LaserOn = c.laserOn;
    rig.OutputsPresent = c.outputsPresent;
    EXPECT_EQ(StepByte(rig), c.expected);
    const UsbCommand expected{0x0B, c.expected, 0x00, 0x01, 0xFF, 0x00, 0x00, 0x00};
    EXPECT_EQ(MakeStepCommand(rig), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StepByteTest,
    ::testing::Values(
        StepByteCase{1, true, 0, false, 0x03}, StepByteCase{1, false, 0, false, 0x02},
        StepByteCase{1, true, 1, true, 0x0B}, StepByteCase{2, true, 1, true, 0x1B},
        StepByteCase{2, false, 1, false, 0x12}, StepByteCase{4, true, 0, true, 0x23},
        StepByteCase{4, false, 1, true, 0x2A}, StepByteCase{8, true, 1, true, 0x3B},
        StepByteCase{8, false, 0, false, 0x32}, StepByteCase{16, true, 0, false, 0x43},
        StepByteCase{16, false, 1, true, 0x4A},
        // "Tenth Step" drivers are set by hand: the board gets the full-step code.
        StepByteCase{10, true, 1, true, 0x0B}, StepByteCase{10, false, 0, false, 0x02},
        StepByteCase{3, true, 0, false, 0x03}, StepByteCase{0, false, 0, true, 0x02}));

struct OutputCommandCase {
    bool laser; // laser command, else lamp command
    uint8_t on;
    UsbCommand expected;
};

class OutputCommandTest : public ::testing::TestWithParam<OutputCommandCase> {};

TEST_P(OutputCommandTest, SetsTheOutputBitOfItsPort)
{
    const OutputCommandCase c = GetParam();
    EXPECT_EQ(c.laser ? MakeLaserCommand(c.on) : MakeLampCommand(c.on), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutputCommandTest,
    ::testing::Values(OutputCommandCase{true, 1, {0x01, 0x08, 0, 0, 0, 0, 0, 0}},
                      OutputCommandCase{true, 0, {0x01, 0x00, 0, 0, 0, 0, 0, 0}},
                      OutputCommandCase{false, 1, {0x02, 0x20, 0, 0, 0, 0, 0, 0}},
                      OutputCommandCase{false, 0, {0x02, 0x00, 0, 0, 0, 0, 0, 0}}));

TEST(SetLaserOutput, GoesOutOnlyToADetectedBoardWithOutputs)
{
    Rig rig;
    rig.board.FindDevices();
    rig.state.LaserOn = 1;
    rig.state.LampOn = 1;
    // Not detected, or detected without outputs: nothing is sent, and that is no failure.
    for (const auto& [found, outputs] : {std::pair{false, true}, std::pair{true, false}}) {
        rig.state.UsbDeviceFound = found;
        rig.state.OutputsPresent = outputs;
        EXPECT_TRUE(SetLaserOutput(rig.state, rig.board).ok);
        EXPECT_TRUE(SetLampOutput(rig.state, rig.board).ok);
    }
    EXPECT_TRUE(rig.board.Commands().empty());
    // Only with both flags set do the two reports go out, laser first, and the simulated board
    // then reports both outputs on.
    rig.state.UsbDeviceFound = true;
    rig.state.OutputsPresent = true;
    EXPECT_TRUE(SetLaserOutput(rig.state, rig.board).ok);
    EXPECT_TRUE(SetLampOutput(rig.state, rig.board).ok);
    const std::vector<BoardReport> expected{{0x01, 0x08, 0, 0, 0, 0, 0, 0},
                                            {0x02, 0x20, 0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(rig.board.Commands(), expected);
    EXPECT_TRUE(rig.board.LaserOn());
    EXPECT_TRUE(rig.board.LampOn());
}

TEST(SendUsbStop, SendsTheShutdownCommandEvenWithoutDetection)
{
    Rig rig;
    rig.board.FindDevices();
    // The stop command goes out even though UsbDeviceFound is false; only the board's own
    // FindDevices has run.
    rig.state.UsbDeviceFound = false;
    ASSERT_TRUE(SendUsbStop(rig.board).ok);
    const std::vector<BoardReport> expected{{0x00, 0x04, 0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(rig.board.Commands(), expected);
}

// ---------------------------------------------------------------------------------------------
// Detection

struct DetectCase {
    const char* name;
    int deviceCount;
    const char* errorAfterFind;
    std::vector<uint8_t> probeAnswers; // byte 1 of each reply, in order; then the default reply
    uint8_t defaultAnswer;
    bool expectedResult;
    bool expectedOutputs;
    int expectedProbes;
    const char* expectedMessage; // nullptr: no box
    const char* expectedStatus;
};

class DetectUsbDeviceTest : public ::testing::TestWithParam<DetectCase> {};

// On success the board must receive kUsbInitCommands followed by one kUsbOutputProbe for each
// probe, and each probe reads one reply. In these cases a reply whose byte 1 is 0x00 counts as no
// answer, while 0xF0 or 0x01 counts as an answer. Probing stops at the first answer, or after five
// probes without one; in that case the device is still found but OutputsPresent stays false.
TEST_P(DetectUsbDeviceTest, SendsTheDetectionSequence)
{
    const DetectCase c = GetParam();
    Rig rig;
    rig.board.Setup().deviceCount = c.deviceCount;
    rig.board.Setup().errorAfterFind = c.errorAfterFind;
    for (uint8_t answer : c.probeAnswers)
        rig.board.Setup().replies.push_back(BoardReport{0x06, answer, 0, 0, 0, 0, 0, 0});
    rig.board.Setup().defaultReply = BoardReport{0x06, c.defaultAnswer, 0, 0, 0, 0, 0, 0};

    EXPECT_EQ(DetectUsbDevice(rig.state, rig.services), c.expectedResult);
    EXPECT_EQ(rig.state.UsbDeviceFound, c.expectedResult);
    EXPECT_EQ(rig.state.OutputsPresent, c.expectedOutputs);
    EXPECT_EQ(rig.state.UsbPortInitialized, c.expectedResult);
    EXPECT_EQ(rig.display.usbStatus, c.expectedStatus);

    std::vector<BoardReport> expected;
    if (c.expectedResult) {
        expected.assign(kUsbInitCommands.begin(), kUsbInitCommands.end());
        for (int i = 0; i < c.expectedProbes; ++i)
            expected.push_back(kUsbOutputProbe);
    }
    EXPECT_EQ(rig.board.Commands(), expected);
    EXPECT_EQ(rig.board.ReadCount(), c.expectedProbes);
    // The fourth initialisation command writes the lamp's port without the lamp's line.
    EXPECT_EQ(rig.display.outputs,
              c.expectedResult ? std::vector<std::string>{"lamp off"} : std::vector<std::string>{});
    if (c.expectedMessage == nullptr) {
        EXPECT_TRUE(rig.messages.entries.empty());
    } else {
        ASSERT_EQ(rig.messages.entries.size(), 1u);
        EXPECT_EQ(rig.messages.entries[0].text, c.expectedMessage);
        EXPECT_EQ(rig.messages.entries[0].icon, MessageIcon::Information);
        // When detection fails on a board error, the routine shows the text after "Error: " with
        // an Information icon and clears the board's error.
        EXPECT_EQ(rig.board.RecentError(), platform::kNoBoardError) << "the error is cleared";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DetectUsbDeviceTest,
    ::testing::Values(
        DetectCase{"NoBoard", 0, " ", {}, 0xF0, false, false, 0, nullptr, "No USB Device Found "},
        DetectCase{"BoardError",
                   1,
                   "Board busy",
                   {},
                   0xF0,
                   false,
                   false,
                   0,
                   "Error: Board busy",
                   "USB Device Found "},
        DetectCase{
            "EmptyErrorText", 1, "", {}, 0xF0, false, false, 0, "Error: ", "USB Device Found "},
        DetectCase{
            "OutputsAnswerAtOnce", 1, " ", {}, 0xF0, true, true, 1, nullptr, "USB Device Found "},
        DetectCase{"OutputsAnswerThirdProbe",
                   2,
                   " ",
                   {0x00, 0x00, 0x01},
                   0x00,
                   true,
                   true,
                   3,
                   nullptr,
                   "USB Device Found "},
        DetectCase{
            "OutputsNeverAnswer", 1, " ", {}, 0x00, true, false, 5, nullptr, "USB Device Found "}),
    [](const ::testing::TestParamInfo<DetectCase>& param) {
        return std::string(param.param.name);
    });

// The board information lines come from the simulated board's setup and must keep this order.
// Detection also leaves the ports initialised and the direction set on the board.
TEST(DetectUsbDevice, ListsTheBoardInformationInOrder)
{
    Rig rig;
    rig.board.Setup().deviceCount = 2;
    rig.board.Setup().version = 7;
    rig.board.Setup().versionDate = "June 2026";
    rig.board.Setup().vendorId = 3559;
    rig.board.Setup().productId = 421;
    rig.board.Setup().releaseNumber = 256;
    ASSERT_TRUE(DetectUsbDevice(rig.state, rig.services));
    const std::vector<std::string> expected{
        "Number of Devices Found: 2",
        "Set To Device No.: 0",
        "Version No.: 7",
        "Version Issue Date: June 2026",
        "Made By: Simulated",
        "VID: 3559",
        "Production: Turntable I/O Board",
        "PID: 421",
        "DID: 256",
        "Serial: SIM-0001",
        "About: Simulated USB I/O board for running without hardware",
        "Copyright: Pelmora"};
    EXPECT_EQ(rig.display.boardInfo, expected);
    EXPECT_TRUE(rig.board.PortsInitialized());
    EXPECT_TRUE(rig.board.DirectionSet());
}

// When the board cannot be opened, the failure text is shown after "Error: " as the only box, and
// UsbDeviceFound stays false.
TEST(DetectUsbDevice, AnUnpluggedBoardFailsWithItsReason)
{
    Rig rig;
    rig.board.Setup().failure = "Cannot open /dev/hidraw3: Permission denied.";
    EXPECT_FALSE(DetectUsbDevice(rig.state, rig.services));
    EXPECT_FALSE(rig.state.UsbDeviceFound);
    EXPECT_EQ(rig.messages.Texts(),
              std::vector<std::string>{"Error: Cannot open /dev/hidraw3: Permission denied."});
}

// ---------------------------------------------------------------------------------------------
// Motor arithmetic

struct BoundsCase {
    int stepAngleSteps;
    int stepMode;
    double driveRatio;
    int scanResolution;
    bool accepted;
};

class StepBoundsTest : public ::testing::TestWithParam<BoundsCase> {};

// StepsPerFrame is StepAngleSteps × StepMode × DriveRatio / scan resolution, and only 1 to 254
// inclusive is accepted. For example, 200 × 127.005 / 100 = 254.01 is refused. A refused frame
// gives one Warning box and sends nothing on either path. Zero resolution or zero motor settings
// are refused as well.
TEST_P(StepBoundsTest, AcceptsOneTo254PulsesPerFrame)
{
    const BoundsCase c = GetParam();
    for (bool parallel : {false, true}) {
        Rig rig;
        rig.board.FindDevices();
        rig.state.UsbDeviceFound = true;
        rig.state.StepAngleSteps = c.stepAngleSteps;
        rig.state.StepMode = c.stepMode;
        rig.state.DriveRatio = c.driveRatio;
        rig.state.PortAddress = 888;
        EXPECT_EQ(StepTurntableFrame(rig.state, c.scanResolution, parallel, rig.services),
                  c.accepted);
        EXPECT_EQ(StepsPerFrameInBounds(rig.state.StepsPerFrame), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(rig.messages.entries.empty());
            continue;
        }
        EXPECT_EQ(rig.messages.Texts(),
                  std::vector<std::string>{"Current Setting Exceeds Motor Drive Resolution"});
        EXPECT_EQ(rig.messages.entries[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(rig.board.Commands().empty());
        EXPECT_TRUE(rig.port.Written().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StepBoundsTest,
    ::testing::Values(BoundsCase{200, 1, 1.0, 200, true},      // exactly 1
                      BoundsCase{400, 1, 0.99, 400, false},    // 0.99
                      BoundsCase{254, 1, 1.0, 1, true},        // exactly 254
                      BoundsCase{200, 1, 127.005, 100, false}, // 254.01
                      BoundsCase{400, 8, 1.0, 0, false}, // no resolution (a missing settings file)
                      BoundsCase{0, 0, 0.0, 800, false})); // no motor settings

struct TurnCase {
    int stepAngleSteps;
    int stepMode;
    double driveRatio;
    int scanResolution;
    int pulsesPerTurn;
};

class FullTurnTest : public ::testing::TestWithParam<TurnCase> {};

// One full turn of ScanResolution frames gets exactly the motor's pulses per turntable turn, on
// both paths, whatever fraction of a pulse each frame carries.
TEST_P(FullTurnTest, CarriesTheFractionOnBothPaths)
{
    const TurnCase c = GetParam();
    for (bool parallel : {false, true}) {
        Rig rig;
        rig.board.Setup().motorFullSteps = c.stepAngleSteps;
        rig.board.Setup().driveRatio = c.driveRatio;
        rig.board.Setup().manualMicrosteps = c.stepMode; // the modes the board cannot select
        rig.board.FindDevices();
        rig.state.UsbDeviceFound = true;
        rig.state.UsbClockwise = true;
        rig.state.StepAngleSteps = c.stepAngleSteps;
        rig.state.StepMode = c.stepMode;
        rig.state.DriveRatio = c.driveRatio;
        rig.state.PortAddress = 888;
        rig.state.StepFrameCounter = 1;
        for (int frame = 0; frame < c.scanResolution; ++frame)
            ASSERT_TRUE(StepTurntableFrame(rig.state, c.scanResolution, parallel, rig.services))
                << "frame " << frame;
        if (parallel) {
            EXPECT_EQ(rig.port.RisingEdges(kParallelStepLine), c.pulsesPerTurn);
            EXPECT_EQ(rig.port.Written().size(), 2u * c.pulsesPerTurn) << "two writes per pulse";
            EXPECT_TRUE(rig.board.Commands().empty());
        } else {
            EXPECT_EQ(CountCommands(rig.board.Commands(), 0x0B), c.pulsesPerTurn);
            EXPECT_EQ(rig.board.NetPulses(), c.pulsesPerTurn);
            // The simulated turntable adds 360 / pulses per pulse; summing that many rounded
            // steps stays well inside a millionth of a degree of the full turn.
            EXPECT_NEAR(rig.board.TurntableAngle(), 360.0, 1e-6);
            EXPECT_EQ(rig.state.StepFrameCounter, c.scanResolution + 1);
            EXPECT_TRUE(rig.port.Written().empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FullTurnTest,
    ::testing::Values(TurnCase{200, 10, 1.0, 800, 2000},   // 2.5 pulses a frame
                      TurnCase{400, 8, 1.0, 800, 3200},    // 4, no fraction
                      TurnCase{200, 2, 1.0, 400, 400},     // exactly 1 pulse a frame
                      TurnCase{400, 1, 1.0, 300, 400},     // thirds
                      TurnCase{400, 16, 1.0, 1400, 6400},  // sevenths
                      TurnCase{200, 16, 1.0, 1200, 3200},  // two thirds
                      TurnCase{400, 4, 3.0, 2000, 4800},   // 2.4 through a gear
                      TurnCase{48, 16, 2.5, 1800, 1920})); // a 7.5° motor through a 2.5 ratio

TEST(StepTurntableFrame, AlternatesTwoAndThreePulsesForTwoAndAHalf)
{
    for (bool parallel : {false, true}) {
        Rig rig;
        rig.board.FindDevices();
        rig.state.UsbDeviceFound = true;
        rig.state.StepAngleSteps = 200;
        rig.state.StepMode = 10;
        rig.state.DriveRatio = 1.0;
        rig.state.PortAddress = 888;
        std::vector<int> perFrame;
        int before = 0;
        for (int frame = 0; frame < 4; ++frame) {
            ASSERT_TRUE(StepTurntableFrame(rig.state, 800, parallel, rig.services));
            const int total = parallel ? rig.port.RisingEdges(kParallelStepLine)
                                       : static_cast<int>(rig.board.Commands().size());
            perFrame.push_back(total - before);
            before = total;
        }
        EXPECT_EQ(perFrame, (std::vector<int>{2, 3, 2, 3})) << (parallel ? "parallel" : "USB");
        EXPECT_DOUBLE_EQ(rig.state.StepsPerFrame, 2.5);
    }
}

// Each pulse writes 1, then 3, to the port opened at PortAddress; the step line's rising edge
// comes with the 3. Three pulses mean six writes, six pumps, one open, one close and a released
// claim. The waits run on TickCount alone, so no Sleep is recorded, and at least 6 × 7 ticks pass.
TEST(StepParallel, EveryPulseWritesOneThenThreeAndWaitsAfterEachWrite)
{
    Rig rig;
    rig.state.PortAddress = 632;
    rig.state.ParallelStepDelay = 7;
    ASSERT_TRUE(StepParallel(rig.state, 3, rig.services).ok);
    EXPECT_EQ(rig.port.Written(), (std::vector<uint8_t>{1, 3, 1, 3, 1, 3}));
    EXPECT_EQ(rig.port.OpenedAddresses(), std::vector<int>{632});
    EXPECT_EQ(rig.port.CloseCount(), 1);
    EXPECT_FALSE(rig.port.Claimed());
    EXPECT_EQ(rig.display.pumps, 6) << "the event queue is pumped before each write";
    EXPECT_TRUE(rig.clock.sleeps.empty()) << "the parallel path busy-waits";
    EXPECT_GE(rig.clock.now, 6 * 7);
}

// Ended while the event queue is pumped inside a pulse, the stepping finishes that pulse (the
// step line back high) and starts no other; the port is released.
TEST(StepParallel, SteppingEndedDuringAPulseFinishesThatPulseOnly)
{
    Rig rig;
    rig.state.PortAddress = 888;
    bool ended = false;
    // endStepping points at the test's own flag, which the routine reads as it steps; here it is
    // set from inside a pump.
    rig.services.endStepping = &ended;
    // Pump 4 comes before the second pulse's high write.
    rig.display.onPump = [&] { ended = rig.display.pumps >= 4; };
    ASSERT_TRUE(StepParallel(rig.state, 5, rig.services).ok);
    EXPECT_EQ(rig.port.Written(), (std::vector<uint8_t>{1, 3, 1, 3}));
    EXPECT_EQ(rig.port.RisingEdges(kParallelStepLine), 2);
    EXPECT_FALSE(rig.port.Claimed());
}

// 200 × 2 / 400 = 1 pulse a frame, so each frame adds exactly one rising edge. The parallel path
// needs no USB detection.
TEST(StepParallel, OnePulsePerFrameMovesTheTurntable)
{
    Rig rig;
    rig.state.StepAngleSteps = 200;
    rig.state.StepMode = 2;
    rig.state.DriveRatio = 1.0;
    rig.state.PortAddress = 888;
    for (int frame = 1; frame <= 3; ++frame) {
        ASSERT_TRUE(StepTurntableFrame(rig.state, 400, true, rig.services));
        EXPECT_EQ(rig.port.RisingEdges(kParallelStepLine), frame);
    }
}

TEST(StepParallel, APortThatCannotBeClaimedStopsTheFrame)
{
    Rig rig;
    rig.port.Setup().openFailure = "Cannot open /dev/parport0: Permission denied.";
    rig.state.StepAngleSteps = 400;
    rig.state.StepMode = 8;
    rig.state.DriveRatio = 1.0;
    rig.state.PortAddress = 888;
    // A claim failure returns the port's own message unchanged. StepTurntableFrame then reports
    // the frame as not reached, and no byte is written.
    const Status stepped = StepParallel(rig.state, 4, rig.services);
    EXPECT_FALSE(stepped.ok);
    EXPECT_EQ(stepped.message, "Cannot open /dev/parport0: Permission denied.");
    EXPECT_FALSE(StepTurntableFrame(rig.state, 800, true, rig.services));
    EXPECT_TRUE(rig.port.Written().empty());
}

TEST(StepUsb, SleepsAndLabelsEveryCommandWithTheFrameNumber)
{
    Rig rig;
    rig.board.FindDevices();
    rig.state.UsbDeviceFound = true;
    rig.state.UsbStepDelay = 204;
    rig.state.StepFrameCounter = 5;
    rig.state.StepsPerFrame = 3.0;
    // One wait of UsbStepDelay follows each command, and every label shows the counter as it stood
    // when the frame began. The counter goes up once, at the end of the frame, from 5 to 6.
    ASSERT_TRUE(StepUsb(rig.state, false, 3, rig.services).ok);
    EXPECT_EQ(rig.clock.sleeps, (std::vector<int>{204, 204, 204}));
    EXPECT_EQ(rig.display.stepLabels, (std::vector<std::string>{"Steps 5", "Steps 5", "Steps 5"}));
    EXPECT_EQ(rig.state.StepFrameCounter, 6);
}

// An event handled while the rig waits after a command may end the frame's stepping (a Stop):
// no further command goes out, and the frame counts as not reached.
TEST(StepUsb, SteppingEndedDuringAWaitSendsNoFurtherCommand)
{
    Rig rig;
    rig.board.FindDevices();
    rig.state.UsbDeviceFound = true;
    rig.state.StepAngleSteps = 400;
    rig.state.StepMode = 4;
    rig.state.DriveRatio = 1.0;
    rig.state.UsbStepDelay = 204;
    rig.state.StepFrameCounter = 5;
    bool ended = false;
    rig.services.endStepping = &ended;
    rig.clock.during = [&] { ended = rig.clock.sleeps.size() == 2; };
    // 400 × 4 / 200 = 8 pulses are planned, but the flag is set during the second wait, so only
    // two go out. StepTurntableFrame still returns true and shows no box, while the counter stays
    // at 5.
    ASSERT_TRUE(StepTurntableFrame(rig.state, 200, false, rig.services));
    EXPECT_EQ(CountCommands(rig.board.Commands(), 0x0B), 2) << "8 pulses a frame";
    EXPECT_EQ(rig.clock.sleeps, (std::vector<int>{204, 204})) << "each command's wait is whole";
    EXPECT_EQ(rig.state.StepFrameCounter, 5);
    EXPECT_TRUE(rig.messages.entries.empty());
}

TEST(StepUsb, DropsStepsToABoardThatWasNotDetected)
{
    Rig rig;
    rig.board.FindDevices();
    rig.state.UsbDeviceFound = false;
    rig.state.StepsPerFrame = 2.0;
    // Steps to a board that was not detected are dropped without error, but each one's wait still
    // happens.
    ASSERT_TRUE(StepUsb(rig.state, false, 2, rig.services).ok);
    EXPECT_TRUE(rig.board.Commands().empty());
    EXPECT_EQ(rig.clock.sleeps.size(), 2u);
}

TEST(StepUsb, AFailingBoardEndsTheFrame)
{
    Rig rig;
    rig.board.FindDevices();
    rig.state.UsbDeviceFound = true;
    rig.state.StepAngleSteps = 400;
    rig.state.StepMode = 8;
    rig.state.DriveRatio = 1.0;
    rig.board.Setup().failure = "Cannot write to /dev/hidraw3: No such device.";
    // A write failure makes the frame fail without any box from these routines.
    EXPECT_FALSE(StepTurntableFrame(rig.state, 800, false, rig.services));
    EXPECT_TRUE(rig.messages.entries.empty()) << "the session shows its own box";
}

TEST(StepUsb, TestModeStepsInRoundsOfThirteenUntilStopped)
{
    Rig rig;
    rig.board.FindDevices();
    rig.state.UsbDeviceFound = true;
    rig.state.UsbTestRunning = true;
    rig.state.UsbClockwise = true;
    rig.state.StepMode = 8;
    rig.state.UsbStepDelay = 3;
    // The first pump turns the direction round, the second presses "Run" again.
    rig.display.onPump = [&rig] {
        if (rig.display.pumps == 1)
            rig.state.UsbClockwise = false;
        else
            rig.state.UsbTestRunning = false;
    };
    ASSERT_TRUE(StepUsb(rig.state, true, 8, rig.services).ok);
    ASSERT_EQ(rig.board.Commands().size(), 26u);
    EXPECT_EQ(rig.board.Commands()[12][1], 0x33);
    EXPECT_EQ(rig.board.Commands()[13][1], 0x32) << "the direction is read again each round";
    EXPECT_EQ(rig.display.stepLabels.front(), "Steps 0");
    EXPECT_EQ(rig.display.stepLabels[12], "Steps 12");
    EXPECT_EQ(rig.display.stepLabels[13], "Steps 0");
    EXPECT_EQ(rig.clock.sleeps.size(), 26u);
    EXPECT_EQ(rig.board.NetPulses(), 0) << "13 pulses each way";
}

// The program ends in the wait after a round's third command: nothing more goes out, not even
// the rest of the round, and the test is over.
TEST(StepUsb, TestModeEndedEarlySendsNoFurtherCommand)
{
    Rig rig;
    rig.board.FindDevices();
    rig.state.UsbDeviceFound = true;
    rig.state.UsbTestRunning = true;
    rig.state.UsbStepDelay = 3;
    bool ended = false;
    rig.services.endStepping = &ended;
    // Only three commands go out, so the callback never clears UsbTestRunning; its false value at
    // the end comes from StepUsb itself once stepping has ended.
    rig.clock.during = [&] {
        if (rig.board.Commands().size() == 3)
            ended = true;
        // A test that went on regardless would step for ever: stopped after its round.
        if (rig.clock.sleeps.size() > 13)
            rig.state.UsbTestRunning = false;
    };
    ASSERT_TRUE(StepUsb(rig.state, true, 8, rig.services).ok);
    EXPECT_EQ(rig.board.Commands().size(), 3u);
    EXPECT_EQ(rig.clock.sleeps.size(), 3u);
    EXPECT_FALSE(rig.state.UsbTestRunning);
}

struct DelayCase {
    int rate;
    int parallelDelay;
    int usbDelay;
};

class StepDelayTest : public ::testing::TestWithParam<DelayCase> {};

TEST_P(StepDelayTest, HigherRateMeansShorterDelay)
{
    const DelayCase c = GetParam();
    EXPECT_EQ(ParallelDelayForRate(c.rate), c.parallelDelay);
    EXPECT_EQ(UsbDelayForRate(c.rate), c.usbDelay);
}

// The rows fit a parallel delay of 251 − rate and a USB delay of 254 − rate; for example, rate 50
// gives 201 and 204.
INSTANTIATE_TEST_SUITE_P(Table, StepDelayTest,
                         ::testing::Values(DelayCase{1, 250, 253}, DelayCase{50, 201, 204},
                                           DelayCase{250, 1, 4}));

TEST(UsbDelayForRate, TheFastestRateSendsWithoutPause)
{
    // At rate 254 the USB delay reaches 0, so commands go out back to back.
    EXPECT_EQ(UsbDelayForRate(254), 0);
}

TEST(WaitMs, BusyWaitsOnTheClockWithoutSleeping)
{
    FakeRigClock clock;
    clock.now = 1000;
    // Each TickCount call moves the fake clock on by 1, so a 25 ms busy wait ends between 1025 and
    // 1027, and no Sleep is used.
    WaitMs(clock, 25);
    EXPECT_GE(clock.now, 1025);
    EXPECT_LE(clock.now, 1027);
    EXPECT_TRUE(clock.sleeps.empty());
}

// A slow step rate waits about 200 ms per write: a busy wait that long would hold the window.
TEST(WaitMs, ALongWaitSleepsThroughTheClockAndBusyWaitsOnlyItsEnd)
{
    FakeRigClock clock;
    clock.now = 1000;
    // Only the tail of kBusyWaitTailMs is busy-waited; the rest, 200 − kBusyWaitTailMs, is one
    // Sleep, after which the clock ends at 1200 to 1202.
    WaitMs(clock, 200);
    EXPECT_EQ(clock.sleeps, std::vector<int>{200 - kBusyWaitTailMs});
    EXPECT_GE(clock.now, 1200);
    EXPECT_LE(clock.now, 1202);
}

// ---------------------------------------------------------------------------------------------
// Parallel port probe

struct ProbeLabelCase {
    int lpt;
    int address;
    bool error;
    const char* expected;
};

class ParallelProbeLabelTest : public ::testing::TestWithParam<ProbeLabelCase> {};

TEST_P(ParallelProbeLabelTest, ShowsTheAddressInFourHexDigits)
{
    const ProbeLabelCase c = GetParam();
    // The label is "LPTn:  ", the address as four upper-case hex digits, then the outcome with
    // trailing blanks. The error flag takes precedence; otherwise address 0 means not found.
    EXPECT_EQ(ParallelProbeLabel(c.lpt, c.address, c.error), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParallelProbeLabelTest,
    ::testing::Values(ProbeLabelCase{1, 0x378, false, "LPT1:  0378   Port Found     "},
                      ProbeLabelCase{2, 0x278, false, "LPT2:  0278   Port Found     "},
                      ProbeLabelCase{3, 0x3BC, false, "LPT3:  03BC   Port Found     "},
                      ProbeLabelCase{1, 0, true, "LPT1:  0000   Port Error or Not Supported     "},
                      ProbeLabelCase{3, 0, false, "LPT3:  0000   Port Not Found     "}),
    CaseNameFrom<&ProbeLabelCase::expected>());

TEST(CheckParallelPort, ProbesTheLptOfTheAddress)
{
    struct Case {
        int address;
        bool found;
        bool flagAfter; // an address of no LPT probes nothing and leaves the flag alone
        const char* label;
    };
    // The address picks the LPT: 888 is LPT1, 632 is LPT2 and 956 is LPT3. With this setup LPT1 is
    // found, LPT2 answers as absent and LPT3 as an error. An address of no LPT, such as 777,
    // returns false, leaves the flag set and shows no label.
    for (const Case c : {Case{888, true, true, "LPT1:  0378   Port Found     "},
                         Case{632, false, false, "LPT2:  0000   Port Not Found     "},
                         Case{956, false, false, "LPT3:  0000   Port Error or Not Supported     "},
                         Case{777, false, true, ""}}) {
        Rig rig;
        rig.port.Setup().lookups[1] = platform::LptLookup{};
        rig.port.Setup().lookups[2] = platform::LptLookup{0, true, "no permission"};
        rig.state.PortAddress = c.address;
        rig.state.ParallelPortFound = true;
        EXPECT_EQ(CheckParallelPort(rig.state, rig.services), c.found) << c.address;
        EXPECT_EQ(rig.state.ParallelPortFound, c.flagAfter) << c.address;
        EXPECT_EQ(rig.display.parallelStatus, c.label) << c.address;
    }
}

TEST(ProbeParallelPort, WithoutTheProbeFlagLooksNothingUp)
{
    Rig rig;
    rig.state.ParallelPortFound = true;
    // With the probe flag false, nothing is looked up: the call returns false, clears
    // ParallelPortFound and sets no label.
    EXPECT_FALSE(ProbeParallelPort(rig.state, 1, false, rig.services));
    EXPECT_FALSE(rig.state.ParallelPortFound);
    EXPECT_TRUE(rig.display.parallelStatus.empty());
}

// ---------------------------------------------------------------------------------------------
// Drive ratio text

struct NumberTextCase {
    const char* text;
    bool number;
    double value;
};

class ParseNumberTextTest : public ::testing::TestWithParam<NumberTextCase> {};

TEST_P(ParseNumberTextTest, AcceptsOnlyAWholeFiniteNumber)
{
    const NumberTextCase c = GetParam();
    // -99 marks the output as untouched: a refused text must leave it as it was.
    double value = -99.0;
    EXPECT_EQ(ParseNumberText(c.text, value), c.number) << c.text;
    EXPECT_EQ(value, c.number ? c.value : -99.0) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseNumberTextTest,
    ::testing::Values(NumberTextCase{"2.5", true, 2.5}, NumberTextCase{" 3 ", true, 3.0},
                      NumberTextCase{"+1e1", true, 10.0}, NumberTextCase{"-2", true, -2.0},
                      NumberTextCase{".5", true, 0.5}, NumberTextCase{"", false, 0.0},
                      NumberTextCase{"  ", false, 0.0}, NumberTextCase{"abc", false, 0.0},
                      NumberTextCase{"2,5", false, 0.0}, NumberTextCase{"2.5x", false, 0.0},
                      NumberTextCase{"inf", false, 0.0}, NumberTextCase{"nan", false, 0.0},
                      NumberTextCase{"1e999", false, 0.0}, NumberTextCase{"+-1", false, 0.0},
                      NumberTextCase{"0x10", false, 0.0}));

TEST(ShortestRealText, ShowsARatioAsTyped)
{
    // The ratio is shown in its shortest form, with whole numbers printed without a decimal point,
    // as in 1.0 → "1".
    EXPECT_EQ(ShortestRealText(1.0), "1");
    EXPECT_EQ(ShortestRealText(2.5), "2.5");
    EXPECT_EQ(ShortestRealText(0.1), "0.1");
    EXPECT_EQ(ShortestRealText(0.0), "0");
    EXPECT_EQ(ShortestRealText(3.75), "3.75");
}

} // namespace
