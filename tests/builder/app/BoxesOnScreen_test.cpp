// The builder's boxes are on screen, painted and on top within kBoxOnScreenMs of being shown,
// whatever the program is doing meanwhile: starting up with the splash up, turning its logo.
// The progress window of an export is on screen, painted, while the export holds the event loop.
#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QMessageBox>
#include <QProgressBar>
#include <QWindow>
#include <gtest/gtest.h>

#include "common/qt/QtMessageSink.h"
#include "tests/builder/app/BuilderHarness.h"
#include "tests/support/BoxOnScreen.h"
#include "tests/support/WindowManager.h"

using namespace builder;

using namespace common;

namespace {

// A JPEG picture named as a raw scan: the reader refuses it with a box, and the road with another.
QString PictureNamedAsAScan(BuilderHarness& h)
{
    const std::filesystem::path junk = h.temp.Path() / "junk.rsd";
    WriteFileBytes(junk, std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01", 16) +
                             std::string(4000, 'x'));
    return QString::fromStdString(junk.string());
}

class BoxesOnScreen : public ::testing::Test {
protected:
    void SetUp() override { h.services.messages = &boxes; }

    void ExpectEachBoxOnScreen(const std::vector<std::string>& texts)
    {
        std::vector<std::string> seenTexts;
        for (const BoxWatch::Seen& box : watch.seen) {
            seenTexts.push_back(box.text);
            EXPECT_TRUE(box.onScreen)
                << "\"" << box.text << "\" not on screen after " << box.ms << " ms";
        }
        EXPECT_EQ(seenTexts, texts);
        for (const std::string& pictures : watch.pictures)
            ADD_FAILURE() << pictures;
    }

    BuilderHarness h;
    QtMessageSink boxes;
    BoxWatch watch{[](const std::string&) { return QMessageBox::Ok; },
                   [this](const QImage& image, const std::string& name) {
                       return h.Keep(image, name + std::to_string(watch.seen.size()));
                   }};
};

// Start-up with the splash up: the boxes of a refused command-line file.
TEST_F(BoxesOnScreen, RefusedCommandLineFileAtStartUpOverTheSplash)
{
    const QString junk = PictureNamedAsAScan(h);
    h.Start(junk, true);
    h.splash->show();
    h.splash->PrepareSplash();
    ASSERT_TRUE(
        BuilderHarness::WaitFor([&h = h] { return h.splash->windowHandle()->isExposed(); }));
    ASSERT_TRUE(h.Show(900, 700));
    ExpectEachBoxOnScreen(
        {junk.toStdString() + " is not a raw scan file: it holds binary data, not text.",
         "3D Model Building of RSD File Failed"});
}

// The logo turning on the view's timers: the boxes of a refused Open Scan.
TEST_F(BoxesOnScreen, RefusedOpenScanWhileTheLogoTurns)
{
    h.Start();
    ASSERT_TRUE(h.Show(900, 700));
    ASSERT_TRUE(h.form->AutoRotateOn());
    const double angle = h.form->View().AutoRotateAngle;
    ASSERT_TRUE(BuilderHarness::WaitFor([&] { return h.form->View().AutoRotateAngle > angle; }));
    const QString junk = PictureNamedAsAScan(h);
    h.dialogs.answers.push_back(junk);
    Child<QAction>(*h.form, "OpenScan1")->trigger();
    ExpectEachBoxOnScreen(
        {junk.toStdString() + " is not a raw scan file: it holds binary data, not text.",
         "3D Model Building of RSD File Failed"});
}

// An export holds the event loop from its first step to its last: the progress window must be
// on screen and painted at each step, on a desktop, where a window manager maps it. The job line
// stays as it is through the export; the status and the bar are set just before each step is
// reported, so they are not compared.
TEST_F(BoxesOnScreen, ExportProgressWindowIsPaintedAtEachStep)
{
    const WindowManagerOnDisplay manager(h.temp.Path() / "openbox");
    if (!manager.Running())
        GTEST_SKIP() << "No window manager: " << manager.WhyNot();
    h.Start();
    ASSERT_TRUE(h.Show(900, 700));
    ASSERT_TRUE(h.OpenSampleScan());
    TppbProcessProgressBarForm& progress = *h.progress;
    int steps = 0;
    std::vector<int> stepsNotOnScreen;
    QObject::connect(progress.ProgressBar1, &QProgressBar::valueChanged, &progress, [&](int) {
        if (!progress.isVisible())
            return; // the bar set back before the window opens
        ++steps;
        if (!ScreenShowsBox(*progress.Label2))
            stepsNotOnScreen.push_back(steps);
    });
    h.dialogs.answers.push_back(QString::fromStdString((h.temp.Path() / "cup.ply").string()));
    Child<QAction>(*h.form, "ExportModel1")->trigger();

    ASSERT_TRUE(std::filesystem::exists(h.temp.Path() / "cup.ply"));
    ASSERT_GT(steps, 1);
    EXPECT_TRUE(stepsNotOnScreen.empty())
        << stepsNotOnScreen.size() << " of " << steps << " steps not on screen, the first "
        << stepsNotOnScreen.front();
}
} // namespace
