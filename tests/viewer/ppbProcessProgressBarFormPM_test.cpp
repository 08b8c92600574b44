/*
 * Tests the progress window. SetProgress sets the title, the label and the bar; Cancel sets
 * Cancelled and hides the window; showing it again clears the flag and restores the default texts;
 * Escape neither hides nor cancels.
 */
#include "viewer/ppbProcessProgressBarFormPM.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace viewer;

namespace {

TEST(TppbProcessProgressBarForm, ShowsTheCaptionWithoutAPercentage)
{
    TppbProcessProgressBarForm form;
    form.show();
    form.SetProgress("Loading Scan Frames", "Loading Scan Frame 50% Completed", 50);
    EXPECT_EQ(form.windowTitle(), "Loading Scan Frames");
    EXPECT_EQ(form.Label1->text(), "Loading Scan Frame 50% Completed");
    EXPECT_EQ(form.ProgressBar1->value(), 50);
    EXPECT_EQ(form.size(), QSize(312, 88));
    EXPECT_TRUE(form.Button1->isVisible());
    EXPECT_EQ(form.Button1->text(), "Cancel");
}

// The queued click runs only when events are processed, so Cancelled stays false until SetProgress
// lets the click through, which this test expects SetProgress to do.
TEST(TppbProcessProgressBarForm, CancelClosesAtOnceAndTheNextSetProgressLetsTheCallerSeeIt)
{
    TppbProcessProgressBarForm form;
    form.show();
    // A click that arrives while the job runs: it waits in the event queue until SetProgress.
    QTimer::singleShot(0, form.Button1, &QPushButton::click);
    EXPECT_FALSE(form.Cancelled);
    form.SetProgress("Exporting Scan Frames", "Exporting Scan Frame 3% Completed", 3);
    EXPECT_TRUE(form.Cancelled);
    EXPECT_FALSE(form.isVisible());
}

// A second show must undo everything the earlier run left: the flag and each of the three values
// SetProgress changed.
TEST(TppbProcessProgressBarForm, ShowingAgainClearsCancelledAndResetsTheTexts)
{
    TppbProcessProgressBarForm form;
    form.show();
    form.SetProgress("Loading Scan Frames", "Loading Scan Frame 80% Completed", 80);
    form.Button1->click();
    ASSERT_TRUE(form.Cancelled);
    form.show();
    EXPECT_FALSE(form.Cancelled);
    EXPECT_EQ(form.windowTitle(), "Progress");
    EXPECT_EQ(form.Label1->text(), "Status");
    EXPECT_EQ(form.ProgressBar1->value(), 0);
}

// The key press goes straight to the form; it must neither hide the window nor set Cancelled.
TEST(TppbProcessProgressBarForm, EscapeDoesNotHideTheWindow)
{
    TppbProcessProgressBarForm form;
    form.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.Cancelled);
}

} // namespace
