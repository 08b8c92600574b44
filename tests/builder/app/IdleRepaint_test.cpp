// The view's repaint timer paints only when the picture would change: counted in paints of the
// real main window (its Painted signal) per tick of its repaint timer, on a view clock that the
// ticks move on, so that what a tick does never depends on how busy the machine is.
#include <GL/gl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QSlider>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "builder/app/gtColorSettingsFormPM.h"
#include "tests/builder/app/BuilderHarness.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FakeViewClock.h"

using namespace builder;

namespace {

// Entities of the colour window's list.
constexpr int kLineEntity = 1;
constexpr int kSurfaceEntity = 4;

// The view's clock moves on by this much at each repaint tick: the design interval of the repaint
// timer and of the sample's auto-rotation ("ar"), and longer than a display refresh, so the
// pacing holds back no tick that finds the picture changed.
constexpr double kTickSeconds = 0.025;

// The sample model on screen, still: auto-rotation off.
class IdleView : public ::testing::Test {
public:
    void SetUp() override
    {
        h.services.viewClock = &clock;
        h.Start();
        // Connected after the view's own handler: each tick runs before the clock moves on.
        QObject::connect(Child<QTimer>(*h.form, "gtForceRepaint"), &QTimer::timeout, h.form.get(),
                         [this] {
                             ++ticks;
                             clock.now += kTickSeconds;
                         });
        ASSERT_TRUE(h.Show());
        ASSERT_TRUE(h.OpenSampleScan());
        if (h.form->AutoRotateOn())
            Child<QAction>(*h.form, "AutoRotateModel1")->trigger();
        ASSERT_FALSE(h.form->AutoRotateOn());
        QObject::connect(h.form.get(), &TgtMainForm::Painted, [this] { ++paints; });
    }

    // The paints while the repaint timer ticks `count` times more, with the paint the last tick
    // asked for: a posted event, handled before the timer's next tick.
    int PaintsOver(int count)
    {
        const int paintsBefore = paints;
        const int until = ticks + count;
        EXPECT_TRUE(BuilderHarness::WaitFor([&] { return ticks >= until; }));
        QCoreApplication::sendPostedEvents();
        return paints - paintsBefore;
    }

    // Ticks until three in a row paint nothing: the last frames of what changed are drawn.
    bool Settle()
    {
        for (int tries = 0; tries < 20; ++tries)
            if (PaintsOver(3) == 0)
                return true;
        return false;
    }

    // The builder's colour window on the main window's colours, as the program makes it.
    shared::TgtColorSettingsForm& Colours(int entity)
    {
        if (!colours) {
            colours = std::make_unique<TgtColorSettingsForm>(BuilderColorWindowSetup(
                h.form->Core().State().store, h.messages, h.SaveReport(), [this] {
                    BuilderState& state = h.form->Core().State();
                    h.form->View().WithContext(
                        [&state] { ApplySpecular(state.gl, state.store.settings.ColorSettings); });
                }));
            colours->show();
        }
        colours->ComboBox1->setCurrentIndex(entity);
        emit colours->ComboBox1->activated(entity);
        return *colours;
    }

    void SendMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at)
    {
        QMouseEvent event(type, QPointF(at),
                          QPointF(Child<QOpenGLWidget>(*h.form, "Panel1")->mapToGlobal(at)), button,
                          held, Qt::NoModifier);
        QApplication::sendEvent(Child<QOpenGLWidget>(*h.form, "Panel1"), &event);
    }

    QPoint Centre() const
    {
        return {Child<QOpenGLWidget>(*h.form, "Panel1")->width() / 2,
                Child<QOpenGLWidget>(*h.form, "Panel1")->height() / 2};
    }

    // The panel's bottom-left pixel as last painted: outside the viewport, so the clear colour.
    QColor BorderPixel()
    {
        unsigned char rgba[4] = {};
        Child<QOpenGLWidget>(*h.form, "Panel1")->makeCurrent();
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        Child<QOpenGLWidget>(*h.form, "Panel1")->doneCurrent();
        return QColor(rgba[0], rgba[1], rgba[2]);
    }

    FakeViewClock clock;
    BuilderHarness h;
    std::unique_ptr<TgtColorSettingsForm> colours;
    int paints = 0;
    int ticks = 0;
};

TEST_F(IdleView, RepaintTicksPaintNothingWhileNothingChanges)
{
    ASSERT_TRUE(Settle()) << paints << " paints in " << ticks << " ticks";
    EXPECT_EQ(PaintsOver(10), 0);
    // The mouse passing over the panel without a button turns nothing.
    SendMouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Centre() + QPoint(30, 10));
    EXPECT_EQ(PaintsOver(4), 0);
}

TEST_F(IdleView, NewClearColourShowsAroundTheViewBeforeTheViewRests)
{
    ASSERT_TRUE(Settle());
    shared::TgtColorSettingsForm& window = Colours(kLineEntity);
    window.TrackBar1->setValue(200);
    window.TrackBar2->setValue(40);
    window.TrackBar3->setValue(90);
    ASSERT_TRUE(Settle());
    const QColor border = BorderPixel();
    EXPECT_NEAR(border.red(), 200, 1);
    EXPECT_NEAR(border.green(), 40, 1);
    EXPECT_NEAR(border.blue(), 90, 1);
}

struct ChangeCase {
    const char* name;
    std::function<void(IdleView&)> change;
};

class ViewChange : public IdleView, public ::testing::WithParamInterface<ChangeCase> {};

// The next tick asks for a paint, which comes before the tick after it.
TEST_P(ViewChange, PaintsAtTheNextTick)
{
    ASSERT_TRUE(Settle());
    // A resize paints the panel at once, inside the change.
    const int paintsBefore = paints;
    GetParam().change(*this);
    PaintsOver(2);
    EXPECT_GE(paints - paintsBefore, 1);
}

const ChangeCase kChanges[] = {
    {"RotationDrag",
     [](IdleView& t) {
         const QPoint at = t.Centre();
         t.SendMouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
         t.SendMouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at + QPoint(40, 15));
         t.SendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at + QPoint(40, 15));
     }},
    {"WheelZoom",
     [](IdleView& t) {
         const QPointF at(t.Centre());
         QWheelEvent wheel(
             at, QPointF(Child<QOpenGLWidget>(*t.h.form, "Panel1")->mapToGlobal(t.Centre())),
             QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(Child<QOpenGLWidget>(*t.h.form, "Panel1"), &wheel);
     }},
    {"SurfaceColour",
     [](IdleView& t) {
         QSlider* red = t.Colours(kSurfaceEntity).TrackBar1;
         red->setValue(red->value() > 128 ? 20 : 240);
     }},
    {"GradientBox", [](IdleView& t) { t.Colours(kLineEntity).CheckBox1->click(); }},
    {"WireMenu", [](IdleView& t) { Child<QAction>(*t.h.form, "Wire1")->trigger(); }},
    // What changes the picture is the first step, which the auto-rotation's own timer takes once
    // the clock moved on.
    {"AutoRotateOn",
     [](IdleView& t) {
         const double angle = t.h.form->View().AutoRotateAngle;
         Child<QAction>(*t.h.form, "AutoRotateModel1")->trigger();
         ASSERT_TRUE(BuilderHarness::WaitFor(
             [&t, angle] { return t.h.form->View().AutoRotateAngle != angle; }));
     }},
    {"WindowResize",
     [](IdleView& t) { t.h.form->resize(t.h.form->width() + 60, t.h.form->height() + 40); }},
};

INSTANTIATE_TEST_SUITE_P(Table, ViewChange, ::testing::ValuesIn(kChanges),
                         CaseNameFrom<&ChangeCase::name>());

// Auto-rotation turns the model on a timer of its own, by the time on the view's clock. Each step
// is shown by a paint before the repaint tick after the step's next one, also when the step came
// between a tick and the paint that tick asked for.
TEST_F(IdleView, EveryAutoRotationStepIsPaintedAfterTheNextTick)
{
    ASSERT_TRUE(Settle());
    std::string events; // in order: S a step, T a repaint tick, P a paint
    int steps = 0;
    double angle = h.form->View().AutoRotateAngle;
    {
        // The connections end with this scope, before what they write.
        QObject scope;
        // An auto-rotation tick with no time since the one before turns nothing: no step.
        QObject::connect(Child<QTimer>(*h.form, "gtAutoRotateSparker"), &QTimer::timeout, &scope,
                         [&] {
                             if (h.form->View().AutoRotateAngle == angle)
                                 return;
                             angle = h.form->View().AutoRotateAngle;
                             events += 'S';
                             ++steps;
                         });
        QObject::connect(Child<QTimer>(*h.form, "gtForceRepaint"), &QTimer::timeout, &scope,
                         [&events] { events += 'T'; });
        QObject::connect(h.form.get(), &TgtMainForm::Painted, &scope, [&events] { events += 'P'; });
        Child<QAction>(*h.form, "AutoRotateModel1")->trigger();
        ASSERT_TRUE(h.form->AutoRotateOn());
        ASSERT_TRUE(BuilderHarness::WaitFor([&steps] { return steps >= 12; })) << events;
        PaintsOver(2);
    }

    // Between ticks k-1 and k, and between ticks k and k+1.
    std::vector<std::string> between;
    std::size_t from = events.find('T');
    ASSERT_NE(from, std::string::npos);
    while (from != std::string::npos) {
        const std::size_t next = events.find('T', from + 1);
        between.push_back(
            events.substr(from + 1, next == std::string::npos ? next : next - from - 1));
        from = next;
    }
    int checked = 0;
    for (std::size_t k = 1; k + 1 < between.size(); ++k) {
        if (between[k - 1].find('S') == std::string::npos)
            continue;
        ++checked;
        EXPECT_NE(between[k].find('P'), std::string::npos) << "tick " << k << " of " << events;
    }
    EXPECT_GE(checked, 12) << events;
}

} // namespace
