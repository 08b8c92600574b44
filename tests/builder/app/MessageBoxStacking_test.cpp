// The builder's boxes as the user sees them: on the screen, painted and above the windows that
// stay on top (the splash, the tool windows).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "common/qt/QtMessageSink.h"
#include "tests/builder/app/BuilderHarness.h"
#include "tests/support/BoxOnScreen.h"

using namespace builder;

using namespace common;

namespace {

const char* const kDisplayListQuestion =
    "This Rendering Option Requires Sufficiant System and Graphics Memory. Proceed?";

// What a test saw of the first box that came up.
struct SeenBox {
    bool shown = false;
    QString text;
    bool staysOnTop = false;
    QWindow* owner = nullptr; // the window the box is stacked over (transient parent)
    bool onScreen = false;    // its own painted pixels are what the screen shows
};

// Watches for the next modal box, notes what it looks like once the screen shows it (or after
// the harness's wait ran out), keeps a picture of the screen when it is not, and presses
// `answer`.
void WhenBoxIsUp(BuilderHarness& h, SeenBox& seen, QMessageBox::StandardButton answer)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &h, &seen, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        poll->stop();
        poll->deleteLater();
        seen.shown = true;
        seen.text = box->text();
        seen.staysOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen.owner =
            box->windowHandle() != nullptr ? box->windowHandle()->transientParent() : nullptr;
        seen.onScreen = BuilderHarness::WaitFor([box] { return ScreenShowsBox(*box); });
        if (!seen.onScreen)
            ADD_FAILURE() << "the screen under the box: " << h.Keep(ScreenUnderBox(*box), "under")
                          << ", the box: " << h.Keep(box->grab().toImage(), "box");
        box->button(answer)->click();
    });
    poll->start(10);
}

TEST(MessageBoxStacking, StartUpQuestionShowsOverTheSplash)
{
    BuilderHarness h;
    QtMessageSink boxes;
    h.services.messages = &boxes;
    WriteFileBytes(h.temp.Path() / "Pelmora3DScanner" / "settings" / "dp", "2\r\n");
    h.Start(h.CopyOfSampleScan(), true);
    h.splash->show();
    h.splash->PrepareSplash();
    ASSERT_TRUE(BuilderHarness::WaitFor([&h] { return h.splash->windowHandle()->isExposed(); }));
    // The main window frees the splash once the scan is shown.
    const QWindow* splashWindow = h.splash->windowHandle();

    SeenBox seen;
    WhenBoxIsUp(h, seen, QMessageBox::Yes);
    ASSERT_TRUE(h.Show());
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, kDisplayListQuestion);
    EXPECT_TRUE(seen.staysOnTop);
    EXPECT_EQ(seen.owner, splashWindow);
    EXPECT_TRUE(seen.onScreen);
    EXPECT_EQ(h.form->RenderMode(), 2);
}

TEST(MessageBoxStacking, QuestionShowsOverRenderingPreferences)
{
    BuilderHarness h;
    QtMessageSink boxes;
    h.services.messages = &boxes;
    h.Start();
    ASSERT_TRUE(h.Show());
    ASSERT_TRUE(h.OpenSampleScan());
    h.dp->show();
    ASSERT_TRUE(BuilderHarness::WaitFor([&h] { return h.dp->windowHandle()->isExposed(); }));

    SeenBox seen;
    WhenBoxIsUp(h, seen, QMessageBox::No);
    h.dp->ComboBox1->setCurrentIndex(2);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, kDisplayListQuestion);
    EXPECT_TRUE(seen.staysOnTop);
    EXPECT_TRUE(seen.owner == h.dp->windowHandle() || seen.owner == h.form->windowHandle());
    EXPECT_TRUE(seen.onScreen);
    EXPECT_EQ(h.form->RenderMode(), 3);
}

// A JPEG picture named as a raw scan: the reader refuses it with a box, and the road with another.
QString PictureNamedAsAScan(BuilderHarness& h)
{
    const std::filesystem::path junk = h.temp.Path() / "junk.rsd";
    WriteFileBytes(junk, std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01", 16) +
                             std::string(4000, 'x'));
    return QString::fromStdString(junk.string());
}

// Every box the builder shows is on screen, painted and on top within kBoxOnScreenMs of being
// shown, whatever the program is doing meanwhile.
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

} // namespace
