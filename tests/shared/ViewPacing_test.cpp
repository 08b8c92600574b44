// How often a view paints and how far it turns, by the time on its clock: at most one paint per
// display refresh however often the ticks come, and a turn by the time that passed.
#include "shared/ViewPacing.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

using namespace shared;

namespace {

// A moment on a frame boundary at 60 Hz (a whole second), so the frames of the cases below are
// where their comments say.
constexpr double kStart = 1000.0;

struct PacingCase {
    const char* name;
    double reportedRate; // what the display reports (0: nothing)
    std::vector<double> ticks;
    int paints; // the ticks that may ask for a paint
};

class FramePacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(FramePacing, AsksForOnePaintPerRefresh)
{
    const PacingCase& c = GetParam();
    FramePacer pacer;
    pacer.SetRefreshRate(c.reportedRate);
    int paints = 0;
    for (const double tick : c.ticks) {
        if (!pacer.MayPaint(tick))
            continue;
        pacer.PaintAsked(tick);
        ++paints;
    }
    EXPECT_EQ(paints, c.paints);
}

// Ticks every `step` seconds from kStart, `count` of them.
std::vector<double> Ticks(double step, int count)
{
    std::vector<double> ticks;
    for (int i = 0; i < count; ++i)
        ticks.push_back(kStart + step * i);
    return ticks;
}

INSTANTIATE_TEST_SUITE_P(
    ViewPacing, FramePacing,
    ::testing::Values(
        // A 1 ms timer: sixteen ticks inside the first sixtieth of a second.
        PacingCase{"ThousandTicksASecondInOneFrame", 60, Ticks(0.001, 16), 1},
        // Half a second of 1 ms ticks: one paint per frame, 30 frames.
        PacingCase{"ThousandTicksASecondForHalfASecond", 60, Ticks(0.001, 500), 30},
        // A display that reports no rate is paced at 60 Hz.
        PacingCase{"NoReportedRateIsSixtyHertz", 0, Ticks(0.001, 500), 30},
        PacingCase{"AFasterDisplayPaintsMore", 120, Ticks(0.001, 500), 60},
        // Ticks slower than the display paint at every tick.
        PacingCase{"SlowTicksEachPaint", 60, Ticks(0.05, 10), 10},
        // A tick a little after the frame boundary paints, one just before does not.
        PacingCase{"FrameBoundary", 60, {kStart, kStart + 0.0166, kStart + 0.0167}, 2},
        // The clock standing still: one paint however many ticks.
        PacingCase{"StillClock", 60, std::vector<double>(50, kStart), 1}),
    CaseNameFrom<&PacingCase::name>());

TEST(ViewPacing, TimerIntervalTicksOncePerRefresh)
{
    EXPECT_EQ(FrameIntervalMs(60), 16);
    EXPECT_EQ(FrameIntervalMs(0), 16);  // no rate reported: 60 Hz
    EXPECT_EQ(FrameIntervalMs(-5), 16); // nonsense reported: 60 Hz
    EXPECT_EQ(FrameIntervalMs(144), 6);
    EXPECT_EQ(FrameIntervalMs(5000), 1);
}

TEST(ViewPacing, TurnsByTheTimeThatPassed)
{
    TurnTimer turn;
    // The first tick has nothing to measure from.
    EXPECT_DOUBLE_EQ(turn.Elapsed(kStart), 0.0);
    // Sixty ticks a second or twenty: the same time, the same turn.
    double fast = 0;
    for (int i = 1; i <= 60; ++i)
        fast += turn.Elapsed(kStart + i / 60.0);
    EXPECT_NEAR(fast, 1.0, 1e-9);
    double slow = 0;
    for (int i = 1; i <= 20; ++i)
        slow += turn.Elapsed(kStart + 1.0 + i / 20.0);
    EXPECT_NEAR(slow, 1.0, 1e-9);
    // A pause (a box holding the timer) turns no more than the longest gap.
    EXPECT_DOUBLE_EQ(turn.Elapsed(kStart + 60.0), kLongestTurnGap);
    // A restart: the time before it does not count.
    turn.Restart(kStart + 70.0);
    EXPECT_DOUBLE_EQ(turn.Elapsed(kStart + 70.5), 0.5);
}

TEST(ViewPacing, TurnSpeedIsAQuarterDegreePerSixtiethOfASecond)
{
    EXPECT_DOUBLE_EQ(kTurnDegreesPerSecond / 60.0, 0.25);
}

struct StepCase {
    const char* name;
    double pending;
    double interval;
    int64_t steps;
    double left;
};

class Steps : public ::testing::TestWithParam<StepCase> {};

TEST_P(Steps, TakeTheNearestAndKeepTheDifference)
{
    const StepCase& c = GetParam();
    double pending = c.pending;
    EXPECT_EQ(TakeSteps(pending, c.interval), c.steps);
    EXPECT_NEAR(pending, c.left, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(ViewPacing, Steps,
                         ::testing::Values(StepCase{"UnderHalf", 0.01, 0.025, 0, 0.01},
                                           StepCase{"AnEarlyTick", 0.024, 0.025, 1, -0.001},
                                           StepCase{"ALateTick", 0.027, 0.025, 1, 0.002},
                                           StepCase{"Several", 0.105, 0.025, 4, 0.005},
                                           StepCase{"Exact", 1.0, 0.25, 4, 0.0},
                                           StepCase{"NoInterval", 1.0, 0.0, 0, 1.0}),
                         CaseNameFrom<&StepCase::name>());

} // namespace
