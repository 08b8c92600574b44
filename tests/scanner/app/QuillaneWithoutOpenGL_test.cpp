// Quillane's main window with its real preview on a display without OpenGL: start-up reports that
// the preview's context cannot be made and goes on in video mode, and the scanner runs without its
// 3D view: the simulated rig's camera films, and graphics mode and the preview of an opened scan
// are refused as a failed context refuses them.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPointer>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/qt/StretchedImage.h"
#include "scanner/app/msrPreviewAdapter.h"
#include "scanner/app/msrSharedWindows.h"
#include "scanner/app/msrVideoGrabber.h"
#include "scanner/app/msrVideoSources.h"
#include "scanner/rigsim/SimulatedCamera.h"
#include "tests/scanner/app/ScannerHarness.h"
#include "tests/support/NamedChild.h"

using namespace scanner;
using common::MessageAnswer;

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

class QuillaneWithoutOpenGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a display that refuses every context the test would prove nothing.
        QOpenGLContext probe;
        ASSERT_FALSE(probe.create()) << "this display gives OpenGL contexts";

        h.board.FindDevices();
        colors.DataRoot = h.DataRoot();
        h.makeSharedWindows = [this](const ScannerWindowSetup& setup) {
            return ScannerSharedWindows(setup, *h.form, colors, h.sleeper);
        };
        h.Create([this](TmsrMainForm& form) {
            preview = std::make_unique<TmsrPreviewAdapter>(form, colors, h.messages);
            form.SetPreview(preview.get());
        });
        h.form->SetVideoComponents(&camera1, &camera2);
        h.form->resize(1000, 800);
        h.form->show();
        ASSERT_TRUE(WaitFor([this] { return splash.isNull(); }));
        LetTheTimerRun();
    }

    void TearDown() override
    {
        // The windows first, then the preview, then the main window, as the program ends.
        h.windows.reset();
        preview.reset();
    }

    // The repaint timer ticks a while (it turns the scene by 0.25 degree a tick): the window is
    // drawn again and again.
    void LetTheTimerRun()
    {
        const double angle = h.form->State().view.AutoRotateAngle;
        ASSERT_TRUE(h.form->State().view.AutoRotateOn);
        ASSERT_TRUE(
            WaitFor([this, angle] { return h.form->State().view.AutoRotateAngle >= angle + 5; }));
    }

    // Video On, until the camera's pictures show.
    void VideoOn()
    {
        Child<QAction>(*h.form, "VideoOn1")->trigger();
        ASSERT_TRUE(h.form->State().video.LiveVideoOn);
        auto* image = Child<common::StretchedImage>(*h.form, "Image1");
        ASSERT_TRUE(WaitFor([image] { return image->isVisible() && !image->Picture().isNull(); }));
        EXPECT_EQ(image->Picture().size(), QSize(640, 480));
    }

    ScannerHarness h{true};
    QPointer<TssfSplashScreenForm> splash = h.splash;
    ColorResources colors;
    SimulatedCamera source1{PoseOfBoard(h.board)};
    SimulatedCamera source2{PoseOfBoard(h.board)};
    VideoGrabber camera1{source1, PictureAdjuster(), VideoGrabberParts{true, nullptr}};
    VideoGrabber camera2{source2, PictureAdjuster()};
    std::unique_ptr<TmsrPreviewAdapter> preview;
};

TEST_F(QuillaneWithoutOpenGL, StartUpShowsTheContextFailureAndGoesOn)
{
    ASSERT_FALSE(h.messages.entries.empty());
    EXPECT_EQ(h.messages.entries[0].text, kContextFailure);
    EXPECT_EQ(h.messages.entries[0].icon, common::MessageIcon::None);
    EXPECT_EQ(h.messages.entries.size(), 1U) << ::testing::PrintToString(h.messages.Texts());
    // No OpenGL widget: it would have the whole window drawn through OpenGL.
    EXPECT_EQ(OpenGLWidgets(), 0);
    EXPECT_EQ(preview->View().Panel(), nullptr);
    EXPECT_NE(h.form->PanelText(1), " OpenGL Context Created");
    // No view to show: the window is in video mode.
    EXPECT_FALSE(h.form->State().view.GraphicsMode);
    EXPECT_FALSE(Child<QAction>(*h.form, "SetGraphicsMode1")->isChecked());
    // The show handler ran to its end: the splash had its last look, and the other windows are
    // there.
    EXPECT_EQ(h.sleeper.pauses.back(), 1200);
    EXPECT_EQ(h.form->windowTitle().toStdString(), kScannerCaption);
    ASSERT_NE(h.windows, nullptr);
    EXPECT_NE(h.windows->Windows().processSettings, nullptr);
}

TEST_F(QuillaneWithoutOpenGL, TheCameraFilmsAndGraphicsModeIsRefused)
{
    VideoOn();

    // Graphics mode stops the video for the view, which cannot be made.
    h.messages.entries.clear();
    h.messages.answers = {MessageAnswer::Yes};
    Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
    EXPECT_EQ(
        h.messages.Texts(),
        (std::vector<std::string>{"Start Graphics Mode?", "Graphics Mode Initialization Failed"}));
    EXPECT_FALSE(h.form->State().view.GraphicsMode);
    EXPECT_FALSE(Child<QAction>(*h.form, "SetGraphicsMode1")->isChecked());
    EXPECT_EQ(OpenGLWidgets(), 0);

    // The camera starts again.
    Child<QAction>(*h.form, "VideoOff1")->trigger();
    VideoOn();
    Child<QAction>(*h.form, "VideoOff1")->trigger();
    EXPECT_FALSE(h.form->State().video.LiveVideoOn);
}

TEST_F(QuillaneWithoutOpenGL, AnOpenedScanSaysItsPreviewCannotBeShown)
{
    h.messages.entries.clear();
    h.chosenFile = QString::fromStdString(
        (std::filesystem::path(PROGRAM_DIR) / "Pelmora3DScanner" / "scan" / "sample.rsd").string());
    Child<QAction>(*h.form, "OpenScan1")->trigger();
    EXPECT_EQ(h.messages.Texts(),
              (std::vector<std::string>{"Graphics Mode Initialization Failed",
                                        "Preview 3D Model of RSD File Failed"}));
    EXPECT_FALSE(h.form->State().view.GraphicsMode);
    EXPECT_NE(h.form->PanelText(1).toStdString(), " Build Completed ");
    EXPECT_EQ(OpenGLWidgets(), 0);
}

} // namespace
