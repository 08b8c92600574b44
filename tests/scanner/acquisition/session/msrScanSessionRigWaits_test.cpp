#include "scanner/acquisition/session/msrScanSession.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "scanner/acquisition/shell/msrFrameStore.h"
#include "tests/scanner/acquisition/session/ScanSessionFixture.h"
#include "tests/support/CaseNames.h"

using namespace common;

using namespace scanner;

namespace {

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

    // The program ends: the window's close ends the session before it clears the frame store,
    // the shutdown ends it again and sends the board's stop command.
    void EndTheProgram()
    {
        session.EndSessionForClose();
        session.EndSessionForClose();
        ASSERT_TRUE(SendUsbStop(host.board).ok);
    }

    bool StopIsLast() const
    {
        const auto& c = host.board.Commands();
        return !c.empty() && c.back() == kUsbShutdown;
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

// The program's end cannot wait for the frame: the session ends at once, the stepping under way
// sends no further pulse after the laser went off, and the board's stop command stays its last.
TEST_F(RigWaitTest, TheProgramsEndWhileTheTurntableStepsSendsNoFurtherPulse)
{
    CommandWhileTheTurntableSteps([this] { EndTheProgram(); });
    EXPECT_FALSE(startedAfterCommand);
    EXPECT_EQ(StepCommands(), 1);
    EXPECT_TRUE(host.sleeps.empty());
    EXPECT_FALSE(host.board.LaserOn());
    EXPECT_FALSE(StepAfterLaserOff());
    EXPECT_TRUE(StopIsLast());
    EXPECT_FALSE(host.delivery) << "no frame reaches the store being cleared";
}

// The laser or the lamp switched by the user (the Process Settings window's boxes) while the
// turntable steps: a command between the step's pulses would be undone by the next pulse, which
// carries the laser's line as the step began. The switch waits for the frame in hand, then goes
// out before a Stop held with it, and not at all once the program ends.
enum class AfterTheSwitch { Nothing, Stop, ProgramEnd };

struct SwitchCase {
    const char* name;
    RigOutput output;
    bool on;
    AfterTheSwitch then;
    // The board's last commands, in order; kThePulse stands for the step's pulse as it went out.
    std::vector<platform::BoardReport> lastCommands;
};

const platform::BoardReport kThePulse{0x0B};

class HeldSwitchTest : public RigWaitTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(HeldSwitchTest, AnOutputSwitchWhileTheTurntableStepsWaitsForTheStep)
{
    const SwitchCase c = GetParam();
    bool held = false;
    platform::BoardReport pulse{};
    CommandWhileTheTurntableSteps([&] {
        pulse = host.board.Commands().back();
        held = session.HoldOutputSwitch(c.output, c.on);
        if (c.then == AfterTheSwitch::Stop)
            session.StopSession();
        if (c.then == AfterTheSwitch::ProgramEnd)
            EndTheProgram();
    });
    EXPECT_TRUE(held);
    std::vector<platform::BoardReport> expected = c.lastCommands;
    std::replace(expected.begin(), expected.end(), kThePulse, pulse);
    const std::vector<platform::BoardReport>& commands = host.board.Commands();
    ASSERT_GE(commands.size(), expected.size());
    EXPECT_EQ(std::vector<platform::BoardReport>(commands.end() - expected.size(), commands.end()),
              expected);
    const auto firstOutput =
        std::find_if(commands.begin(), commands.end(),
                     [](const platform::BoardReport& r) { return r[0] != 0x0B; });
    EXPECT_EQ(std::count_if(firstOutput, commands.end(),
                            [](const platform::BoardReport& r) { return r[0] == 0x0B; }),
              0)
        << "no pulse after an output command";
    EXPECT_EQ(state.session.Capturing, c.then == AfterTheSwitch::Nothing);
    EXPECT_FALSE(session.HoldOutputSwitch(c.output, !c.on)) << "between frames nothing waits";
}

INSTANTIATE_TEST_SUITE_P(Table, HeldSwitchTest,
                         ::testing::Values(SwitchCase{"LaserOff",
                                                      RigOutput::Laser,
                                                      false,
                                                      AfterTheSwitch::Nothing,
                                                      {kThePulse, kThePulse, MakeLaserCommand(0)}},
                                           SwitchCase{"LampOn",
                                                      RigOutput::Lamp,
                                                      true,
                                                      AfterTheSwitch::Nothing,
                                                      {kThePulse, kThePulse, MakeLampCommand(1)}},
                                           SwitchCase{"LampOnThenStop",
                                                      RigOutput::Lamp,
                                                      true,
                                                      AfterTheSwitch::Stop,
                                                      {kThePulse, MakeLampCommand(1),
                                                       MakeLampCommand(0), MakeLaserCommand(0)}},
                                           SwitchCase{"LampOnThenTheProgramsEnd",
                                                      RigOutput::Lamp,
                                                      true,
                                                      AfterTheSwitch::ProgramEnd,
                                                      {kThePulse, MakeLampCommand(0),
                                                       MakeLaserCommand(0), kUsbShutdown}}),
                         CaseNameFrom<&SwitchCase::name>());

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

// The outputs Start switched go off at once, before the board's stop; nothing follows the stop
// once Start's wait is over.
TEST_F(RigWaitTest, TheProgramsEndWhileStartSwitchesTheOutputsStartsNoCapture)
{
    CommandWhileStartWaits([this] {
        EndTheProgram();
        EXPECT_FALSE(host.board.LaserOn());
    });
    EXPECT_TRUE(host.capturingChanges.empty());
    EXPECT_FALSE(state.session.SessionStarted);
    EXPECT_FALSE(host.board.LaserOn());
    EXPECT_TRUE(StopIsLast());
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

} // namespace
