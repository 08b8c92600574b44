// Quillane's main window with its real preview and shared windows, under an X display: the
// turning logo at start-up, File > Open Scan into the preview and Export as OBJ out of it, a broken
// scan, the colour window's edits, the close prompts with the view up, the status texts of a build
// that enters graphics mode, and an OpenGL context that cannot be made, at start-up and later.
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
#include "tests/scanner/app/ScannerHarness.h"
#include "tests/support/FakeViewClock.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/NamedChild.h"

using namespace scanner;
using common::MessageAnswer;

namespace {

std::filesystem::path BundledRoot()
{
    return std::filesystem::path(PROGRAM_DIR) / "Pelmora3DScanner";
}

std::filesystem::path SampleScan()
{
    return BundledRoot() / "scan" / "sample.rsd";
}

// Pixels that stand out from the background. The background is a gradient from top to bottom,
// the same across a row, so each pixel is compared with the row's first pixel inside the border.
int ForegroundPixels(const QImage& frame)
{
    int count = 0;
    for (int y = 2; y < frame.height() - 2; ++y) {
        const QRgb background = frame.pixel(2, y);
        for (int x = 2; x < frame.width() - 2; ++x) {
            const QRgb p = frame.pixel(x, y);
            count += std::abs(qRed(p) - qRed(background)) +
                         std::abs(qGreen(p) - qGreen(background)) +
                         std::abs(qBlue(p) - qBlue(background)) >
                     24;
        }
    }
    return count;
}

// Pixels whose green stands clearly above red and blue: the shipped Surface colour (48, 168, 48).
int SurfaceGreenPixels(const QImage& frame)
{
    int count = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb c = frame.pixel(x, y);
            count += qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c) + 40 ? 1 : 0;
        }
    return count;
}

int DifferentPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// Surface formats for which the test machine's OpenGL makes no usable context: an OpenVG surface,
// for which Qt creates no OpenGL context at all, and OpenGL 99 with the fixed-function pipeline.
QSurfaceFormat OpenVGFormat()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenVG);
    return format;
}

QSurfaceFormat FutureOpenGLFormat()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setVersion(99, 0);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    return format;
}

class QuillanePreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each status line stays on the splash for a short pause.
        h.sleeper.during = [this] {
            if (splash != nullptr && h.sleeper.pauses.back() == 10)
                splashLines.push_back(splash->Label1->text().toStdString());
        };
        h.makeSharedWindows = [this](const ScannerWindowSetup& setup) {
            return ScannerSharedWindows(setup, *h.form, colors, h.sleeper);
        };
        if (useViewClock)
            h.services.viewClock = &viewClock;
        colors.DataRoot = h.DataRoot();
        // The logo pictures the view loads.
        for (const char* logo : {"ltxbw", "ltxc", "lbs"})
            std::filesystem::copy_file(BundledRoot() / "data" / logo,
                                       std::filesystem::path(h.DataRoot()) / "data" / logo);
        h.Create([this](TmsrMainForm& form) {
            preview = std::make_unique<TmsrPreviewAdapter>(form, colors, h.messages);
            if (startFormat)
                preview->View().SetPanelFormat(*startFormat);
            form.SetPreview(preview.get());
        });
        h.form->resize(1000, 800);
        h.form->show();
        if (startFormat)
            return;
        ASSERT_TRUE(WaitFor([this] { return preview->View().GLReady(); }));
        h.messages.entries.clear();
    }

    void TearDown() override
    {
        // The windows first, then the preview, then the main window, as the program ends.
        h.windows.reset();
        preview.reset();
    }

    // The frame the view draws now, at the rotation `angle`.
    QImage Frame(double angle)
    {
        h.form->State().view.AutoRotateAngle = angle;
        return preview->View().Panel()->grabFramebuffer().convertToFormat(QImage::Format_RGB888);
    }

    void Open(const std::filesystem::path& scan)
    {
        h.chosenFile = QString::fromStdString(scan.string());
        Child<QAction>(*h.form, "OpenScan1")->trigger();
    }

    // The surface format the view asks for at start-up; none: the program's default.
    std::optional<QSurfaceFormat> startFormat;
    // The view paints and turns by `viewClock` instead of the machine's steady clock.
    bool useViewClock = false;
    FakeViewClock viewClock;
    ScannerHarness h{true};
    QPointer<TssfSplashScreenForm> splash = h.splash;
    std::vector<std::string> splashLines;
    ColorResources colors;
    std::unique_ptr<TmsrPreviewAdapter> preview;
};

TEST_F(QuillanePreview, StartsInTheProgramsOrderWithTheViewOnItsPanel)
{
    std::string major, minor, build;
    common::GetOwnVersionPart(1, major);
    common::GetOwnVersionPart(2, minor);
    common::GetOwnVersionPart(4, build);
    const std::vector<std::string> expected = {
        "Initializing",
        "Inspecting DirectX Version",
        "Starting OpenGL Context Creation",
        "Initializing Form Size",
        "Setting Up Pixel Format Descriptor",
        "Setting Up Lists",
        "Setting Up Default Panel",
        "Setting Up View Panel",
        "Initializing OpenGL States",
        "Initializing Application Variables",
        "Setting Up Video",
        "Starting Pelmora 3D Circumference Scanner Version " + major + "." + minor + "  Build " +
            build,
    };
    EXPECT_EQ(splashLines, expected);
    // The splash has its last look, then goes.
    EXPECT_EQ(h.sleeper.pauses.back(), 1200);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
    // The view fills the main window's panel, with its context made and the logo up.
    QWidget* panel = preview->View().Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), Child<QWidget>(*h.form, "Panel1"));
    EXPECT_EQ(panel->geometry(), Child<QWidget>(*h.form, "Panel1")->rect());
    EXPECT_TRUE(preview->View().GL().LogoTexturesLoaded);
    EXPECT_EQ(h.form->PanelText(1).toStdString(), " OpenGL Context Created");
    EXPECT_TRUE(Child<QTimer>(*h.form, "gtForceRepaint")->isActive());
}

TEST_F(QuillanePreview, StartsWithTheLogoSceneTurning)
{
    EXPECT_TRUE(h.form->State().view.GraphicsMode);
    EXPECT_TRUE(h.form->State().view.AutoRotateOn);
    EXPECT_TRUE(Child<QAction>(*h.form, "AutoRotate1")->isChecked());
    EXPECT_TRUE(preview->Preview().ShowLogo);
    // The window's repaint timer turns the scene.
    EXPECT_TRUE(WaitFor([this] { return h.form->State().view.AutoRotateAngle >= 5.0; }));
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;

    const QImage first = Frame(0);
    EXPECT_GT(ForegroundPixels(first), 1000);
    EXPECT_GT(DifferentPixels(first, Frame(90)), 50);
}

TEST_F(QuillanePreview, OpenScanShowsThePreviewOfTheSampleScan)
{
    const QImage logo = Frame(0);
    Open(SampleScan());

    EXPECT_EQ(h.form->PanelText(1), " Build Completed ");
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
    EXPECT_FALSE(preview->Preview().ShowLogo);
    EXPECT_TRUE(preview->Preview().PaintEnabled);
    const QImage model = Frame(0);
    model.save(QString::fromStdString((h.temp / "sample-preview.png").string()));
    EXPECT_GT(ForegroundPixels(model), 10000);
    EXPECT_GT(DifferentPixels(logo, model), 10000);
    // The model is drawn in the Surface colour on whichever side of its triangles the view shows.
    EXPECT_GT(SurfaceGreenPixels(model), 10000) << (h.temp / "sample-preview.png").string();
}

TEST_F(QuillanePreview, ExportAsObjWritesThePreviewThatAssimpReads)
{
    Child<QAction>(*h.form, "SaveOBJ1")->trigger();
    EXPECT_EQ(h.messages.Texts(),
              std::vector<std::string>{"No Data Available for Exporting as OBJ File"});
    Open(SampleScan());
    h.messages.entries.clear();
    const std::filesystem::path obj = h.temp / "cup.obj";
    h.chosenFile = QString::fromStdString((h.temp / "cup").string());
    Child<QAction>(*h.form, "SaveOBJ1")->trigger();
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
    EXPECT_EQ(h.form->PanelText(1).toStdString(), " Export Completed " + obj.string());
    EXPECT_EQ(h.dialogTitles.back(), "Export As OBJ File");
    EXPECT_EQ(h.chosenFolders.back().toStdString(), h.DataRoot() + "models");
    ASSERT_TRUE(std::filesystem::exists(h.temp / "cup.mtl"));

    const builder::ToolResult assimp = builder::RunTool({"assimp", "info", obj.string()});
    if (!assimp.started)
        GTEST_SKIP() << "assimp (assimp-utils) is not installed; scripts/install-deps.sh "
                        "installs it";
    EXPECT_EQ(assimp.exitCode, 0) << assimp.output;
    const int32_t triangles = CountPreviewTriangles(preview->Store());
    EXPECT_GT(triangles, 1000);
    EXPECT_EQ(builder::NumberAfterLabel(assimp.output, "\nFaces:"), triangles) << assimp.output;
}

// A texture on show gives the panel back to the view when a scan is opened.
TEST_F(QuillanePreview, AScanOpenedOverATextureTakesThePanelFromIt)
{
    FrameBitmap texture = MakeFrame(60, 30);
    ASSERT_TRUE(SaveBmpFile(texture, h.temp / "strip.bmp").ok);
    h.chosenFile = QString::fromStdString((h.temp / "strip.bmp").string());
    Child<QAction>(*h.form, "OpenTexture1")->trigger();
    ASSERT_FALSE(h.form->State().view.GraphicsMode);
    ASSERT_TRUE(Child<common::StretchedImage>(*h.form, "Image1")->isVisible());
    EXPECT_FALSE(Child<QAction>(*h.form, "SetGraphicsMode1")->isChecked());

    Open(SampleScan());
    EXPECT_TRUE(h.form->State().view.GraphicsMode);
    EXPECT_FALSE(Child<common::StretchedImage>(*h.form, "Image1")->isVisible());
    EXPECT_TRUE(Child<QAction>(*h.form, "SetGraphicsMode1")->isChecked());
    EXPECT_GT(SurfaceGreenPixels(Frame(0)), 10000);
}

TEST_F(QuillanePreview, AnObjFileThatCannotBeWrittenIsReportedAndNotCompleted)
{
    Open(SampleScan());
    h.messages.entries.clear();
    h.chosenFile = QString::fromStdString((h.temp / "missing" / "cup").string());
    Child<QAction>(*h.form, "SaveOBJ1")->trigger();
    EXPECT_EQ(h.messages.Texts(),
              (std::vector<std::string>{"Could Not Save OBJ MTL File", "Could Not Save OBJ File",
                                        "OBJ File Saving Failed"}));
    EXPECT_NE(h.form->PanelText(1).toStdString().rfind(" Export Completed", 0), 0u);
    EXPECT_NE(h.form->PanelText(2).toStdString().find("cup.obj"), std::string::npos);
}

TEST_F(QuillanePreview, TheSnapshotFlashDrawsTheSurfaceInItsOppositeColourAndLeavesTheUsers)
{
    Open(SampleScan());
    Child<QAction>(*h.form, "AutoRotate1")->trigger(); // off: the frames compare at one angle
    const common::ColorEntity own = colors.ColorSettings.Surface;
    ASSERT_GT(SurfaceGreenPixels(Frame(0)), 10000);

    preview->InvertSurfaceColor(true);
    EXPECT_LT(SurfaceGreenPixels(Frame(0)), 100);
    EXPECT_EQ(colors.ColorSettings.Surface.Green, own.Green);
    preview->InvertSurfaceColor(false);
    EXPECT_GT(SurfaceGreenPixels(Frame(0)), 10000);

    const std::string file = (h.temp / "view.bmp").string();
    ASSERT_TRUE(preview->SaveFrameImage(file).ok);
    EXPECT_TRUE(std::filesystem::exists(file));
}

// A scan file cut short, as a copy broken off halfway leaves it: the preview shows the points it
// holds, and the user learns that it is not the whole scan, in a warning box and in status
// panel 2, with the points read and the points its header declares.
TEST_F(QuillanePreview, AScanCutShortShowsWhatItHoldsAndSaysSo)
{
    std::ifstream sample(SampleScan(), std::ios::binary);
    std::string header;
    ASSERT_TRUE(std::getline(sample, header));
    std::istringstream fields(header);
    int32_t declared = 0;
    for (int field = 0; field < 8; ++field)
        fields >> declared; // the eighth field is PointCount
    const int32_t kept = declared / 2;
    std::string text = header + "\n";
    std::string line;
    for (int32_t i = 0; i < kept && std::getline(sample, line); ++i)
        text += line + "\n";
    const std::filesystem::path cut = h.temp / "cut.rsd";
    WriteFileBytes(cut, text);

    Open(cut);

    const std::string said = "Scan File Incomplete: " + std::to_string(kept) + " of " +
                             std::to_string(declared) + " Points Read";
    EXPECT_EQ(h.messages.Texts(), std::vector<std::string>{said});
    ASSERT_FALSE(h.messages.entries.empty());
    EXPECT_EQ(h.messages.entries.front().icon, common::MessageIcon::Warning);
    EXPECT_EQ(h.form->PanelText(2).toStdString(), " " + said);
    EXPECT_EQ(h.form->PanelText(1), " Build Completed ");
    EXPECT_FALSE(preview->Preview().ShowLogo);
    EXPECT_EQ(h.form->windowTitle().toStdString(), "Harbelt Pelmora 3D Scanner  cut.rsd");
    EXPECT_GT(ForegroundPixels(Frame(0)), 1000);
}

TEST_F(QuillanePreview, ABrokenScanRestoresTheTurningLogo)
{
    Open(SampleScan());
    ASSERT_FALSE(preview->Preview().ShowLogo);
    Child<QAction>(*h.form, "AutoRotate1")->trigger(); // off
    ASSERT_FALSE(h.form->State().view.AutoRotateOn);

    const std::filesystem::path broken = h.temp / "broken.rsd";
    std::ofstream(broken) << "not a scan\n";
    Open(broken);

    EXPECT_FALSE(h.messages.entries.empty());
    EXPECT_TRUE(preview->Preview().ShowLogo);
    EXPECT_TRUE(preview->Preview().PaintEnabled);
    EXPECT_TRUE(h.form->State().view.AutoRotateOn);
    EXPECT_TRUE(Child<QAction>(*h.form, "AutoRotate1")->isChecked());
    EXPECT_GT(ForegroundPixels(Frame(0)), 1000);
}

// A scan that does not build shows one warning box and no other: the reader's own words for a
// file it refuses, the build's box for a scan without a surface. No step of the build stays in
// status panel 1.
TEST_F(QuillanePreview, AScanThatDoesNotBuildShowsOneBox)
{
    struct Case {
        const char* name;
        const char* text;
        std::string box;
    };
    const Case cases[] = {
        {"refused", "1 480 640 0 30 320 2 2 x\r\n", "RSD File Version Not Supported"},
        {"no surface", "2 480 640 0 30 320 2 1 x\r\n300.5 10 0\r\n", kScanPreviewFailedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = h.temp / "failing.rsd";
        WriteFileBytes(file, c.text);
        h.messages.entries.clear();
        Open(file);
        EXPECT_EQ(h.messages.Texts(), std::vector<std::string>{c.box});
        for (const auto& entry : h.messages.entries)
            EXPECT_EQ(entry.icon, common::MessageIcon::Warning) << entry.text;
        EXPECT_TRUE(preview->Preview().ShowLogo);
        EXPECT_EQ(h.form->PanelText(1).toStdString(), " ");
    }
}

// A picture renamed to ".rsd" does not open: the box says so in readable words, the caption
// names no file (the model before it is gone), and an unsaved compile result keeps its prompt.
TEST_F(QuillanePreview, APictureOpenedAsAScanLeavesTheCaptionAndSaysWhy)
{
    Open(SampleScan());
    ASSERT_EQ(h.form->windowTitle().toStdString(),
              "Harbelt Pelmora 3D Scanner  " + SampleScan().filename().string());
    h.form->State().results.ScanResultPresent = true; // a compile since, not yet saved
    h.messages.entries.clear();

    const std::filesystem::path junk = h.temp / "junk.rsd";
    WriteFileBytes(junk, std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01"
                                     "\x00\x01\x00\x00\xff\xdb\x00\x43\x00\x08\x06\x06",
                                     28));
    Open(junk);

    EXPECT_EQ(h.form->windowTitle().toStdString(), "Harbelt Pelmora 3D Scanner");
    EXPECT_TRUE(h.form->State().results.ScanResultPresent);
    ASSERT_FALSE(h.messages.entries.empty());
    const std::string& box = h.messages.entries.front().text;
    const QString shown = QString::fromUtf8(box.data(), qsizetype(box.size()));
    EXPECT_TRUE(shown.contains("junk.rsd is not a raw scan file")) << box;
    for (const auto& entry : h.messages.entries)
        EXPECT_FALSE(QString::fromUtf8(entry.text.data(), qsizetype(entry.text.size()))
                         .contains(QChar(0xFFFD)))
            << entry.text;
}

TEST_F(QuillanePreview, ColourWindowEditsReachTheNextPaintAndTheBuildersFile)
{
    // The bundled colours draw the background as a gradient: the top row is darker.
    QImage frame = Frame(0);
    ASSERT_NE(frame.pixel(2, 2), frame.pixel(2, frame.height() - 3));

    Child<QAction>(*h.form, "Color1")->trigger();
    auto* colorWindow = static_cast<TgtColorSettingsForm*>(h.windows->Windows().colorSettings);
    ASSERT_TRUE(colorWindow->isVisible());
    // Ticked, the gradient goes at the next paint, while the window is still open.
    colorWindow->CheckBox1->setChecked(true);
    frame = Frame(0);
    EXPECT_EQ(frame.pixel(2, 2), frame.pixel(2, frame.height() - 3));
    colorWindow->close();
    builder::ResourceStore builderStore;
    builderStore.DataRoot = h.DataRoot();
    ASSERT_TRUE(builder::LoadColorSettings(builderStore).ok());
    EXPECT_EQ(builderStore.settings.ColorSettings.Background.Option, 1.0);
}

TEST_F(QuillanePreview, GraphicsModeSwitchesBetweenTheViewAndTheVideoPanel)
{
    Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
    EXPECT_FALSE(h.form->State().view.GraphicsMode);
    EXPECT_FALSE(Child<QAction>(*h.form, "SetGraphicsMode1")->isChecked());
    EXPECT_EQ(preview->View().Panel(), nullptr);
    EXPECT_EQ(h.form->PanelText(1), " Video Mode Initialized");

    Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
    EXPECT_TRUE(h.form->State().view.GraphicsMode);
    EXPECT_TRUE(h.form->State().view.AutoRotateOn);
    ASSERT_TRUE(WaitFor([this] { return preview->View().GLReady(); }));
    EXPECT_TRUE(preview->Preview().ShowLogo);
    EXPECT_GT(ForegroundPixels(Frame(0)), 1000);
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

// The colour window opened from Graphics > Color goes with graphics mode; closed by the user,
// it is no longer the Graphics menu's and stays shut.
TEST_F(QuillanePreview, LeavingGraphicsModeClosesTheColourWindowTheGraphicsMenuOpened)
{
    auto* colorWindow = static_cast<TgtColorSettingsForm*>(h.windows->Windows().colorSettings);
    Child<QAction>(*h.form, "Color1")->trigger();
    ASSERT_TRUE(colorWindow->isVisible());
    EXPECT_TRUE(colorWindow->ColorWindowOpen);

    Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
    ASSERT_FALSE(h.form->State().view.GraphicsMode);
    EXPECT_FALSE(colorWindow->isVisible());
    EXPECT_FALSE(colorWindow->ColorWindowOpen);

    Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
    ASSERT_TRUE(h.form->State().view.GraphicsMode);
    Child<QAction>(*h.form, "Color1")->trigger();
    colorWindow->close();
    EXPECT_FALSE(colorWindow->ColorWindowOpen);
}

// Back in graphics mode, the scan just opened shows again at once; a model already shown once
// comes back only when the user asks to reload it.
TEST_F(QuillanePreview, GraphicsModeShowsTheOpenedScanThenAsksToReloadIt)
{
    Open(SampleScan());
    ASSERT_FALSE(preview->Preview().ShowLogo);
    const auto toVideoAndBack = [this] {
        Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
        ASSERT_FALSE(h.form->State().view.GraphicsMode);
        Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
        ASSERT_TRUE(h.form->State().view.GraphicsMode);
    };
    h.messages.entries.clear();
    toVideoAndBack();
    EXPECT_FALSE(preview->Preview().ShowLogo);
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;

    for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        h.messages.entries.clear();
        h.messages.answers = {answer};
        toVideoAndBack();
        ASSERT_EQ(h.messages.entries.size(), 1U);
        EXPECT_EQ(h.messages.entries[0].text, "Reload Model?");
        EXPECT_EQ(preview->Preview().ShowLogo, answer == MessageAnswer::No);
    }
}

// The wheel zooms the view wherever it turns over the window, not only over the view's panel.
TEST_F(QuillanePreview, TheWheelZoomsFromAnywhereOverTheWindow)
{
    Open(SampleScan());
    ASSERT_FALSE(preview->Preview().ShowLogo);
    const auto wheel = [](QWidget* target, int delta) {
        const QPointF at(2, 2);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    const double before = preview->View().GL().box.OrthoLeft;
    wheel(Child<QScrollArea>(*h.form, "ScrollBox1")->viewport(), 120); // beside the panel
    EXPECT_NEAR(preview->View().GL().box.OrthoLeft, before / 1.2, 1e-9);
    wheel(Child<QScrollArea>(*h.form, "ScrollBox1")->viewport(), -120);
    EXPECT_NEAR(preview->View().GL().box.OrthoLeft, before, 1e-9);
}

// The view panel's paints and the window's repaint timer's ticks.
class RepaintWatch : public QObject {
public:
    RepaintWatch(QWidget& panel, QTimer& timer) : m_panel(&panel)
    {
        panel.installEventFilter(this);
        connect(&timer, &QTimer::timeout, this, [this] { ++ticks; });
    }
    ~RepaintWatch() override
    {
        if (m_panel != nullptr)
            m_panel->removeEventFilter(this);
    }
    RepaintWatch(const RepaintWatch&) = delete;
    RepaintWatch& operator=(const RepaintWatch&) = delete;

    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    // Runs the event loop until `count` more ticks have passed, and the paints they asked for.
    bool WaitTicks(int count)
    {
        const int64_t until = ticks + count;
        return WaitFor([&] { return ticks >= until; }) && WaitFor([] { return true; });
    }
    // The paints over `count` ticks from now.
    int64_t PaintsOver(int count)
    {
        paints = 0;
        EXPECT_TRUE(WaitTicks(count));
        return paints;
    }

    int64_t paints = 0;
    int64_t ticks = 0;

private:
    QPointer<QWidget> m_panel;
};

// The repaint timer goes on ticking, but a picture that would come out the same is not painted
// again; whatever changes the picture is painted by the ticks that follow.
TEST_F(QuillanePreview, RepaintTicksPaintOnlyWhatChanged)
{
    Open(SampleScan());
    ASSERT_FALSE(preview->Preview().ShowLogo);
    Child<QAction>(*h.form, "AutoRotate1")->trigger(); // off
    ASSERT_FALSE(h.form->State().view.AutoRotateOn);
    QWidget* panel = preview->View().Panel();
    ASSERT_NE(panel, nullptr);
    auto* timer = Child<QTimer>(*h.form, "gtForceRepaint");
    ASSERT_TRUE(timer->isActive());
    RepaintWatch watch(*panel, *timer);
    // The colour window edits the record the paint reads.
    Child<QAction>(*h.form, "Color1")->trigger();
    auto* colorWindow = static_cast<TgtColorSettingsForm*>(h.windows->Windows().colorSettings);
    ASSERT_TRUE(colorWindow->isVisible());
    colorWindow->ComboBox1->setCurrentIndex(TgtColorSettingsForm::Surface);

    const QPoint centre = panel->rect().center();
    const auto mouse = [panel](QEvent::Type type, QPoint at, Qt::MouseButton button,
                               Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), panel->mapToGlobal(QPointF(at)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(panel, &event);
    };
    const auto wheel = [panel](int delta) {
        const QPointF at(20, 20);
        QWheelEvent event(at, panel->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(panel, &event);
    };
    struct Change {
        const char* name;
        std::function<void()> make;
    };
    const std::vector<Change> changes = {
        {"rotation drag",
         [&] {
             mouse(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
             mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
             mouse(QEvent::MouseMove, centre + QPoint(40, 25), Qt::NoButton, Qt::LeftButton);
         }},
        {"end of the drag",
         [&] {
             mouse(QEvent::MouseButtonRelease, centre + QPoint(40, 25), Qt::LeftButton,
                   Qt::NoButton);
         }},
        {"wheel zoom in", [&] { wheel(120); }},
        {"wheel zoom out", [&] { wheel(-120); }},
        {"surface colour",
         [&] { colorWindow->TrackBar1->setValue((colorWindow->TrackBar1->value() + 90) % 256); }},
        {"background gradient removed", [&] { colorWindow->CheckBox1->toggle(); }},
        {"wire", [&] { Child<QAction>(*h.form, "Wire1")->trigger(); }},
        {"surface", [&] { Child<QAction>(*h.form, "Surface1")->trigger(); }},
        {"reset view", [&] { Child<QAction>(*h.form, "ResetView1")->trigger(); }},
        {"auto-rotate on", [&] { Child<QAction>(*h.form, "AutoRotate1")->trigger(); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Whatever the last change left to paint has been painted.
        ASSERT_TRUE(watch.WaitTicks(3));
        EXPECT_EQ(watch.PaintsOver(10), 0);
        change.make();
        EXPECT_TRUE(WaitFor([&] { return watch.paints > 0; }));
    }
    // Turning, each tick turns the model: the paints go on.
    const double angle = h.form->State().view.AutoRotateAngle;
    EXPECT_GE(watch.PaintsOver(6), 3);
    EXPECT_GT(h.form->State().view.AutoRotateAngle, angle);
    colorWindow->close();
}

// The preview on a clock of the test's own.
class QuillaneTurning : public QuillanePreview {
protected:
    void SetUp() override
    {
        useViewClock = true;
        QuillanePreview::SetUp();
    }
};

// However often the repaint timer ticks, the turning logo turns a quarter degree per sixtieth of
// a second that passed, so it turns as fast on every machine.
TEST_F(QuillaneTurning, TheLogoTurnsByTheTimeThatPassed)
{
    ASSERT_TRUE(h.form->State().view.AutoRotateOn);
    auto* timer = Child<QTimer>(*h.form, "gtForceRepaint");
    RepaintWatch watch(*preview->View().Panel(), *timer);
    ASSERT_TRUE(watch.WaitTicks(2));
    const double angle = h.form->State().view.AutoRotateAngle;
    // Ticks while no time passes turn nothing.
    ASSERT_TRUE(watch.WaitTicks(5));
    EXPECT_DOUBLE_EQ(h.form->State().view.AutoRotateAngle, angle);
    viewClock.now += 1.5;
    ASSERT_TRUE(watch.WaitTicks(1));
    EXPECT_NEAR(h.form->State().view.AutoRotateAngle, angle + 22.5, 1e-9);
    // Turned off, the time that passes does not count once it turns again.
    Child<QAction>(*h.form, "AutoRotate1")->trigger();
    viewClock.now += 1.0;
    ASSERT_TRUE(watch.WaitTicks(1));
    Child<QAction>(*h.form, "AutoRotate1")->trigger();
    viewClock.now += 0.5;
    ASSERT_TRUE(watch.WaitTicks(1));
    EXPECT_NEAR(h.form->State().view.AutoRotateAngle, angle + 30.0, 1e-9);
}

// The display shows one picture per refresh (60 a second here): ticks that come faster ask for
// no more, although each of them turns the logo a little.
TEST_F(QuillaneTurning, ATurningViewPaintsOncePerDisplayRefresh)
{
    ASSERT_TRUE(h.form->State().view.AutoRotateOn);
    QWidget* panel = preview->View().Panel();
    auto* timer = Child<QTimer>(*h.form, "gtForceRepaint");
    RepaintWatch watch(*panel, *timer);
    // What start-up left to paint is painted: three ticks in a row paint nothing.
    int tries = 0;
    while (watch.PaintsOver(3) != 0 && ++tries < 20) {
    }
    ASSERT_LT(tries, 20);
    // Each tick moves the clock on by a tenth of a millisecond, after the view's tick.
    QObject::connect(timer, &QTimer::timeout, panel, [this] { viewClock.now += 1e-4; });
    const double angle = h.form->State().view.AutoRotateAngle;
    for (const double frameStart : {1001.0, 1001.0 + 1.0 / 60}) {
        SCOPED_TRACE(frameStart);
        // Twenty ticks take two milliseconds of the clock: all in the frame from `frameStart`.
        viewClock.now = frameStart;
        EXPECT_EQ(watch.PaintsOver(20), 1);
    }
    // Every tick turned the logo.
    EXPECT_GT(h.form->State().view.AutoRotateAngle, angle + 15.0 + 20 * 15.0 * 1e-4);
}

// A new clear colour takes effect at the paint after the one that set it: the tick paints that
// one too, and the border the background leaves shows the new colour.
TEST_F(QuillanePreview, ANewClearColourReachesTheScreenWithoutAnotherChange)
{
    Open(SampleScan());
    Child<QAction>(*h.form, "AutoRotate1")->trigger(); // off
    QWidget* panel = preview->View().Panel();
    ASSERT_NE(panel, nullptr);
    RepaintWatch watch(*panel, *Child<QTimer>(*h.form, "gtForceRepaint"));
    Child<QAction>(*h.form, "Color1")->trigger();
    auto* colorWindow = static_cast<TgtColorSettingsForm*>(h.windows->Windows().colorSettings);
    colorWindow->ComboBox1->setCurrentIndex(TgtColorSettingsForm::Line);
    colorWindow->TrackBar1->setValue(255);
    colorWindow->TrackBar2->setValue(0);
    colorWindow->TrackBar3->setValue(0);
    ASSERT_TRUE(watch.WaitTicks(5));
    EXPECT_EQ(watch.PaintsOver(10), 0);
    // The border pixel the background gradient leaves to the clear colour, as the last paint left
    // it in the panel's framebuffer: grabbing the panel would paint it again, and the screen may
    // show another test's window over it (the display is shared).
    auto* view = qobject_cast<QOpenGLWidget*>(panel);
    ASSERT_NE(view, nullptr);
    view->makeCurrent();
    QOpenGLFunctions* gl = view->context()->functions();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, view->defaultFramebufferObject());
    const int top = static_cast<int>(view->height() * view->devicePixelRatioF()) - 1;
    std::array<uint8_t, 4> rgba{};
    gl->glReadPixels(0, top, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    view->doneCurrent();
    EXPECT_GT(rgba[0], 200) << int(rgba[0]) << " " << int(rgba[1]) << " " << int(rgba[2]);
    EXPECT_LT(rgba[1] + rgba[2], 60) << int(rgba[0]) << " " << int(rgba[1]) << " " << int(rgba[2]);
    colorWindow->close();
}

TEST_F(QuillanePreview, ClosePromptsRunWithTheViewUp)
{
    h.messages.answers = {MessageAnswer::No};
    Child<QAction>(*h.form, "Exit1")->trigger();
    EXPECT_TRUE(h.form->isVisible());
    EXPECT_TRUE(preview->View().GLReady());
    EXPECT_EQ(h.terminated, 0);

    h.messages.answers = {MessageAnswer::Yes, MessageAnswer::No};
    h.form->close();
    EXPECT_EQ(h.terminated, 1);
    // The view's context went with the shutdown.
    EXPECT_EQ(preview->View().Panel(), nullptr);
    EXPECT_FALSE(Child<QTimer>(*h.form, "gtForceRepaint")->isActive());
}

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
