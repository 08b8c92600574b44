// The scanner's 3D preview on a real OpenGL panel: the logo scene, a scan's preview, the
// Graphics menu's effects, snapshots, the depth orientation and paint errors.
#include <GL/gl.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QWidget>

#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "bench/SyntheticScan.h"
#include "scanner/app/msrPreviewView.h"
#include "scanner/preview/msrPreviewBuild.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TempDir.h"

using namespace common;
using namespace geometry;
using namespace scanner;

namespace {

std::filesystem::path DataRoot()
{
    return std::filesystem::path(TEST_DATA_DIR) / ".." / ".." / "dataroot" / "Pelmora3DScanner";
}

class FakePreviewHost : public PreviewHost {
public:
    FakePreviewHost()
    {
        colors.Line = {0, 0, 0, 1, 0, 0};
        colors.Background = {0.1, 0.1, 0.2, 1, 0, 1}; // option 1: no gradient, one colour
        colors.Surface = {0.3, 0.3, 0.3, 1, 0.2, 0};
        colors.Guides = {1, 1, 0, 1, 0, 1};
    }
    void ShowStatus(int panel, const QString& text) override
    {
        statuses.push_back({panel, text.toStdString()});
    }
    void HandleAppException(const std::string& text) override
    {
        exceptions.push_back(text);
        timerRanDuringReport = timerRanDuringReport || (timer != nullptr && timer->isActive());
    }
    const ColorSettingsRecord& ColorSettings() const override
    {
        if (failColors)
            throw std::runtime_error("Paint Error\rinvalid operation");
        return colors;
    }
    bool BackgroundGradientRemoved() const override { return colors.Background.Option != 0.0; }
    std::string LastStatus(int panel) const
    {
        for (auto it = statuses.rbegin(); it != statuses.rend(); ++it)
            if (it->first == panel)
                return it->second;
        return {};
    }

    ColorSettingsRecord colors;
    std::vector<std::pair<int, std::string>> statuses;
    std::vector<std::string> exceptions;
    bool failColors = false;
    QTimer* timer = nullptr;
    bool timerRanDuringReport = false;
};

template <class Condition> bool WaitFor(Condition&& condition, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void Pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

int ChannelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// Pixels that differ from the background colour by more than a little.
int ForegroundPixels(const QImage& frame)
{
    const QRgb background = qRgb(26, 26, 51);
    int count = 0;
    for (int y = 2; y < frame.height() - 2; ++y)
        for (int x = 2; x < frame.width() - 2; ++x)
            count += ChannelDistance(frame.pixel(x, y), background) > 12;
    return count;
}

class PreviewView : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(640, 520);
        canvas = new QWidget(&window);
        canvas->setGeometry(6, 12, 628, 472);
        repaintTimer.setInterval(1);
        // The holder of the view ticks it, as the main window's repaint timer does.
        QObject::connect(&repaintTimer, &QTimer::timeout, [this] { view->RepaintTick(); });
        Open(DataRoot());
    }

    void Open(const std::filesystem::path& root)
    {
        view = std::make_unique<TmsrPreviewView>(state, scene, store, host, messages, canvas,
                                                 root.string() + "/", repaintTimer);
        host.timer = &view->RepaintTimer();
        window.show();
        ASSERT_TRUE(view->InitGraphicsMode(window.size()).ok);
        ASSERT_TRUE(WaitFor([this] { return view->GLReady(); }));
    }

    // Stops the timer, fixes the rotation and renders one frame.
    QImage Frame(double angle = 0)
    {
        view->RepaintTimer().stop();
        scene.AutoRotateAngle = angle;
        return view->Panel()->grabFramebuffer().convertToFormat(QImage::Format_RGB888);
    }

    std::string Keep(const QImage& image, const std::string& name)
    {
        const std::filesystem::path path = temp / (name + ".png");
        image.save(QString::fromStdString(path.string()));
        return path.string();
    }

    // Opens the bundled sample scan into the preview.
    void ShowSample()
    {
        PreviewRoadCalls calls;
        calls.prepareDisplay = [this] {
            view->ShowModel();
            return Status::Ok();
        };
        const std::filesystem::path sample = DataRoot() / "scan" / "sample.rsd";
        ASSERT_TRUE(BuildFromScan(store, sample, calls, state.measures).ok());
        scene.AutoRotateOn = false;
    }

    TempDir temp;
    QWidget window;
    QWidget* canvas = nullptr;
    PreviewState state;
    ViewModeState scene;
    QTimer repaintTimer;
    ScannerStore store;
    FakePreviewHost host;
    RecordingMessageSink messages;
    std::unique_ptr<TmsrPreviewView> view;
};

TEST_F(PreviewView, LogoSceneShowsAndTurns)
{
    view->ShowLogoScene();
    EXPECT_TRUE(state.ShowLogo);
    EXPECT_TRUE(scene.AutoRotateOn);
    Pump(50);
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_TRUE(view->GL().LogoTexturesLoaded);
    EXPECT_NE(view->LogoBuffer(2), GreenLogoBuffer()); // the picture, not the fill
    const QImage still = Frame(0);
    const QImage turned = Frame(60);
    EXPECT_GT(ForegroundPixels(still), 5000) << Keep(still, "logo");
    EXPECT_NE(still, turned) << Keep(turned, "turned");
    // The repaint timer turns the scene.
    scene.AutoRotateAngle = 0;
    view->RepaintTimer().start();
    EXPECT_TRUE(WaitFor([this] { return scene.AutoRotateAngle >= 1.0; }));
    view->RepaintTimer().stop();
}

// The scanner's depth runs the other way round from the builder's, so its logo plate shows the
// back face through the front, mirrored: the shipped back picture must read the same that way.
TEST_F(PreviewView, LogoPlateReadsTheSameSeenThroughItsBack)
{
    // Tall enough for the plate.
    view.reset();
    window.resize(1000, 900);
    canvas->setGeometry(6, 12, 988, 872);
    Open(DataRoot());
    view->ShowLogoScene();
    Pump(50);
    ASSERT_TRUE(view->GL().LogoTexturesLoaded);
    const QImage logo = Frame(0);
    // One unit a pixel; the plate (405 x 142.5 units) lies 175 units below the centre.
    const int cx = logo.width() / 2, cy = logo.height() / 2 + 175;
    ASSERT_LT(cy + 60, logo.height());
    long long distance = 0, differing = 0, pixels = 0;
    for (int y = cy - 60; y <= cy + 60; ++y)
        for (int dx = 1; dx <= 190; ++dx) {
            const int d = ChannelDistance(logo.pixel(cx - dx, y), logo.pixel(cx + dx - 1, y));
            distance += d;
            differing += d > 60;
            ++pixels;
        }
    EXPECT_LT(differing, pixels / 100) << Keep(logo, "plate");
    EXPECT_LT(distance / pixels, 6) << Keep(logo, "plate");
    // And it is a picture, not a plain fill.
    EXPECT_GT(ChannelDistance(logo.pixel(cx, cy), logo.pixel(cx - 150, cy)), 40)
        << Keep(logo, "plate");
}

TEST_F(PreviewView, LogoPictureLargerThanItsBufferKeepsTheGreenFill)
{
    const std::filesystem::path root = temp / "root";
    std::filesystem::create_directories(root / "data");
    for (const char* name : {"ltxbw", "lbs"})
        std::filesystem::copy_file(DataRoot() / "data" / name, root / "data" / name);
    QImage large(1100, 40, QImage::Format_RGB888);
    large.fill(Qt::red);
    ASSERT_TRUE(large.save(QString::fromStdString((root / "data" / "ltxc").string()), "JPG"));
    view.reset();
    Open(root);
    view->ShowLogoScene();
    Pump(50);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Texture Loading Failed"});
    EXPECT_EQ(view->LogoBuffer(2), GreenLogoBuffer());
    EXPECT_NE(view->LogoBuffer(1), GreenLogoBuffer());
    EXPECT_GT(ForegroundPixels(Frame()), 5000);
}

TEST_F(PreviewView, SampleScanShowsANonEmptyModel)
{
    view->ShowLogoScene();
    const int logoPixels = ForegroundPixels(Frame());
    ShowSample();
    EXPECT_FALSE(state.ShowLogo);
    EXPECT_TRUE(view->GL().ModelListCompiled);
    const QImage frame = Frame();
    const int modelPixels = ForegroundPixels(frame);
    EXPECT_GT(modelPixels, 10000) << Keep(frame, "model");
    EXPECT_NE(modelPixels, logoPixels);
    // The fitted model sits in the middle of the panel.
    EXPECT_GT(ChannelDistance(frame.pixel(frame.width() / 2, frame.height() / 2), qRgb(26, 26, 51)),
              12)
        << Keep(frame, "model");
}

TEST_F(PreviewView, ModelOfAnotherScanTypeIsNeitherFittedNorCompiled)
{
    ShowSample();
    view->ResetView();
    const ViewBox fitted = view->GL().box;
    store.header.ScanType = 1;
    view->SetProjectionFromPanel();
    const ViewBox rest = view->GL().box;
    view->PrepareModelDisplay();
    EXPECT_DOUBLE_EQ(view->GL().box.OrthoLeft, rest.OrthoLeft);
    EXPECT_NE(fitted.OrthoLeft, rest.OrthoLeft);
}

TEST_F(PreviewView, ResetViewUndoesZoomPanAndRotation)
{
    ShowSample();
    view->ResetView();
    const QImage start = Frame();
    view->ZoomIn();
    view->ZoomIn();
    view->Panel1MouseDown(Qt::RightButton, 100, 100, Qt::NoModifier);
    view->Panel1MouseMove(160, 130, Qt::NoModifier);
    view->Panel1MouseMove(-5, 130, Qt::NoModifier); // dragged out of the panel: the pan ends there
    EXPECT_FALSE(state.RightDragging);
    EXPECT_EQ(view->GL().PanLastX, 0);
    view->Panel1MouseUp(Qt::RightButton, -5, 130);
    view->Panel1MouseMove(300, 200, Qt::NoModifier);
    view->Panel1MouseDown(Qt::LeftButton, 300, 200, Qt::NoModifier);
    view->Panel1MouseMove(360, 240, Qt::NoModifier);
    view->Panel1MouseUp(Qt::LeftButton, 360, 240);
    const QImage moved = Frame();
    EXPECT_NE(moved, start) << Keep(moved, "moved");
    view->ResetView();
    const QImage reset = Frame();
    EXPECT_EQ(reset, start) << Keep(reset, "reset") << " " << Keep(start, "start");
}

TEST_F(PreviewView, PanFollowsTheMouseAndEndsOnRelease)
{
    ShowSample();
    view->ResetView();
    const ViewBox before = view->GL().box;
    view->Panel1MouseDown(Qt::RightButton, 100, 100, Qt::NoModifier);
    EXPECT_EQ(host.LastStatus(2), " Drag to Pan Model ");
    view->Panel1MouseMove(130, 120, Qt::NoModifier);
    // The box moves against the drag: right moves the model right, down moves it up.
    EXPECT_DOUBLE_EQ(view->GL().box.OrthoLeft, before.OrthoLeft - 30);
    EXPECT_DOUBLE_EQ(view->GL().box.OrthoBottom, before.OrthoBottom - 20);
    view->Panel1MouseUp(Qt::RightButton, 130, 120);
    EXPECT_FALSE(state.RightDragging);
    EXPECT_EQ(view->GL().PanLastX, 0);
    view->FormMouseWheel(120);
    EXPECT_NEAR(view->GL().box.OrthoLeft, (before.OrthoLeft - 30) / 1.2, 1e-9);
    view->FormMouseWheel(0);
    EXPECT_NEAR(view->GL().box.OrthoLeft, before.OrthoLeft - 30, 1e-9);
}

TEST_F(PreviewView, WireAndSurfaceDiffer)
{
    ShowSample();
    view->ResetView();
    // Close enough that the triangles are larger than the lines round them.
    for (int k = 0; k < 6; ++k)
        view->ZoomIn();
    const QImage surface = Frame();
    view->SetRenderWire(true);
    const QImage wire = Frame();
    EXPECT_NE(wire, surface);
    EXPECT_GT(ForegroundPixels(wire), 1000) << Keep(wire, "wire");
    EXPECT_LT(ForegroundPixels(wire), ForegroundPixels(surface)) << Keep(wire, "wire");
    view->SetRenderWire(false);
    EXPECT_EQ(Frame(), surface);
}

// A large model is drawn from buffer objects through the triangles that cover a pixel centre,
// lit per fragment; the picture is the display list's.
TEST_F(PreviewView, CoveringDrawOfALargeModelGivesTheListsPicture)
{
    SyntheticScanSettings settings;
    settings.frames = 300;
    settings.rows = 400;
    settings.imageWidth = 300;
    settings.centerMark = 150;
    settings.radius = 90;
    const std::filesystem::path file = temp / "large.rsd";
    ASSERT_TRUE(WriteSyntheticRawScan(settings, file).ok);
    PreviewRoadCalls calls;
    calls.prepareDisplay = [this] {
        view->ShowModel();
        return Status::Ok();
    };
    ASSERT_TRUE(BuildFromScan(store, file, calls, state.measures).ok());
    scene.AutoRotateOn = false;
    const int32_t triangles = CountPreviewTriangles(store);
    ASSERT_GE(triangles, kCoveringDrawTriangles);
    EXPECT_GT(view->GL().BufferTriangles, 0);
    EXPECT_FALSE(view->GL().ModelListCompiled);
    const QImage covering = Frame(30);
    EXPECT_GT(view->GL().TrianglesDrawn, 0);
    EXPECT_LT(view->GL().TrianglesDrawn, triangles);
    view->SetCoveringDrawMinTriangles(triangles + 1);
    EXPECT_EQ(view->GL().BufferTriangles, 0);
    EXPECT_TRUE(view->GL().ModelListCompiled);
    const QImage list = Frame(30);
    ASSERT_EQ(covering.size(), list.size());
    int differing = 0;
    for (int y = 0; y < list.height(); ++y)
        for (int x = 0; x < list.width(); ++x)
            differing += ChannelDistance(covering.pixel(x, y), list.pixel(x, y)) > 3;
    EXPECT_GT(ForegroundPixels(list), 10000) << Keep(list, "list");
    EXPECT_LE(differing, list.width() * list.height() / 1000)
        << Keep(covering, "covering") << " " << Keep(list, "list");
    // Leaving out the hidden triangles as well changes no pixel, turned and zoomed.
    view->SetCoveringDrawMinTriangles(kCoveringDrawTriangles);
    for (int turn = 0; turn < 3; ++turn) {
        const double angle = 30.0 + 40.0 * turn;
        view->SetLeaveOutHiddenTriangles(false);
        const QImage everyCovering = Frame(angle);
        const int64_t everyDrawn = view->GL().TrianglesDrawn;
        view->SetLeaveOutHiddenTriangles(true);
        const QImage visible = Frame(angle);
        EXPECT_LT(view->GL().TrianglesDrawn, everyDrawn * 3 / 4) << "turn " << turn;
        EXPECT_TRUE(visible == everyCovering) << "turn " << turn << ": " << Keep(visible, "visible")
                                              << " " << Keep(everyCovering, "every-covering");
        view->ZoomIn();
    }
    // The wire view draws every triangle from the buffers as well.
    view->SetCoveringDrawMinTriangles(kCoveringDrawTriangles);
    view->SetRenderWire(true);
    const QImage wire = Frame(30);
    EXPECT_EQ(view->GL().TrianglesDrawn, triangles);
    EXPECT_NE(wire, covering);
}

TEST_F(PreviewView, SaveFrameImageWritesExactlyThePanelsFrame)
{
    ShowSample();
    view->ResetView();
    view->RepaintTimer().stop();
    state.SnapshotFileName = QString::fromStdString((temp / "shot.bmp").string());
    const Status saved = view->SaveFrameImage();
    ASSERT_TRUE(saved.ok) << saved.message;
    EXPECT_EQ(host.LastStatus(2),
              " Saving Graphics Image Completed: " + state.SnapshotFileName.toStdString());
    const QImage own = view->Panel()->grabFramebuffer().convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(view->LastCapture(), own) << Keep(view->LastCapture(), "capture");
    QImageReader reader(state.SnapshotFileName, "bmp");
    const QImage file = reader.read();
    ASSERT_FALSE(file.isNull());
    EXPECT_EQ(file.size(), view->Panel()->size() * view->Panel()->devicePixelRatio());
    EXPECT_EQ(file.convertToFormat(QImage::Format_RGB888), own);
}

// A snapshot that cannot be written fails; status panel 2 says so and why, and a picture already
// under the name stays as it was.
TEST_F(PreviewView, SaveFrameImageThatCannotBeWrittenSaysWhy)
{
    view->ShowLogoScene();
    const std::filesystem::path missing = temp / "no" / "shot.bmp";
    state.SnapshotFileName = QString::fromStdString(missing.string());
    EXPECT_FALSE(view->SaveFrameImage().ok);
    EXPECT_EQ(host.LastStatus(2), " Saving Graphics Image Failed: Cannot write " +
                                      missing.string() + ": No such file or directory.");

    const std::filesystem::path at = temp / "disc";
    SmallFileSystem disc(at, 64 * 1024);
    if (disc.Mounted()) {
        WriteFileBytes(at / "shot.bmp", "the old picture");
        ASSERT_TRUE(disc.MakeReadOnly());
        state.SnapshotFileName = QString::fromStdString((at / "shot.bmp").string());
        EXPECT_FALSE(view->SaveFrameImage().ok);
        EXPECT_EQ(host.LastStatus(2), " Saving Graphics Image Failed: Cannot write " +
                                          (at / "shot.bmp").string() + ": Read-only file system.");
        EXPECT_EQ(ReadFileBytes(at / "shot.bmp"), "the old picture");
    }

    view->CloseGraphicsMode();
    EXPECT_FALSE(view->SaveFrameImage().ok);
    EXPECT_EQ(host.LastStatus(2),
              " Saving Graphics Image Failed: The 3D view has no frame to save.");
}

// Two triangles over the panel's centre: a lit one at z = +50 facing the light and an unlit one
// at z = -50 standing edge-on to it. The scanner's box has near = w and far = -w, so depth grows
// with z and the triangle at z = -50 is the one in front.
TEST_F(PreviewView, DepthRunsTheOtherWayRoundFromTheBuilders)
{
    auto triangle = [](double z, PreviewVector normal) {
        PreviewTriangle t;
        t.Normal = normal;
        t.Vertex1 = {-100, -100, z};
        t.Vertex2 = {100, -100, z};
        t.Vertex3 = {0, 100, z};
        t.Frame = 0;
        return t;
    };
    store.header.ScanType = 2;
    store.PreviewTriangles = {triangle(50, {0, 0, 1}), triangle(-50, {1, 0, 0}), PreviewTriangle{}};
    store.ModelAllocated = true;
    state.measures.ModelSizeX = 400;
    state.measures.ModelSizeY = 400;
    view->ShowModel();
    scene.AutoRotateOn = false;
    const QImage frame = Frame();
    const QRgb centre = frame.pixel(frame.width() / 2, frame.height() / 2);
    // Unlit: the light model's ambient times the surface colour, 0.3 x 255.
    EXPECT_LE(ChannelDistance(centre, qRgb(77, 77, 77)), 6) << Keep(frame, "depth");
    // Seen from the lit side, the other triangle would be much brighter.
    store.PreviewTriangles = {triangle(50, {0, 0, 1}), PreviewTriangle{}};
    view->PrepareModelDisplay();
    const QImage lit = Frame();
    EXPECT_GT(qRed(lit.pixel(lit.width() / 2, lit.height() / 2)), 130) << Keep(lit, "lit");
}

TEST_F(PreviewView, PaintErrorIsReportedOnceWithTheTimerPaused)
{
    view->ShowLogoScene();
    host.failColors = true;
    view->RepaintTimer().start();
    ASSERT_TRUE(WaitFor([this] { return !host.exceptions.empty(); }));
    // The 1 ms timer goes on failing every paint; nothing more is reported.
    Pump(200);
    ASSERT_EQ(host.exceptions.size(), 1u);
    EXPECT_EQ(host.exceptions[0], "Paint Error\rinvalid operation");
    EXPECT_FALSE(host.timerRanDuringReport);
    EXPECT_TRUE(view->RepaintTimer().isActive()); // running again after the report
    host.failColors = false;
    EXPECT_TRUE(WaitFor([this] { return ForegroundPixels(Frame()) > 0; }));
    view->RepaintTimer().start();
    host.failColors = true; // a new failure after a good paint is reported again
    EXPECT_TRUE(WaitFor([this] { return host.exceptions.size() == 2; }));
    host.failColors = false;
}

TEST_F(PreviewView, WithoutAContextGLStringsAreEmptyAndNoErrorsWait)
{
    EXPECT_FALSE(view->GLString(GL_RENDERER).empty());
    view->CloseGraphicsMode();
    EXPECT_FALSE(view->GLReady());
    EXPECT_EQ(view->Panel(), nullptr);
    EXPECT_FALSE(state.PaintEnabled);
    EXPECT_FALSE(state.ViewInputEnabled);
    EXPECT_FALSE(view->RepaintTimer().isActive());
    EXPECT_EQ(view->GLString(GL_RENDERER), "");
    EXPECT_TRUE(view->PendingGLErrors().empty());
    // The mouse and the menu do nothing outside graphics mode.
    view->Panel1MouseDown(Qt::RightButton, 1, 1, Qt::NoModifier);
    EXPECT_FALSE(state.RightDragging);
    view->ResetView();
    // Entering again makes a new context that shows the logo.
    ASSERT_TRUE(view->InitGraphicsMode(window.size()).ok);
    ASSERT_TRUE(WaitFor([this] { return view->GLReady(); }));
    view->ShowLogoScene();
    EXPECT_GT(ForegroundPixels(Frame()), 5000);
    view->ShutdownGL();
    EXPECT_EQ(view->Panel(), nullptr);
    EXPECT_FALSE(view->GL().LogoTexturesLoaded);
}

TEST_F(PreviewView, LayoutKeepsFourToThreeAndNamesTheFrameSize)
{
    const PanelLayout l = view->LayoutGraphicsPanel(QSize(1000, 700));
    EXPECT_EQ(view->Panel()->geometry(),
              QRect(l.panelLeft, l.panelTop, l.panelWidth, l.panelHeight));
    EXPECT_EQ(l.panelWidth, 869); // RoundHalfUp(652 x 4 / 3)
    EXPECT_EQ(host.LastStatus(0), "Frame Size: " + std::to_string(l.panelWidth) + " x " +
                                      std::to_string(l.panelHeight));
}

} // namespace
