/*
 * Drives SimulatedIoBoard through the same calls a real board gets and checks what it records. A
 * board exists only after FindDevices. A setup struct fixes the board's queued read replies, an
 * error shown after finding, a failure for every call, and the motor geometry that turns step
 * commands into a turntable angle. Writes are decoded into laser, lamp and turntable state, so the
 * tests read that state back instead of raw bytes.
 */
#include "platform/ioboard/SimulatedIoBoard.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

using platform::BoardReport;
using platform::SimulatedIoBoard;
using platform::SimulatedIoBoardSetup;

TEST(SimulatedIoBoard, HasNoBoardsUntilFound)
{
    SimulatedIoBoard board;
    EXPECT_EQ(board.NumberOfDevices(), 0);
    EXPECT_FALSE(board.WriteDevice(0, BoardReport{}).ok);
    board.FindDevices();
    EXPECT_EQ(board.NumberOfDevices(), 1);
    EXPECT_TRUE(board.WriteDevice(0, BoardReport{}).ok);
    // This failed write to a board that does not exist is what leaves a recent error behind.
    EXPECT_FALSE(board.WriteDevice(1, BoardReport{}).ok) << "only board 0 exists";
    EXPECT_NE(board.RecentError(), platform::kNoBoardError);
    board.ClearRecentError();
    EXPECT_EQ(board.RecentError(), platform::kNoBoardError);
}

TEST(SimulatedIoBoard, ReportsItsErrorAfterFindingUntilCleared)
{
    SimulatedIoBoardSetup setup;
    setup.errorAfterFind = "Board busy";
    SimulatedIoBoard board(setup);
    board.FindDevices();
    EXPECT_EQ(board.RecentError(), "Board busy");
    board.ClearRecentError();
    // After clearing, the error reads as a single space, the same value the first test compares
    // with kNoBoardError.
    EXPECT_EQ(board.RecentError(), " ");
}

TEST(SimulatedIoBoard, AnswersReadsWithItsRepliesThenTheDefault)
{
    SimulatedIoBoardSetup setup;
    setup.replies = {BoardReport{1, 2}, BoardReport{3, 4}};
    setup.defaultReply = BoardReport{9, 9};
    SimulatedIoBoard board(setup);
    board.FindDevices();
    BoardReport reply{};
    // The two queued replies come out in order, and then the default answers every later read.
    for (const BoardReport& expected : {BoardReport{1, 2}, BoardReport{3, 4}, BoardReport{9, 9}}) {
        ASSERT_TRUE(board.ReadDevice(0, reply).ok);
        EXPECT_EQ(reply, expected);
    }
    // ReadCount counts every read, including those answered by the default.
    EXPECT_EQ(board.ReadCount(), 3);
}

struct StepPlayCase {
    uint8_t stepByte;
    int manualMicrosteps;
    double degreesPerPulse; // clockwise positive
};

class SimulatedTurntableTest : public ::testing::TestWithParam<StepPlayCase> {};

TEST_P(SimulatedTurntableTest, TurnsByOneMicrostepPerCommand)
{
    const StepPlayCase c = GetParam();
    SimulatedIoBoardSetup setup;
    // 200 full steps through a 2.0 drive ratio make 400 full-step pulses per turntable turn, so
    // one full step turns it 360/400 = 0.9 degrees.
    setup.motorFullSteps = 200;
    setup.driveRatio = 2.0;
    setup.manualMicrosteps = c.manualMicrosteps;
    SimulatedIoBoard board(setup);
    board.FindDevices();
    // Only byte 1, the step byte from the table, differs between rows; the other bytes stay fixed.
    const BoardReport step{0x0B, c.stepByte, 0x00, 0x01, 0xFF, 0, 0, 0};
    ASSERT_TRUE(board.WriteDevice(0, step).ok);
    ASSERT_TRUE(board.WriteDevice(0, step).ok);
    // Two additions of one small quotient; any real mistake is a whole factor off.
    EXPECT_NEAR(board.TurntableAngle(), 2 * c.degreesPerPulse, 1e-12);
    // NetPulses counts pulses with their sign, so two counter-clockwise pulses give -2.
    EXPECT_EQ(board.NetPulses(), c.degreesPerPulse > 0 ? 2 : -2);
    // Each accepted write is kept in Commands as one entry.
    EXPECT_EQ(board.Commands().size(), 2u);
}

// Going by the rows, the step byte's low bit sets the direction and each step up of its high
// nibble halves the pulse, from 400 to 6400 pulses per turn. Setting manualMicrosteps to 10 with a
// full-step byte gives 400 × 10 = 4000 pulses, or 0.09 degrees a pulse.
INSTANTIATE_TEST_SUITE_P(
    Table, SimulatedTurntableTest,
    ::testing::Values(StepPlayCase{0x03, 1, 360.0 / 400},     // full step, clockwise
                      StepPlayCase{0x02, 1, -360.0 / 400},    // full step, counter-clockwise
                      StepPlayCase{0x13, 1, 360.0 / 800},     // half step
                      StepPlayCase{0x23, 1, 360.0 / 1600},    // quarter step
                      StepPlayCase{0x32, 1, -360.0 / 3200},   // eighth step
                      StepPlayCase{0x43, 1, 360.0 / 6400},    // sixteenth step
                      StepPlayCase{0x03, 10, 360.0 / 4000})); // a tenth-step driver set by hand

TEST(SimulatedIoBoard, SwitchesLaserAndLampAndShutsThemOff)
{
    SimulatedIoBoard board;
    board.FindDevices();
    // Command 0x01 with 0x08 switches on the laser alone; the next write, 0x02 with 0x20, adds the
    // lamp.
    ASSERT_TRUE(board.WriteDevice(0, BoardReport{0x01, 0x08}).ok);
    EXPECT_TRUE(board.LaserOn());
    EXPECT_FALSE(board.LampOn());
    ASSERT_TRUE(board.WriteDevice(0, BoardReport{0x02, 0x20}).ok);
    EXPECT_TRUE(board.LampOn());
    // A step command rewrites port A, laser line included.
    ASSERT_TRUE(board.WriteDevice(0, BoardReport{0x0B, 0x03, 0x00, 0x01, 0xFF}).ok);
    EXPECT_FALSE(board.LaserOn());
    // Step byte 0x03 has bit 0x08 clear and turned the laser off; 0x0B is the same step with that
    // bit set, so it brings the laser back.
    ASSERT_TRUE(board.WriteDevice(0, BoardReport{0x0B, 0x0B, 0x00, 0x01, 0xFF}).ok);
    EXPECT_TRUE(board.LaserOn());
    // Command 0x00 with 0x04 turns both outputs off at once.
    ASSERT_TRUE(board.WriteDevice(0, BoardReport{0x00, 0x04}).ok);
    EXPECT_FALSE(board.LaserOn());
    EXPECT_FALSE(board.LampOn());
}

TEST(SimulatedIoBoard, AnUnpluggedBoardFailsEveryCall)
{
    SimulatedIoBoardSetup setup;
    setup.failure = "Cannot write to /dev/hidraw3: No such device.";
    SimulatedIoBoard board(setup);
    board.FindDevices();
    BoardReport reply{};
    // With a failure set, every call fails even though FindDevices has run and board 0 exists.
    EXPECT_FALSE(board.InitPorts(0).ok);
    EXPECT_FALSE(board.DirectionA(0, 0xFF, 0xFF).ok);
    EXPECT_FALSE(board.ReadDevice(0, reply).ok);
    const Status written = board.WriteDevice(0, BoardReport{0x01, 0x08});
    EXPECT_EQ(written.message, setup.failure);
    EXPECT_EQ(board.RecentError(), setup.failure);
    // A failed write records no command and changes no output.
    EXPECT_TRUE(board.Commands().empty());
    EXPECT_FALSE(board.LaserOn());
}

} // namespace
