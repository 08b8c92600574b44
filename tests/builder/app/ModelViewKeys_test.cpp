// The keys held at a press on the view decide what it does, whichever window has the keyboard.
// The Delete Surfaces and Distance Measurement windows take the keyboard when they open, so the
// Ctrl (or Shift) the user holds goes to them; the main window hears nothing of it.
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "builder/core/rmResourceManagerPM.h"
#include "tests/builder/app/ViewToolWindows.h"

using namespace builder;

namespace {

// The model's pixels in a frame: the surface colour is green, the background grey.
int ModelPixels(const QImage& frame)
{
    int pixels = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            pixels += c.green() > c.red() + 30 && c.green() > c.blue() + 30 ? 1 : 0;
        }
    return pixels;
}

int HiddenTriangles(const ResourceStore& store)
{
    int hidden = 0;
    const int32_t count = CountTriangles(store);
    for (int32_t t = 0; t < count; ++t)
        hidden += store.model.TriangleInfos[static_cast<std::size_t>(t)].Visible == 0 ? 1 : 0;
    return hidden;
}

} // namespace

class ModelViewKeys : public ViewToolWindows {
public:
    void SetUp() override
    {
        ViewToolWindows::SetUp();
        CreateWindows();
        OpenScan();
        panel = Child<QOpenGLWidget>(*h.form, "Panel1");
        // The model stands still, so frames before and after compare; the repaint tick goes on
        // and takes the picks.
        Child<QTimer>(*h.form, "gtAutoRotateSparker")->stop();
        h.form->View().AutoRotateAngle = 0;
    }

    // Opens a tool window from its menu item. The window manager gives a new window the
    // keyboard: the keys go to the tool window from then on (Key).
    void OpenTool(const char* menuItem, QWidget* window)
    {
        Child<QAction>(*h.form, menuItem)->trigger();
        ASSERT_TRUE(window->isVisible());
        tool = window;
    }

    // A key pressed or let go while the tool window has the keyboard: it goes to the tool
    // window's focus widget. (The X server's own focus is not used: the tests share it.)
    void Key(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers held)
    {
        ASSERT_NE(tool, nullptr);
        QWidget* target = tool->focusWidget() != nullptr ? tool->focusWidget() : tool;
        QKeyEvent event(type, key, held);
        QApplication::sendEvent(target, &event);
    }

    // The mouse over the view panel at `at`, with `held` as the window system reports the keys.
    void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at,
               Qt::KeyboardModifiers held)
    {
        QMouseEvent event(type, QPointF(at), QPointF(panel->mapToGlobal(at)), button, buttons,
                          held);
        QApplication::sendEvent(panel, &event);
    }

    // A left drag through `points` with `held` kept down; each move's pick (taken by the repaint
    // tick) is done before the next move.
    void LeftDrag(const std::vector<QPoint>& points, Qt::KeyboardModifiers held)
    {
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, points.front(), held);
        for (const QPoint& at : points) {
            Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at, held);
            ASSERT_TRUE(BuilderHarness::WaitFor([this] { return !h.form->View().PickPending; }));
        }
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, points.back(), held);
    }

    QPoint Centre() const { return {panel->width() / 2, panel->height() / 2}; }

    QOpenGLWidget* panel = nullptr;
    QWidget* tool = nullptr; // the tool window with the keyboard
};

// Ctrl + left drag as the status bar asks, with Delete Surfaces holding the keyboard: the brush
// deletes and the model does not turn. Once Ctrl is let go (into the tool window) the model is
// drawn from its buffers again, and they no longer hold what the brush took.
TEST_F(ModelViewKeys, DeleteBrushTakesTheCtrlHeldAtThePressWithTheToolWindowFocused)
{
    OpenTool("DeleteSurfaces1", deleteSurfaces);
    deleteSurfaces->TrackBar1->setValue(32);
    const ::shared::ArcMatrix rotation = h.form->View().ball.ThisRotation;
    const int before = ModelPixels(panel->grabFramebuffer().convertToFormat(QImage::Format_RGB888));
    ASSERT_GT(before, 0);

    Key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    const QPoint c = Centre();
    LeftDrag({c + QPoint(-15, -9), c + QPoint(-5, -3), c + QPoint(5, 3), c + QPoint(15, 9)},
             Qt::ControlModifier);
    Key(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);

    EXPECT_GT(HiddenTriangles(h.form->Core().State().store), 0) << "the brush took nothing";
    EXPECT_TRUE(h.form->View().ball.ThisRotation == rotation) << "the drag turned the model";
    const QImage after = h.Frame();
    EXPECT_LT(ModelPixels(after), before)
        << "the buffers still draw what the brush took: " << h.Keep(after, "after");
}

// Distance picking with the Distance Measurement window holding the keyboard: Ctrl + drag picks
// both points, and a Ctrl + right click forgets them.
TEST_F(ModelViewKeys, DistancePicksWithTheCtrlHeldAtThePressWithTheToolWindowFocused)
{
    OpenTool("Distance1", distance);
    Key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    const QPoint c = Centre();
    LeftDrag({c + QPoint(-21, -1), c + QPoint(-7, 1), c + QPoint(7, 1), c + QPoint(21, 1)},
             Qt::ControlModifier);
    EXPECT_TRUE(h.form->Core().State().FirstPointPicked);
    EXPECT_TRUE(h.form->Core().State().SecondPointPicked);
    EXPECT_EQ(Panel(1), " Press Right Mouse Button to Deselect ");
    h.Frame();
    EXPECT_NE(distance->Label3->text().toStdString().find("Distance "), std::string::npos)
        << distance->Label3->text().toStdString();

    Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, c, Qt::ControlModifier);
    Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, c, Qt::ControlModifier);
    EXPECT_FALSE(h.form->Core().State().FirstPointPicked);
    EXPECT_FALSE(h.form->Core().State().SecondPointPicked);
    Key(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);

    // Ctrl let go in the tool window: the next press turns the model.
    const ::shared::ArcMatrix rotation = h.form->View().ball.ThisRotation;
    LeftDrag({c, c + QPoint(40, 0)}, Qt::NoModifier);
    EXPECT_FALSE(h.form->View().ball.ThisRotation == rotation) << "the drag did not turn";
    EXPECT_FALSE(h.form->Core().State().FirstPointPicked);
}

// Shift + right drag zooms and Shift + wheel does nothing, with a tool window holding the
// keyboard; without Shift the right drag pans.
TEST_F(ModelViewKeys, ShiftHeldAtTheRightPressZoomsWithTheToolWindowFocused)
{
    OpenTool("Distance1", distance);
    const geometry::ViewBox start = h.form->Core().State().gl.box;
    const double width = start.OrthoRight - start.OrthoLeft;
    const QPoint c = Centre();

    Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, c, Qt::ShiftModifier);
    EXPECT_EQ(Panel(2), " Drag Left or Right to Zoom Out or In ");
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::RightButton, c + QPoint(10, 0), Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, c + QPoint(10, 0),
          Qt::ShiftModifier);
    const geometry::ViewBox zoomed = h.form->Core().State().gl.box;
    EXPECT_NEAR(zoomed.OrthoRight - zoomed.OrthoLeft, width / 1.2, 1e-9) << "not one zoom step in";
    EXPECT_NEAR(zoomed.OrthoRight + zoomed.OrthoLeft, start.OrthoRight + start.OrthoLeft, 1e-9)
        << "the box moved";

    QWheelEvent wheel(QPointF(c), QPointF(panel->mapToGlobal(c)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(panel, &wheel);
    EXPECT_NEAR(h.form->Core().State().gl.box.OrthoRight - h.form->Core().State().gl.box.OrthoLeft,
                width / 1.2, 1e-9)
        << "the wheel zoomed with Shift held";
    Key(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);

    Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, c, Qt::NoModifier);
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::RightButton, c + QPoint(10, 0), Qt::NoModifier);
    Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, c + QPoint(10, 0),
          Qt::NoModifier);
    const geometry::ViewBox panned = h.form->Core().State().gl.box;
    EXPECT_NEAR(panned.OrthoRight - panned.OrthoLeft, width / 1.2, 1e-9) << "the pan zoomed";
    EXPECT_NE(panned.OrthoLeft, zoomed.OrthoLeft) << "the right drag did not pan";
}
