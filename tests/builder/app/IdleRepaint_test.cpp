// The view's repaint timer paints only when the picture would change: counted in paints of the
// real main window (its Painted signal) per tick of its repaint timer.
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

using namespace builder;

namespace {

// Entities of the colour window's list.
constexpr int kLineEntity = 1;
constexpr int kSurfaceEntity = 4;

// The sample model on screen, still: auto-rotation off.
class IdleView : public ::testing::Test {
public:
    void SetUp() override
    {
        h.Start();
        ASSERT_TRUE(h.Show());
        ASSERT_TRUE(h.OpenSampleScan());
        if (h.form->AutoRotateOn())
            Child<QAction>(*h.form, "AutoRotateModel1")->trigger();
        ASSERT_FALSE(h.form->AutoRotateOn());
        QObject::connect(h.form.get(), &TgtMainForm::Painted, [this] { ++paints; });
        QObject::connect(Child<QTimer>(*h.form, "gtForceRepaint"), &QTimer::timeout,
                         [this] { ++ticks; });
    }

    // The paints while the repaint timer ticks `count` times more. A tick's paint follows it in
    // the event loop, so the last tick's paint may fall into the next count.
    int PaintsOver(int count)
    {
        const int paintsBefore = paints;
        const int until = ticks + count;
        EXPECT_TRUE(BuilderHarness::WaitFor([&] { return ticks >= until; }));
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
    // The repaint ticks within which the change is painted. Auto-rotation's first step comes from
    // its own timer, which a busy machine may fire after the next repaint tick: that step is
    // painted at the tick after it, so its paint can fall after the second tick.
    int ticks = 2;
};

class ViewChange : public IdleView, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ViewChange, PaintsAtTheNextTick)
{
    ASSERT_TRUE(Settle());
    // A resize paints the panel at once, inside the change.
    const int paintsBefore = paints;
    GetParam().change(*this);
    PaintsOver(GetParam().ticks);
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
    {"AutoRotateOn", [](IdleView& t) { Child<QAction>(*t.h.form, "AutoRotateModel1")->trigger(); },
     3},
    {"WindowResize",
     [](IdleView& t) { t.h.form->resize(t.h.form->width() + 60, t.h.form->height() + 40); }},
};

INSTANTIATE_TEST_SUITE_P(Table, ViewChange, ::testing::ValuesIn(kChanges),
                         CaseNameFrom<&ChangeCase::name>());

// Auto-rotation turns the model on a timer of its own. Each step is shown by a paint before the
// repaint tick after the step's next one, also when the step came between a tick and the paint
// that tick asked for.
TEST_F(IdleView, EveryAutoRotationStepIsPaintedAfterTheNextTick)
{
    ASSERT_TRUE(Settle());
    std::string events; // in order: S a step, T a repaint tick, P a paint
    QObject::connect(Child<QTimer>(*h.form, "gtAutoRotateSparker"), &QTimer::timeout,
                     [&events] { events += 'S'; });
    QObject::connect(Child<QTimer>(*h.form, "gtForceRepaint"), &QTimer::timeout,
                     [&events] { events += 'T'; });
    QObject::connect(h.form.get(), &TgtMainForm::Painted, [&events] { events += 'P'; });
    Child<QAction>(*h.form, "AutoRotateModel1")->trigger();
    ASSERT_TRUE(h.form->AutoRotateOn());
    PaintsOver(20);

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
    int steps = 0;
    for (std::size_t k = 1; k + 1 < between.size(); ++k) {
        if (between[k - 1].find('S') == std::string::npos)
            continue;
        ++steps;
        EXPECT_NE(between[k].find('P'), std::string::npos) << "tick " << k << " of " << events;
    }
    EXPECT_GE(steps, 10) << events;
}

} // namespace
