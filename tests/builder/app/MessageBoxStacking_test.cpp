// The builder's boxes as the user sees them: on the screen, painted and above the windows that
// stay on top (the splash, the tool windows).
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include <QAbstractButton>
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

} // namespace
