// Quillane's main window with its real preview and shared windows, under an X display: the
// turning logo at start-up, File > Open Scan into the preview and Export as OBJ out of it, a broken
// scan, the colour window's edits, the view's repaints and turning, and the close prompts with the
// view up.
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
#include "tests/support/SmallFileSystem.h"
#include "tests/support/UnfinishedWriter.h"

using namespace scanner;
using common::MessageAnswer;

namespace {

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

// Export as OBJ over an earlier export, onto a disc with room for the new material file but not
// for the new model: the pair is replaced together or not at all, so both old files stay.
TEST_F(QuillanePreview, AnObjExportThatFillsTheDiscLeavesTheOldPairWhole)
{
    Open(SampleScan());
    h.messages.entries.clear();
    const std::filesystem::path at = h.temp / "disc";
    // Ten pages: the old pair and the new material file fit, the model does not.
    SmallFileSystem disc(at, 40 * 1024);
    if (!disc.Mounted())
        GTEST_SKIP() << "no privilege to mount a small file system";
    WriteFileBytes(at / "p.obj", "the old model");
    WriteFileBytes(at / "p.mtl", "the old material");

    h.chosenFile = QString::fromStdString((at / "p").string());
    h.messages.answers = {MessageAnswer::Yes}; // "p.obj Exists. Replace It?"
    Child<QAction>(*h.form, "SaveOBJ1")->trigger();

    EXPECT_EQ(h.messages.Texts(),
              (std::vector<std::string>{"p.obj Exists. Replace It?", "Could Not Save OBJ File",
                                        "OBJ File Saving Failed"}));
    EXPECT_NE(h.form->PanelText(2).toStdString().find(": No space left on device"),
              std::string::npos)
        << h.form->PanelText(2).toStdString();
    EXPECT_EQ(ReadFileBytes(at / "p.obj"), "the old model");
    EXPECT_EQ(ReadFileBytes(at / "p.mtl"), "the old material");
    EXPECT_EQ(NamesIn(at), (std::set<std::string>{"p.mtl", "p.obj"}));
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
    // Runs the event loop until `count` more ticks have passed, and the paints they asked for: a
    // tick's paint is a posted event, handled before the timer's next tick.
    bool WaitTicks(int count)
    {
        const int64_t until = ticks + count;
        if (!WaitFor([&] { return ticks >= until; }))
            return false;
        QCoreApplication::sendPostedEvents();
        return true;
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
    // Turning, each tick turns the model: each tick paints.
    const double angle = h.form->State().view.AutoRotateAngle;
    EXPECT_GE(watch.PaintsOver(6), 6);
    EXPECT_GT(h.form->State().view.AutoRotateAngle, angle);
    colorWindow->close();
}

// The preview on a clock that only the test moves.
class QuillaneTurning : public QuillanePreview {
protected:
    void SetUp() override
    {
        clockStepPerTick = 0;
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

} // namespace
