// The view shows every change of what it draws at the next tick of its repaint timer, in every
// render mode: normals the Soften Surfaces window changes, the unit of a measured distance, and
// the logo scene a failed road leaves, which no paint may show half way. Driven through the real
// main window, tick by tick on the test's clock, and read back from the view's own framebuffer:
// the picture as last painted, not one painted for the test.
#include <GL/gl.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/builder/app/BuilderHarness.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FakeViewClock.h"
#include "tests/support/PixelDifference.h"

using namespace builder;

using namespace common;

namespace {

// A tick comes a whole second after the one before: a display frame of its own, so the view's
// pacing never holds back the paint it asks for.
constexpr double kTickGap = 1.0;

// Pixels that must differ before a change counts as shown: the sample model covers thousands of
// pixels of the panel, and softening its normals shades most of them anew.
constexpr int kShownChange = 200;

struct RenderModeCase {
    const char* name;
    int mode; // the item of Rendering Preferences' render mode list
};

void PrintTo(const RenderModeCase& c, std::ostream* os)
{
    *os << c.name;
}

// The sample scan's model in render mode `mode`, still (auto-rotation off), in a builder with
// the Soften Surfaces, Distance Measurement and Graphics Capture windows. The test drives the
// repaint timer's ticks itself.
class ViewShowsEdits : public ::testing::TestWithParam<RenderModeCase> {
public:
    void SetUp() override
    {
        h.services.viewClock = &clock;
        h.Start();
        BuilderState& state = h.form->Core().State();
        soften = new TsmsSoftenModelSurfacesForm(state, *h.form, h.form.get());
        distance = new TdmDistanceMeasurementForm(state, *h.form, h.messages, h.form.get());
        capture = std::make_unique<TgtGraphicsCaptureForm>(state, *h.form, h.services);
        BuilderWindows windows = h.Windows();
        windows.softenSurfaces = soften;
        windows.distanceMeasurement = distance;
        windows.graphicsCapture = capture.get();
        h.form->SetCompanionWindows(windows);
        ASSERT_TRUE(h.Show());
        ASSERT_TRUE(h.OpenSampleScan());
        if (h.form->AutoRotateOn())
            Child<QAction>(*h.form, "AutoRotateModel1")->trigger();
        const int mode = GetParam().mode;
        if (mode == 2)
            h.messages.answers.push_back(MessageAnswer::Yes); // the display list's memory
        h.dp->ComboBox1->setCurrentIndex(mode);
        ASSERT_EQ(h.form->RenderMode(), mode);
        QObject::connect(h.form.get(), &TgtMainForm::Painted, [this] { ++paints; });
        RepaintTimer()->stop();
        ASSERT_TRUE(Settle());
    }

    QTimer* RepaintTimer() { return Child<QTimer>(*h.form, "gtForceRepaint"); }

    // One tick of the repaint timer and, when it asks for one, the paint that follows it. True
    // when the tick painted.
    bool Tick()
    {
        clock.now += kTickGap;
        const bool asks = h.form->View().PictureOutOfDate();
        const int before = paints;
        h.form->gtForceRepaintTimer();
        return asks && BuilderHarness::WaitFor([&] { return paints > before; });
    }

    // Ticks until one paints nothing: whatever changed is on screen.
    bool Settle()
    {
        for (int tries = 0; tries < 20; ++tries)
            if (!Tick())
                return true;
        return false;
    }

    // The view's framebuffer as the last paint left it (upside down: rows from the bottom).
    QImage Painted()
    {
        auto* panel = Child<QOpenGLWidget>(*h.form, "Panel1");
        const qreal ratio = panel->devicePixelRatioF();
        QImage image(qRound(panel->width() * ratio), qRound(panel->height() * ratio),
                     QImage::Format_RGBA8888);
        panel->makeCurrent();
        glReadPixels(0, 0, image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        const GLenum error = glGetError();
        panel->doneCurrent();
        EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
        return image;
    }

    // Ctrl held, the press and the picks of one stroke of the distance tool over the model's
    // middle, as the view takes them.
    void MeasureAcrossTheMiddle()
    {
        auto* panel = Child<QOpenGLWidget>(*h.form, "Panel1");
        const int x = panel->width() / 2;
        const int y = panel->height() / 2;
        h.form->View().Panel1MouseDown(Qt::LeftButton, x, y, Qt::ControlModifier);
        h.form->View().PickAt(x - 11, y - 21);
        h.form->View().PickAt(x + 11, y + 21);
        h.form->View().Panel1MouseUp(Qt::LeftButton, x + 11, y + 21);
    }

    FakeViewClock clock;
    BuilderHarness h;
    TsmsSoftenModelSurfacesForm* soften = nullptr;  // freed by the main window
    TdmDistanceMeasurementForm* distance = nullptr; // freed by the main window
    std::unique_ptr<TgtGraphicsCaptureForm> capture;
    int paints = 0;
};

// Apply softens the normals and Undo brings them back; each shows at the next tick. The display
// list is compiled again once the window closes, with the normals of the apply.
TEST_P(ViewShowsEdits, SoftenApplyAndUndoShowAtTheNextTick)
{
    Child<QAction>(*h.form, "Soften1")->trigger();
    ASSERT_TRUE(Settle());
    const QImage before = Painted();

    for (QCheckBox* box :
         {soften->CheckBox1, soften->CheckBox2, soften->CheckBox3, soften->CheckBox4})
        box->setChecked(true);
    soften->Button2->click();
    ASSERT_TRUE(soften->SoftenApplied);
    Tick();
    const QImage applied = Painted();
    EXPECT_GT(DifferingPixels(before, applied), kShownChange)
        << h.Keep(before, "before") << " " << h.Keep(applied, "applied");

    soften->Button3->click();
    ASSERT_TRUE(soften->SoftenUndoDone);
    Tick();
    const QImage undone = Painted();
    EXPECT_EQ(DifferingPixels(before, undone), 0)
        << h.Keep(before, "before") << " " << h.Keep(undone, "undone");

    soften->Button2->click();
    Tick();
    soften->Button1->click();
    ASSERT_TRUE(Settle());
    const QImage closed = Painted();
    EXPECT_LT(DifferingPixels(applied, closed), kShownChange)
        << h.Keep(applied, "applied") << " " << h.Keep(closed, "closed");
    EXPECT_GT(DifferingPixels(before, closed), kShownChange)
        << h.Keep(before, "before") << " " << h.Keep(closed, "closed");
}

// The scene writes the measured distance with the unit's text at each paint: a unit chosen after
// the measurement shows at the next tick.
TEST_P(ViewShowsEdits, DistanceUnitShowsAtTheNextTick)
{
    Child<QAction>(*h.form, "Distance1")->trigger();
    MeasureAcrossTheMiddle();
    ASSERT_TRUE(h.form->Core().State().FirstPointPicked);
    ASSERT_TRUE(h.form->Core().State().SecondPointPicked);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(distance->ComboBox1->currentIndex(), 0);
    ASSERT_TRUE(distance->Label3->text().endsWith("  Points"))
        << distance->Label3->text().toStdString();

    distance->ComboBox1->setCurrentIndex(1);
    emit distance->ComboBox1->activated(1);
    Tick();
    EXPECT_TRUE(distance->Label3->text().endsWith("  mm"))
        << distance->Label3->text().toStdString();
}

// A failed Open Scan lets the model go and leaves the logo scene, which the view paints once the
// road has ended, and not before: no status text or box of the road comes while the view may
// paint. With Graphics Capture open too, whose close (the road closes it) gives the view its
// repaints back: the road keeps holding them.
TEST_P(ViewShowsEdits, FailedOpenScanPaintsTheLogoOnlyOnceItEnded)
{
    const std::filesystem::path broken = h.temp.Path() / "broken.rsd";
    WriteFileBytes(broken, "garbage\r\n");
    for (const bool captureOpen : {false, true}) {
        SCOPED_TRACE(captureOpen ? "Graphics Capture open" : "no window open");
        if (!h.form->Core().State().ModelLoaded) {
            ASSERT_TRUE(h.OpenSampleScan("again.rsd"));
            RepaintTimer()->stop();
            ASSERT_TRUE(Settle());
        }
        if (captureOpen) {
            Child<QAction>(*h.form, "GraphicsCapture1")->trigger();
            ASSERT_TRUE(capture->isVisible());
            RepaintTimer()->stop();
        }
        const QImage model = Painted();

        bool repaintingDuringTheRoad = false;
        const QMetaObject::Connection watch = QObject::connect(
            h.form.get(), &TgtMainForm::PanelTextChanged, [this, &repaintingDuringTheRoad] {
                repaintingDuringTheRoad |= RepaintTimer()->isActive();
            });
        h.messages.entries.clear();
        h.messages.answers.push_back(MessageAnswer::No); // "Save Model?"
        h.dialogs.answers.push_back(QString::fromStdString(broken.string()));
        Child<QAction>(*h.form, "OpenScan1")->trigger();
        QObject::disconnect(watch);

        EXPECT_FALSE(capture->isVisible());
        EXPECT_FALSE(repaintingDuringTheRoad);
        ASSERT_FALSE(h.messages.entries.empty());
        EXPECT_EQ(h.messages.entries.back().text, "3D Model Building of RSD File Failed");
        EXPECT_TRUE(h.form->Core().State().LogoMode);
        EXPECT_FALSE(h.form->Core().State().ModelLoaded);
        EXPECT_TRUE(RepaintTimer()->isActive());
        RepaintTimer()->stop();
        EXPECT_TRUE(Tick());
        EXPECT_GT(DifferingPixels(model, Painted()), kShownChange);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ViewShowsEdits,
                         ::testing::Values(RenderModeCase{"Immediate", 0},
                                           RenderModeCase{"VertexArrays", 1},
                                           RenderModeCase{"DisplayList", 2},
                                           RenderModeCase{"BufferObjects", 3}),
                         CaseNameFrom<&RenderModeCase::name>());

} // namespace
