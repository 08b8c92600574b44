// The builder's view turns by the time on its clock, whatever the rate of its timers, and asks
// for at most one paint per refresh of the display: counted in the real main window's paints
// (its Painted signal) and its timers' ticks, on a clock the test moves.
#include <QAction>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include "builder/app/gtAutoRotateSettingFormPM.h"
#include "tests/builder/app/BuilderHarness.h"
#include "tests/support/FakeViewClock.h"

using namespace builder;

namespace {

class TurningView : public ::testing::Test {
protected:
    void SetUp() override
    {
        h.services.viewClock = &clock;
        h.Start();
        ASSERT_TRUE(h.Show());
        ASSERT_TRUE(h.form->AutoRotateOn());
        QObject::connect(h.form.get(), &TgtMainForm::Painted, [this] { ++paints; });
        QObject::connect(RotateTimer(), &QTimer::timeout, [this] { ++rotateTicks; });
        QObject::connect(RepaintTimer(), &QTimer::timeout, [this] { ++repaintTicks; });
    }

    QTimer* RotateTimer() { return Child<QTimer>(*h.form, "gtAutoRotateSparker"); }
    QTimer* RepaintTimer() { return Child<QTimer>(*h.form, "gtForceRepaint"); }
    double Angle() { return h.form->View().AutoRotateAngle; }

    static bool WaitTicks(const int& counter, int count)
    {
        const int until = counter + count;
        return BuilderHarness::WaitFor([&] { return counter >= until; });
    }

    // The paints while the repaint timer ticks `count` times more.
    int PaintsOver(int count)
    {
        const int before = paints;
        EXPECT_TRUE(WaitTicks(repaintTicks, count));
        return paints - before;
    }

    // Until three repaint ticks in a row paint nothing: what start-up left to paint is painted.
    bool Settle()
    {
        for (int tries = 0; tries < 20; ++tries)
            if (PaintsOver(3) == 0)
                return true;
        return false;
    }

    // Auto Rotate Settings as the user sets them: `intervalMs` a step of `tenths` of a degree.
    void SetAutoRotation(int intervalMs, int tenths)
    {
        auto* window = new TgtAutoRotateSettingForm(h.form->Core().State().store, h.messages,
                                                    h.SaveReport(), h.form.get());
        window->TrackBar1->setValue(intervalMs);
        window->TrackBar2->setValue(tenths);
    }

    FakeViewClock clock;
    BuilderHarness h;
    int paints = 0;
    int rotateTicks = 0;
    int repaintTicks = 0;
};

// The logo turns a quarter degree per sixtieth of a second that passed, so it turns as fast on
// every machine, however often its timer comes.
TEST_F(TurningView, TheLogoTurnsByTheTimeThatPassed)
{
    ASSERT_TRUE(h.form->Core().State().LogoMode);
    ASSERT_TRUE(WaitTicks(rotateTicks, 2));
    const double angle = Angle();
    // Ticks while no time passes turn nothing.
    ASSERT_TRUE(WaitTicks(rotateTicks, 5));
    EXPECT_DOUBLE_EQ(Angle(), angle);
    clock.now += 1.5;
    ASSERT_TRUE(WaitTicks(rotateTicks, 1));
    EXPECT_NEAR(Angle(), angle + 22.5, 1e-9);
    // While auto-rotation is off the time does not count.
    QAction* autoRotate = Child<QAction>(*h.form, "AutoRotateModel1");
    autoRotate->trigger();
    clock.now += 1.0;
    autoRotate->trigger();
    clock.now += 0.5;
    ASSERT_TRUE(WaitTicks(rotateTicks, 1));
    EXPECT_NEAR(Angle(), angle + 30.0, 1e-9);
}

// The model turns by the step of its Auto Rotate Settings for each of their intervals that
// passed; what is left of an interval counts towards the next step.
TEST_F(TurningView, TheModelTurnsAStepForEachIntervalThatPassed)
{
    SetAutoRotation(125, 20); // 2 degrees every 125 ms
    ASSERT_TRUE(h.OpenSampleScan());
    ASSERT_TRUE(WaitTicks(rotateTicks, 2));
    const double angle = Angle();
    ASSERT_TRUE(WaitTicks(rotateTicks, 5));
    EXPECT_DOUBLE_EQ(Angle(), angle);
    clock.now += 1.0; // eight intervals
    ASSERT_TRUE(WaitTicks(rotateTicks, 1));
    EXPECT_NEAR(Angle(), angle + 16.0, 1e-9);
    clock.now += 0.046875; // three eighths of an interval: too little for a step
    ASSERT_TRUE(WaitTicks(rotateTicks, 1));
    EXPECT_NEAR(Angle(), angle + 16.0, 1e-9);
    clock.now += 0.046875; // with it, three quarters: the ninth step
    ASSERT_TRUE(WaitTicks(rotateTicks, 1));
    EXPECT_NEAR(Angle(), angle + 18.0, 1e-9);
}

// The display shows one picture per refresh (60 a second here): while the logo turns a little at
// every tick, the repaint ticks ask for one paint in each refresh.
TEST_F(TurningView, ATurningViewPaintsOncePerDisplayRefresh)
{
    ASSERT_TRUE(Settle());
    // Each auto-rotation tick moves the clock on by a tenth of a millisecond, after the view's.
    QObject::connect(RotateTimer(), &QTimer::timeout, [this] { clock.now += 1e-4; });
    const double angle = Angle();
    for (const double frameStart : {1001.0, 1001.0 + 1.0 / 60}) {
        SCOPED_TRACE(frameStart);
        // Twelve repaint ticks take a few milliseconds of the clock: all in the frame.
        clock.now = frameStart;
        EXPECT_EQ(PaintsOver(12), 1);
    }
    EXPECT_GT(Angle(), angle + 15.0);
}

} // namespace
