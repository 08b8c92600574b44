// Quillane's preview next to its video, under an X display: graphics mode against the running
// video, the compiled scan's preview build, the status texts of a build that enters graphics mode,
// and an OpenGL context that cannot be made, at start-up and later.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "builder/core/rmResourceManagerPM.h"
#include "common/Version.h"
#include "common/qt/StretchedImage.h"
#include "scanner/acquisition/compute/msrFrameBitmap.h"
#include "scanner/acquisition/compute/msrRawScanFile.h"
#include "scanner/acquisition/session/msrFrameCapture.h"
#include "scanner/app/gtColorSettingsFormPM.h"
#include "scanner/app/msrPreviewAdapter.h"
#include "scanner/app/msrSharedWindows.h"
#include "scanner/app/msrVideoGrabber.h"
#include "scanner/app/msrVideoSources.h"
#include "scanner/app/ppbProcessProgressBarFormPM.h"
#include "scanner/preview/msrPreviewBuild.h"
#include "scanner/rigsim/SimulatedCamera.h"
#include "tests/scanner/app/QuillanePreviewFixture.h"
#include "tests/scanner/app/ScannerHarness.h"
#include "tests/support/FakeViewClock.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/NamedChild.h"

using namespace scanner;
using common::MessageAnswer;

namespace {

// ---------------------------------------------------------------------------------------------
// The preview beside the video: the simulated rig's camera on camera 1.

class QuillanePreviewWithVideo : public QuillanePreview {
protected:
    void SetUp() override
    {
        QuillanePreview::SetUp();
        h.board.FindDevices();
        h.form->SetVideoComponents(&camera1, &camera2);
        h.messages.entries.clear();
    }

    void TearDown() override
    {
        // The components go after the windows that use them.
        QuillanePreview::TearDown();
    }

    void VideoOn()
    {
        Child<QAction>(*h.form, "VideoOn1")->trigger();
        ASSERT_TRUE(h.form->State().video.LiveVideoOn);
        ASSERT_TRUE(WaitFor([this] {
            return !Child<common::StretchedImage>(*h.form, "Image1")->Picture().isNull();
        }));
    }

    SimulatedCamera source1{PoseOfBoard(h.board)};
    SimulatedCamera source2{PoseOfBoard(h.board)};
    VideoGrabber camera1{source1, PictureAdjuster(), VideoGrabberParts{true, nullptr}};
    VideoGrabber camera2{source2, PictureAdjuster()};
};

// A camera start begins a new scan: the earlier preview model goes, so it is neither exported
// nor shown again.
TEST_F(QuillanePreviewWithVideo, AVideoStartDropsTheEarlierPreviewModel)
{
    Open(SampleScan());
    ASSERT_TRUE(preview->ModelAllocated());
    VideoOn();
    EXPECT_FALSE(h.form->State().view.GraphicsMode);
    EXPECT_FALSE(preview->ModelAllocated());

    h.messages.entries.clear();
    h.chosenFile = QString::fromStdString((h.temp / "model").string());
    Child<QAction>(*h.form, "SaveOBJ1")->trigger();
    EXPECT_EQ(h.messages.Texts(),
              std::vector<std::string>{"No Data Available for Exporting as OBJ File"});
    EXPECT_FALSE(std::filesystem::exists(h.temp / "model.obj"));

    Child<QAction>(*h.form, "VideoOff1")->trigger();
    h.messages.entries.clear();
    Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
    ASSERT_TRUE(h.form->State().view.GraphicsMode);
    EXPECT_TRUE(preview->Preview().ShowLogo);
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text; // no "Reload"
}

// Graphics mode takes the panel from running video only on Yes, and then stops the camera and
// hides its capture panel: nothing streams behind the view.
TEST_F(QuillanePreviewWithVideo, GraphicsModeStopsTheVideoItTakesThePanelFrom)
{
    VideoOn();
    ASSERT_TRUE(h.form->State().video.CapturePanelShown);
    h.messages.answers = {MessageAnswer::No};
    Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
    EXPECT_FALSE(h.form->State().view.GraphicsMode);
    EXPECT_TRUE(h.form->State().video.LiveVideoOn);

    h.messages.entries.clear();
    h.messages.answers = {MessageAnswer::Yes};
    Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
    EXPECT_EQ(h.messages.Texts(), std::vector<std::string>{"Start Graphics Mode?"});
    const ScannerState& state = h.form->State();
    EXPECT_TRUE(state.view.GraphicsMode);
    EXPECT_TRUE(Child<QAction>(*h.form, "SetGraphicsMode1")->isChecked());
    EXPECT_FALSE(state.video.LiveVideoOn);
    EXPECT_FALSE(source1.Running());
    EXPECT_FALSE(state.video.CapturePanelShown);
    EXPECT_FALSE(h.windows->Windows().videoCapturePanel->isVisible());
    EXPECT_FALSE(Child<common::StretchedImage>(*h.form, "Image1")->isVisible());
    EXPECT_TRUE(h.form->PanelText(0).startsWith("Frame Size: "))
        << h.form->PanelText(0).toStdString();
}

// A texture strip lays the panel out at its own narrow shape; graphics mode takes the panel
// back at the view's 4:3.
TEST_F(QuillanePreview, GraphicsModeLaysThePanelOutAfterATexture)
{
    const std::filesystem::path strip = h.temp / "strip.bmp";
    ASSERT_TRUE(SaveBmpFile(MakeFrame(100, 400), strip).ok);
    h.chosenFile = QString::fromStdString(strip.string());
    Child<QAction>(*h.form, "OpenTexture1")->trigger();
    ASSERT_FALSE(h.form->State().view.GraphicsMode);
    ASSERT_LT(Child<QWidget>(*h.form, "Panel1")->width(),
              Child<QWidget>(*h.form, "Panel1")->height());

    Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
    ASSERT_TRUE(h.form->State().view.GraphicsMode);
    // The view's layout: the scroll box's height less 24, and 4:3 of the box's height wide.
    const int boxHeight = h.form->centralWidget()->height() - 48;
    EXPECT_EQ(Child<QWidget>(*h.form, "Panel1")->height(), boxHeight - 24);
    EXPECT_EQ(Child<QWidget>(*h.form, "Panel1")->width(),
              static_cast<int>(std::lround(boxHeight * 4.0 / 3.0)));
    ASSERT_TRUE(WaitFor([this] { return preview->View().GLReady(); }));
    EXPECT_EQ(preview->View().Panel()->size(), Child<QWidget>(*h.form, "Panel1")->size());
}

// A scan opened while the camera runs asks before its build takes the panel. Yes: the camera
// stops and the model shows. No: the camera goes on, and graphics mode shows the model later.
TEST_F(QuillanePreviewWithVideo, OpenScanWithVideoOnAsksBeforeTheViewTakesThePanel)
{
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        VideoOn();
        h.messages.entries.clear();
        h.messages.answers = {answer};
        Open(SampleScan());
        EXPECT_EQ(h.messages.Texts(), std::vector<std::string>{"Start Graphics Mode?"});
        const ScannerState& state = h.form->State();
        ASSERT_TRUE(preview->ModelAllocated());
        EXPECT_EQ(h.form->PanelText(1), " Build Completed ");
        if (answer == MessageAnswer::Yes) {
            EXPECT_TRUE(state.view.GraphicsMode);
            EXPECT_FALSE(state.video.LiveVideoOn);
            EXPECT_FALSE(source1.Running());
            EXPECT_FALSE(preview->Preview().ShowLogo);
            EXPECT_TRUE(Child<QAction>(*h.form, "SetGraphicsMode1")->isChecked());
        } else {
            EXPECT_FALSE(state.view.GraphicsMode);
            EXPECT_TRUE(state.video.LiveVideoOn);
            // Graphics mode, entered by hand, shows the scan just opened without asking to
            // reload it.
            h.messages.entries.clear();
            h.messages.answers = {MessageAnswer::Yes};
            Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
            EXPECT_EQ(h.messages.Texts(), std::vector<std::string>{"Start Graphics Mode?"});
            ASSERT_TRUE(state.view.GraphicsMode);
            EXPECT_FALSE(preview->Preview().ShowLogo);
            EXPECT_FALSE(state.video.LiveVideoOn);
        }
    }
}

// The colour window opened from the Graphics menu goes with graphics mode however it is left.
TEST_F(QuillanePreviewWithVideo, VideoOnClosesTheColourWindowOfTheGraphicsMenu)
{
    auto* colorWindow = static_cast<TgtColorSettingsForm*>(h.windows->Windows().colorSettings);
    Child<QAction>(*h.form, "Color1")->trigger();
    ASSERT_TRUE(colorWindow->isVisible());
    VideoOn();
    EXPECT_FALSE(colorWindow->isVisible());
    EXPECT_FALSE(colorWindow->ColorWindowOpen);
}

// A short hand-turned session on disc, compiled, and its preview built: the progress window
// comes up with each step in its caption and closes at the end.
TEST_F(QuillanePreviewWithVideo, TheCompiledScansPreviewBuildShowsItsProgress)
{
    ProcessSettings& s = h.Settings().process;
    s.PcControl = false;
    s.BufferOnDisc = true;
    s.ScanResolution = 200;
    s.StackFilter = -1;
    s.FrameFormat = kUncompressedFrames;
    s.ScanKind = 1;
    ASSERT_TRUE(h.board.WriteDevice(0, {0x01, 0x08}).ok); // the laser on, by hand
    VideoOn();
    Child<QAction>(*h.form, "Initialize1")->trigger();
    ASSERT_TRUE(h.form->State().session.SessionInitialized)
        << ::testing::PrintToString(h.messages.Texts());
    Child<QAction>(*h.form, "StartScan1")->trigger();
    ScannerState& state = h.form->State();
    ASSERT_TRUE(WaitFor([&state] { return state.session.FrameCounter >= 8; }));
    Child<QAction>(*h.form, "StopScan1")->trigger();
    ASSERT_TRUE(state.session.SessionStopped);

    CompileSettingsState& window = state.CompileWindow;
    window.values.StartMarker = 0;
    window.values.StopMarker = 7;
    window.values.StartMarkerSet = true;
    window.values.StopMarkerSet = true;
    window.controls.OrientationIndex = 0;
    auto* progress = static_cast<TppbProcessProgressBarForm*>(h.windows->Windows().progress);
    std::vector<std::string> captions;
    QObject::connect(
        progress, &QWidget::windowTitleChanged, progress,
        [&captions](const QString& title) { captions.push_back(title.toStdString()); });
    h.messages.entries.clear();
    h.messages.answers = {MessageAnswer::Yes}; // "Display Raw 3D Model Build of Scan?"
    Child<QAction>(*h.form, "CompileScan1")->trigger();
    ASSERT_TRUE(state.session.SessionCompiled) << ::testing::PrintToString(h.messages.Texts());
    EXPECT_EQ(h.messages.Texts(), std::vector<std::string>{"Display Raw 3D Model Build of Scan?"});
    for (const char* caption : {"Preview Scan Build 0%", "Preview Scan Build Progress 40%",
                                "Preview Scan Build Progress 100%"})
        EXPECT_NE(std::find(captions.begin(), captions.end(), caption), captions.end())
            << caption << " in " << ::testing::PrintToString(captions);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(state.view.GraphicsMode);
    EXPECT_TRUE(preview->ModelAllocated());
    EXPECT_EQ(h.form->PanelText(1), " Preview Build Completed ");
}

// A context the machine cannot make ends the switch into graphics mode with one box: the window
// stays in video mode, and the next switch tries again.
TEST_F(QuillanePreview, AContextThatCannotBeMadeLeavesTheWindowInVideoMode)
{
    for (const QSurfaceFormat& unusable : {OpenVGFormat(), FutureOpenGLFormat()}) {
        SCOPED_TRACE(unusable.renderableType() == QSurfaceFormat::OpenVG ? "OpenVG" : "OpenGL 99");
        Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
        ASSERT_FALSE(h.form->State().view.GraphicsMode);
        preview->View().SetPanelFormat(unusable);
        h.messages.entries.clear();

        Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
        ASSERT_EQ(h.messages.entries.size(), 1U);
        EXPECT_EQ(h.messages.entries[0].text, "Graphics Mode Initialization Failed");
        EXPECT_EQ(h.messages.entries[0].icon, common::MessageIcon::Error);
        EXPECT_FALSE(h.form->State().view.GraphicsMode);
        EXPECT_FALSE(Child<QAction>(*h.form, "SetGraphicsMode1")->isChecked());
        // No panel stands in for a view that is not there, and nothing paints.
        EXPECT_EQ(preview->View().Panel(), nullptr);
        EXPECT_FALSE(preview->Preview().PaintEnabled);
        EXPECT_FALSE(preview->Preview().ViewInputEnabled);
        EXPECT_FALSE(Child<QTimer>(*h.form, "gtForceRepaint")->isActive());
        EXPECT_NE(h.form->PanelText(1), " Graphics Mode Initialized");

        preview->View().SetPanelFormat(QSurfaceFormat::defaultFormat());
        Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
        EXPECT_TRUE(h.form->State().view.GraphicsMode);
        EXPECT_TRUE(Child<QAction>(*h.form, "SetGraphicsMode1")->isChecked());
        ASSERT_TRUE(WaitFor([this] { return preview->View().GLReady(); }));
        EXPECT_GT(ForegroundPixels(Frame(0)), 1000);
    }
}

// A preview build that finds the window in video mode switches to graphics mode on its way; the
// switch's own status texts come in their place, and the build's last text stays last.
TEST_F(QuillanePreview, ABuildFromVideoModeEndsWithItsOwnStatusText)
{
    // The compile leaves its raw scan beside the grid it keeps in memory.
    std::filesystem::copy_file(SampleScan(), std::filesystem::path(h.DataRoot()) / "data" / "slm");
    ScannerStore compiled;
    ASSERT_TRUE(LoadRawScan(compiled, SampleScan()).ok);

    struct Road {
        const char* name;
        std::function<void()> build;
        const char* completed;
    };
    const Road roads[] = {
        {"Open Scan", [this] { Open(SampleScan()); }, " Build Completed "},
        {"compiled scan",
         [this, &compiled] {
             // As the compile leaves it before it offers the preview.
             h.form->State().results.ScanResultPresent = true;
             h.form->Preview().BuildFromCompiledScan(compiled);
         },
         " Preview Build Completed "},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
        ASSERT_FALSE(h.form->State().view.GraphicsMode);
        std::vector<std::string> texts;
        const QMetaObject::Connection recording =
            QObject::connect(h.form.get(), &TmsrMainForm::PanelTextChanged,
                             [&texts](int panel, const QString& text) {
                                 if (panel == 1)
                                     texts.push_back(text.toStdString());
                             });
        h.messages.entries.clear();
        road.build();
        ASSERT_TRUE(h.form->State().view.GraphicsMode);
        ASSERT_TRUE(WaitFor([this] { return preview->View().GLReady(); }));
        // Whatever the build left for later has run.
        QApplication::processEvents();
        QObject::disconnect(recording);

        EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
        const auto settingUp = std::find(texts.begin(), texts.end(), " Setting Up Graphics Mode ");
        ASSERT_NE(settingUp, texts.end()) << ::testing::PrintToString(texts);
        const std::vector<std::string> expected = {
            " Setting Up Graphics Mode ",      " Starting OpenGL Context Creation",
            " OpenGL Context Created",         " Graphics Mode Initialized",
            " Preparing to Display 3D Model ", road.completed,
        };
        EXPECT_EQ(std::vector<std::string>(settingUp, texts.end()), expected);
        EXPECT_EQ(h.form->PanelText(1).toStdString(), road.completed);
        EXPECT_GT(SurfaceGreenPixels(Frame(0)), 10000);
    }
}

// Quillane started on a machine whose OpenGL cannot make the view's context.
class QuillanePreviewWithoutContext : public QuillanePreview {
protected:
    void SetUp() override
    {
        startFormat = OpenVGFormat();
        QuillanePreview::SetUp();
    }
};

// The failure reaches the application's exception handler, the rest of the view's set-up is left
// out, and start-up goes on to its end.
TEST_F(QuillanePreviewWithoutContext, StartUpReportsTheFailureAndGoesOn)
{
    ASSERT_FALSE(h.messages.entries.empty());
    EXPECT_EQ(h.messages.entries[0].text.rfind("Context Creation Failed ", 0), 0U)
        << h.messages.entries[0].text;
    EXPECT_EQ(h.messages.entries[0].icon, common::MessageIcon::None);
    EXPECT_EQ(h.messages.entries.size(), 1U) << ::testing::PrintToString(h.messages.Texts());
    EXPECT_EQ(preview->View().Panel(), nullptr);
    EXPECT_FALSE(preview->View().GL().LogoTexturesLoaded);
    EXPECT_FALSE(preview->Preview().PaintEnabled);
    EXPECT_FALSE(preview->Preview().ViewInputEnabled);
    EXPECT_NE(h.form->PanelText(1), " OpenGL Context Created");
    // Start-up went on: the show handler ran to its end, the splash went.
    EXPECT_TRUE(h.form->isVisible());
    EXPECT_EQ(h.form->windowTitle().toStdString(), kScannerCaption);
    EXPECT_EQ(h.sleeper.pauses.back(), 1200);
    ASSERT_NE(h.windows, nullptr);

    // Without its view the window starts in video mode; graphics mode comes with OpenGL that can.
    EXPECT_FALSE(h.form->State().view.GraphicsMode);
    EXPECT_FALSE(Child<QAction>(*h.form, "SetGraphicsMode1")->isChecked());
    preview->View().SetPanelFormat(QSurfaceFormat::defaultFormat());
    Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
    EXPECT_TRUE(h.form->State().view.GraphicsMode);
    ASSERT_TRUE(WaitFor([this] { return preview->View().GLReady(); }));
    EXPECT_GT(ForegroundPixels(Frame(0)), 1000);
}

} // namespace
