// Quillane's boxes are on screen, painted and on top within kBoxOnScreenMs of being shown,
// whatever the program is doing meanwhile: here with the simulated camera's video running. Its
// progress window is on screen, painted, while the work it follows holds the event loop.
#include <filesystem>
#include <memory>
#include <string>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <gtest/gtest.h>

#include "common/qt/QtMessageSink.h"
#include "common/qt/StretchedImage.h"
#include "scanner/acquisition/compute/msrFrameBitmap.h"
#include "scanner/acquisition/shell/msrFrameStore.h"
#include "scanner/app/gtColorSettingsFormPM.h"
#include "scanner/app/msrPreviewAdapter.h"
#include "scanner/app/msrSharedWindows.h"
#include "scanner/app/msrVideoGrabber.h"
#include "scanner/app/msrVideoSources.h"
#include "scanner/app/ppbProcessProgressBarFormPM.h"
#include "scanner/rigsim/SimulatedCamera.h"
#include "tests/scanner/app/ScannerHarness.h"
#include "tests/support/BoxOnScreen.h"
#include "tests/support/NamedChild.h"
#include "tests/support/WindowManager.h"

using namespace scanner;

namespace {

std::filesystem::path BundledRoot()
{
    return std::filesystem::path(PROGRAM_DIR) / "Pelmora3DScanner";
}

// The main window with its real preview, whose questions are real boxes, its shared windows and
// the simulated cameras, as the program makes them.
class QuillaneBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        h.makeSharedWindows = [this](const ScannerWindowSetup& setup) {
            return ScannerSharedWindows(setup, *h.form, colors, h.sleeper);
        };
        colors.DataRoot = h.DataRoot();
        for (const char* logo : {"ltxbw", "ltxc", "lbs"})
            std::filesystem::copy_file(BundledRoot() / "data" / logo,
                                       std::filesystem::path(h.DataRoot()) / "data" / logo);
        h.Create([this](TmsrMainForm& form) {
            preview = std::make_unique<TmsrPreviewAdapter>(form, colors, boxes);
            form.SetPreview(preview.get());
        });
        h.form->resize(1000, 800);
        h.form->show();
        ASSERT_TRUE(WaitFor([this] { return preview->View().GLReady(); }));
        h.board.FindDevices();
        h.form->SetVideoComponents(&camera1, &camera2);
    }

    void TearDown() override
    {
        // The windows first, then the preview, then the main window, as the program ends.
        h.windows.reset();
        preview.reset();
    }

    std::string Keep(const QImage& image, const std::string& name)
    {
        const std::filesystem::path path = h.temp / (name + ".png");
        image.save(QString::fromStdString(path.string()));
        return path.string();
    }

    ScannerHarness h;
    ColorResources colors;
    common::QtMessageSink boxes;
    std::unique_ptr<TmsrPreviewAdapter> preview;
    SimulatedCamera source1{PoseOfBoard(h.board)};
    SimulatedCamera source2{PoseOfBoard(h.board)};
    VideoGrabber camera1{source1, PictureAdjuster(), VideoGrabberParts{true, nullptr}};
    VideoGrabber camera2{source2, PictureAdjuster()};
};

TEST_F(QuillaneBoxes, StartGraphicsModeQuestionShowsOverTheRunningVideo)
{
    Child<QAction>(*h.form, "VideoOn1")->trigger();
    ASSERT_TRUE(h.form->State().video.LiveVideoOn);
    ASSERT_TRUE(WaitFor(
        [this] { return !Child<common::StretchedImage>(*h.form, "Image1")->Picture().isNull(); }));
    BoxWatch watch(
        [](const std::string&) { return QMessageBox::No; },
        [this](const QImage& image, const std::string& name) { return Keep(image, name); });
    Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
    ASSERT_EQ(watch.seen.size(), 1u);
    EXPECT_EQ(watch.seen[0].text, "Start Graphics Mode?");
    EXPECT_TRUE(watch.seen[0].onScreen) << "after " << watch.seen[0].ms << " ms";
    for (const std::string& pictures : watch.pictures)
        ADD_FAILURE() << pictures;
    // No: the video runs on.
    EXPECT_TRUE(h.form->State().video.LiveVideoOn);
}

// Save Scan Frames holds the event loop from the first frame to the last: the progress window
// must be on screen and painted at each step, on a desktop, where a window manager maps it. The
// status line is painted just before the bar moves, so at each move the screen must show it.
TEST_F(QuillaneBoxes, SaveScanFramesProgressWindowIsPaintedAtEachStep)
{
    const WindowManagerOnDisplay manager(h.temp / "openbox");
    if (!manager.Running())
        GTEST_SKIP() << "No window manager: " << manager.WhyNot();
    constexpr int kFrames = 12;
    for (int k = 0; k < kFrames; ++k)
        ASSERT_TRUE(SaveJpegFile(MakeFrame(64, 48), StoredFramePath(h.DataRoot(), k), 90).ok);
    const std::filesystem::path saved = h.temp / "saved";
    std::filesystem::create_directories(saved);
    h.chosenFolder = QString::fromStdString(saved.string());
    h.messages.answers = {common::MessageAnswer::No};

    auto* progress = static_cast<TppbProcessProgressBarForm*>(h.windows->Windows().progress);
    int steps = 0;
    std::vector<int> stepsNotOnScreen;
    QObject::connect(progress->ProgressBar1, &QProgressBar::valueChanged, progress, [&](int) {
        if (!progress->isVisible())
            return; // the bar set back before the window opens
        ++steps;
        if (!ScreenShowsBox(*progress->Label1))
            stepsNotOnScreen.push_back(steps);
    });
    Child<QAction>(*h.form, "SaveScanFrames1")->trigger();

    ASSERT_TRUE(std::filesystem::exists(saved / (std::to_string(kFrames - 1) + ".jpg")));
    ASSERT_GT(steps, 1);
    EXPECT_TRUE(stepsNotOnScreen.empty())
        << stepsNotOnScreen.size() << " of " << steps << " steps not on screen, the first "
        << stepsNotOnScreen.front();
}

} // namespace
