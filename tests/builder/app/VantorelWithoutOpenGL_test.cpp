// Vantorel's main window on a display without OpenGL: the create handler reports that the view's
// context cannot be made, start-up goes on, and the program runs without its view. A scan opens,
// builds, saves and exports; the commands that work on the picture say that the view is not there.
#include <filesystem>
#include <fstream>
#include <string>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "builder/app/dmDistanceMeasurementFormPM.h"
#include "builder/app/dsDeleteSurfacesFormPM.h"
#include "builder/app/gtGraphicsCaptureFormPM.h"
#include "tests/builder/app/BuilderHarness.h"

using namespace builder;

namespace {

constexpr const char* kContextFailure =
    "Context Creation Failed (asked for OpenGL 2.1 compatibility profile, colour 8/8/8, depth 16)";

// The OpenGL widgets of every window of the program.
int OpenGLWidgets()
{
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets())
        count += qobject_cast<QOpenGLWidget*>(widget) != nullptr ? 1 : 0;
    return count;
}

std::string FirstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

class VantorelWithoutOpenGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a display that refuses every context the test would prove nothing.
        QOpenGLContext probe;
        ASSERT_FALSE(probe.create()) << "this display gives OpenGL contexts";

        h.Start();
        // The windows whose commands work on the picture, children of the main window.
        BuilderState& state = h.form->Core().State();
        capture = new TgtGraphicsCaptureForm(state, *h.form, h.services, h.form.get());
        deleteSurfaces = new TdsDeleteSurfacesForm(state, *h.form, h.form.get());
        distance = new TdmDistanceMeasurementForm(state, *h.form, h.messages, h.form.get());
        BuilderWindows windows = h.Windows();
        windows.graphicsCapture = capture;
        windows.deleteSurfaces = deleteSurfaces;
        windows.distanceMeasurement = distance;
        h.form->SetCompanionWindows(windows);

        h.form->resize(480, 400);
        h.form->show();
        ASSERT_TRUE(BuilderHarness::WaitFor([this] { return !h.form->SplashActive(); }));
        LetTheTimersRun();
    }

    // The repaint and auto-rotation timers tick a while: the window is drawn again and again.
    void LetTheTimersRun()
    {
        const double angle = h.form->View().AutoRotateAngle;
        ASSERT_TRUE(h.form->AutoRotateOn());
        ASSERT_TRUE(BuilderHarness::WaitFor(
            [this, angle] { return h.form->View().AutoRotateAngle >= angle + 5; }));
    }

    std::filesystem::path Saved(const std::string& name) const { return h.temp.Path() / name; }

    // Answers the next file dialog with `name` in the test's folder and runs `command`.
    void SaveAs(const char* command, const std::string& name)
    {
        h.dialogs.answers.push_back(QString::fromStdString(Saved(name).string()));
        Child<QAction>(*h.form, command)->trigger();
    }

    BuilderHarness h;
    TgtGraphicsCaptureForm* capture = nullptr;
    TdsDeleteSurfacesForm* deleteSurfaces = nullptr;
    TdmDistanceMeasurementForm* distance = nullptr;
};

TEST_F(VantorelWithoutOpenGL, StartUpShowsTheContextFailureAndGoesOn)
{
    ASSERT_FALSE(h.messages.entries.empty());
    EXPECT_EQ(h.messages.entries[0].text, kContextFailure);
    EXPECT_EQ(h.messages.entries[0].icon, common::MessageIcon::None);
    EXPECT_EQ(h.messages.entries.size(), 1U) << ::testing::PrintToString(h.messages.Texts());
    // No OpenGL widget: it would have the whole window drawn through OpenGL.
    EXPECT_EQ(OpenGLWidgets(), 0);
    EXPECT_FALSE(h.form->GLReady());
    // The view's place says why it is empty.
    auto* panel = Child<QLabel>(*h.form, "Panel1");
    EXPECT_EQ(panel->text().toStdString(),
              "3D View Not Available\n\n" + std::string(kContextFailure));
    EXPECT_GT(panel->width(), 100);
    EXPECT_NE(h.form->PanelText(1), " OpenGL Context Created");
    // The show handler ran to its end.
    EXPECT_EQ(h.form->windowTitle().toStdString(), kNoModelCaption);
    EXPECT_EQ(h.form->PanelText(2), " Application Priority Set to Normal Processing");
    EXPECT_TRUE(Child<QTimer>(*h.form, "gtForceRepaint")->isActive());
    EXPECT_TRUE(Child<QTimer>(*h.form, "gtAutoRotateSparker")->isActive());
}

TEST_F(VantorelWithoutOpenGL, OpensAScanAndSavesAndExportsItsModel)
{
    h.messages.entries.clear();
    ASSERT_TRUE(h.OpenSampleScan());
    EXPECT_EQ(h.form->PanelText(1), " Build Completed ");
    LetTheTimersRun();

    SaveAs("SaveModel1", "cup.kmf");
    SaveAs("ExportModel1", "cup.stl");
    EXPECT_TRUE(std::filesystem::exists(Saved("cup.kmf")));
    EXPECT_EQ(FirstLine(Saved("cup.stl")).rfind("solid", 0), 0U);
    EXPECT_TRUE(h.form->Core().ModelSaved());

    // The saved model opens again.
    Child<QAction>(*h.form, "CloseModel1")->trigger();
    ASSERT_FALSE(h.form->Core().State().ModelLoaded);
    h.dialogs.answers.push_back(QString::fromStdString(Saved("cup.kmf").string()));
    Child<QAction>(*h.form, "OpenModel1")->trigger();
    EXPECT_TRUE(h.form->Core().State().ModelLoaded);
    LetTheTimersRun();
    EXPECT_TRUE(h.messages.entries.empty()) << ::testing::PrintToString(h.messages.Texts());
}

TEST_F(VantorelWithoutOpenGL, CommandsOnThePictureSayTheViewIsNotThere)
{
    ASSERT_TRUE(h.OpenSampleScan());
    h.messages.entries.clear();
    const BuilderState& state = h.form->Core().State();
    for (const char* command : {"GraphicsCapture1", "DeleteSurfaces1", "Distance1"}) {
        SCOPED_TRACE(command);
        h.form->ShowStatus(2, " ");
        Child<QAction>(*h.form, command)->trigger();
        EXPECT_EQ(h.form->PanelText(2), " 3D View Not Available");
    }
    EXPECT_FALSE(capture->isVisible());
    EXPECT_FALSE(deleteSurfaces->isVisible());
    EXPECT_FALSE(distance->isVisible());
    EXPECT_FALSE(state.DeleteToolOpen || state.DistanceMode || state.gl.ToolActive);

    // The view's other commands and its keys and wheel only change what a view would show.
    for (const char* command : {"Reset1", "Surface1", "Wire1", "Points1", "Quads1", "Gloss1",
                                "HideRotateGuide1", "AutoRotateModel1", "AutoRotateModel1"})
        Child<QAction>(*h.form, command)->trigger();
    for (const int key : {Qt::Key_Control, Qt::Key_Shift}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(h.form.get(), &press);
        QApplication::sendEvent(h.form.get(), &release);
    }
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(h.form.get(), &wheel);
    LetTheTimersRun();
    EXPECT_TRUE(h.messages.entries.empty()) << ::testing::PrintToString(h.messages.Texts());
}

} // namespace
