// The Scan Compile Settings and Set Area Of Interest windows with their real widgets, over a
// recording host, on the offscreen platform.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scanner/acquisition/review/msrReviewPanel.h"
#include "scanner/acquisition/windows/clsClippingAreaSetFormPM.h"
#include "scanner/acquisition/windows/clsCompilerSettingsFormPM.h"
#include "tests/scanner/acquisition/review/ReviewFakes.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace common;
using namespace scanner;

namespace {

using Calls = std::vector<std::string>;

// A data root of the test's own with an "scs" file, the state the main window would own, and
// recorders.
class CompileWindowTest : public ::testing::Test {
protected:
    // Only the settings folder is made; the "scs" file exists only when MakeForm is given content
    // for it.
    CompileWindowTest() { std::filesystem::create_directories(dir / "settings"); }

    std::filesystem::path File() const { return dir / "settings" / "scs"; }

    // The content is written as CRLF lines in the order angle, centre mark, level, orientation and
    // fold flag, as the tests read them back; nullptr leaves no file, so loading fails.
    std::unique_ptr<TclsCompilerSettingsForm> MakeForm(const char* file)
    {
        if (file != nullptr)
            WriteFileBytes(File(), file);
        CompilerSettingsServices services;
        services.messages = &messages;
        services.dataRoot = dir.Path().string() + "/";
        return std::make_unique<TclsCompilerSettingsForm>(state, host, services);
    }

    TempDir dir;
    CompileSettingsState state;
    FakeReviewHost host;
    RecordingMessageSink messages;
};

TEST_F(CompileWindowTest, IsTheFixedStayOnTopWindowShowingTheLoadedFile)
{
    // Line by line this file maps to TrackBar1 45, CenterMark 300, TrackBar4 60, the "CW" entry at
    // index 1 and a checked fold box.
    auto form = MakeForm("45\r\n300\r\n60\r\nCW\r\ntrue\r\n");
    EXPECT_EQ(form->windowTitle(), "Scan Compile Settings");
    // The design width, or wider to show the title whole.
    EXPECT_GE(form->width(), 272);
    EXPECT_EQ(form->height(), 519);
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_EQ(form->TrackBar1->minimum(), 1);
    EXPECT_EQ(form->TrackBar1->maximum(), 90);
    EXPECT_EQ(form->TrackBar1->value(), 45);
    EXPECT_EQ(form->Label1->text(), "45 Deg.");
    EXPECT_EQ(form->TrackBar4->maximum(), 255);
    EXPECT_EQ(form->TrackBar4->value(), 60);
    EXPECT_EQ(form->Label4->text(), "Level");
    EXPECT_EQ(form->Label2->text(), "Position");
    ASSERT_EQ(form->ComboBox1->count(), 3);
    EXPECT_EQ(form->ComboBox1->itemText(2), "CCW");
    EXPECT_EQ(form->ComboBox1->currentIndex(), 1);
    EXPECT_TRUE(form->CheckBox1->isChecked());
    for (QSlider* slider : {form->TrackBar1, form->TrackBar2, form->TrackBar3, form->TrackBar4})
        EXPECT_EQ(slider->tickPosition(), QSlider::NoTicks);
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 10);
    EXPECT_EQ(state.values.CenterMark, 300);
}

// Without a file the form warns once and falls back to defaults; closing then writes those
// defaults as a new file.
TEST_F(CompileWindowTest, WithoutAFileItWarnsAndShowsNoRotation)
{
    auto form = MakeForm(nullptr);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "Compile Settings File Loading Failed");
    EXPECT_EQ(form->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(form->ComboBox1->currentText(), "No Rotation");
    form->close();
    EXPECT_EQ(ReadFileBytes(File()), "1\r\n0\r\n1\r\nNo Rotation\r\nfalse\r\n");
}

// Outside review the sliders update the state and their labels, but the level label stays "Level"
// and the host is never called.
TEST_F(CompileWindowTest, MovingTheSlidersRunsTheirRules)
{
    auto form = MakeForm("45\r\n300\r\n60\r\nNo Rotation\r\nfalse\r\n");
    form->TrackBar1->setValue(20);
    EXPECT_EQ(form->Label1->text(), "20 Deg.");
    EXPECT_EQ(state.values.CameraAngle, 20);
    form->TrackBar4->setValue(80);
    EXPECT_EQ(state.controls.IsolationSlider.Position, 80);
    EXPECT_EQ(form->Label4->text(), "Level") << "outside review";
    EXPECT_TRUE(host.calls.empty());

    host.reviewing = true;
    // These set the frame maximum to 99 and the centre maximum to 639 in the state; ShowState
    // copies them onto TrackBar3 and TrackBar2.
    SetGotoFrameSlider(state, host, 99, 0);
    SetCenterSliderMaximum(state, host, 639);
    form->ShowState();
    EXPECT_EQ(form->TrackBar3->maximum(), 99);
    EXPECT_EQ(form->TrackBar2->maximum(), 639);
    host.calls.clear();
    form->TrackBar4->setValue(81);
    form->TrackBar3->setValue(42);
    form->TrackBar2->setValue(310);
    EXPECT_EQ(form->Label4->text(), "Level 81");
    EXPECT_EQ(form->Label3->text(), "Frame 42");
    EXPECT_EQ(form->Label2->text(), "Position 310");
    EXPECT_EQ(state.values.GotoFrame, 42);
    // In review each of the three slider moves reloads once.
    EXPECT_EQ(host.calls, (Calls{"reload", "reload", "reload"}));
}

TEST_F(CompileWindowTest, TheOrientationListAndTheFoldBoxInReview)
{
    auto form = MakeForm("45\r\n300\r\n60\r\nNo Rotation\r\nfalse\r\n");
    host.reviewing = true;
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand as a user's
    // choice would.
    form->ComboBox1->setCurrentIndex(2);
    emit form->ComboBox1->activated(2);
    EXPECT_EQ(state.values.Orientation, "CCW");
    // In review an orientation change reloads, then redoes the layout and the ranges, in that
    // order.
    EXPECT_EQ(host.calls, (Calls{"reload", "layout", "ranges"}));
    host.calls.clear();
    form->CheckBox1->click();
    EXPECT_TRUE(state.values.FoldCompileFrames);
    EXPECT_EQ(host.calls, (Calls{"reload"}));
    form->Button5->click();
    EXPECT_EQ(host.calls, (Calls{"reload", "aoi form"}));
}

// Outside review Start sets no marker and shows "No Scan Frame" on a 600 ms single-shot timer;
// calling ResultTimerTimer directly clears the label without waiting.
TEST_F(CompileWindowTest, StartOutsideReviewShowsNoScanFrameUntilItsTimerEnds)
{
    auto form = MakeForm("45\r\n300\r\n60\r\nNo Rotation\r\nfalse\r\n");
    form->Button3->click();
    EXPECT_EQ(form->Label7->text(), "No Scan Frame");
    EXPECT_FALSE(state.values.StartMarkerSet);
    EXPECT_TRUE(form->ResultTimer->isActive());
    EXPECT_TRUE(form->ResultTimer->isSingleShot());
    EXPECT_EQ(form->ResultTimer->interval(), 600);
    form->ResultTimerTimer();
    EXPECT_EQ(form->Label7->text(), "");
}

// In review the markers take TrackBar3's current value, 12 and 90 here, and the result timer is
// not started.
TEST_F(CompileWindowTest, MarkersInReviewTakeTheShownFrame)
{
    auto form = MakeForm("45\r\n300\r\n60\r\nNo Rotation\r\nfalse\r\n");
    host.reviewing = true;
    SetGotoFrameSlider(state, host, 99, 0);
    form->ShowState();
    form->TrackBar3->setValue(12);
    form->Button3->click();
    EXPECT_EQ(form->Label7->text(), "Start Frame Registered");
    form->TrackBar3->setValue(90);
    form->Button4->click();
    EXPECT_EQ(form->Label7->text(), "Stop Frame Registered");
    EXPECT_FALSE(form->ResultTimer->isActive());
    EXPECT_EQ(state.values.StartMarker, 12);
    EXPECT_EQ(state.values.StopMarker, 90);
    EXPECT_TRUE(state.values.StartMarkerSet);
    EXPECT_TRUE(state.values.StopMarkerSet);
}

TEST_F(CompileWindowTest, TheCentreMarkerTimerRunsWithVideo)
{
    // With video running, Timer1 runs and each tick sends the centre marker at TrackBar2's
    // position; once video stops, moving the slider stops the timer.
    auto form = MakeForm("45\r\n300\r\n60\r\nNo Rotation\r\nfalse\r\n");
    host.videoRunning = true;
    ResetCompileSettingsSliders(state, host, 640);
    form->ShowState();
    EXPECT_EQ(form->TrackBar2->value(), 300);
    EXPECT_TRUE(form->Timer1->isActive());
    form->Timer1Timer();
    EXPECT_EQ(host.calls, (Calls{"marker 300"}));
    host.videoRunning = false;
    form->TrackBar2->setValue(301);
    EXPECT_FALSE(form->Timer1->isActive());
}

TEST_F(CompileWindowTest, ClosingByOkOrEscapeSavesTheControls)
{
    // Both OK and Escape hide the form and save the controls, so the file's first line follows the
    // last angle set.
    auto form = MakeForm("45\r\n300\r\n60\r\nNo Rotation\r\nfalse\r\n");
    form->show();
    form->TrackBar1->setValue(50);
    form->Button1->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ReadFileBytes(File()), "50\r\n300\r\n60\r\nNo Rotation\r\nfalse\r\n");
    form->show();
    form->TrackBar1->setValue(51);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ReadFileBytes(File()), "51\r\n300\r\n60\r\nNo Rotation\r\nfalse\r\n");
}

// ---------------------------------------------------------------------------------------------
// Set Area Of Interest

class AoiWindowTest : public ::testing::Test {
protected:
    // The form is built in the initializer list from `state`, `host` and `messages`, which are
    // declared before it and so already exist.
    AoiWindowTest() : form(state.AoiWindow, host, messages) {}

    ScannerState state;
    FakeReviewHost host;
    RecordingMessageSink messages;
    TclsClippingAreaSetForm form;
};

TEST_F(AoiWindowTest, IsTheFixedWindowWithTheDesignRanges)
{
    EXPECT_EQ(form.windowTitle(), "Set Area Of Interest");
    // The design width, or wider to show the title whole.
    EXPECT_GE(form.width(), 182);
    EXPECT_EQ(form.height(), 286);
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.TrackBar2->minimum(), 400);
    EXPECT_EQ(form.TrackBar2->maximum(), 800);
    EXPECT_EQ(form.TrackBar4->value(), 300);
    EXPECT_EQ(form.Label1->text(), "Left");
    EXPECT_FALSE(form.CheckBox1->isChecked());
}

// The ranges are derived from the compile settings for a CW rotation; ShowState copies them onto
// the sliders.
TEST_F(AoiWindowTest, ShowsTheRangesOfTheFrameAndMovesTheRectangle)
{
    CompileSettingsState& compile = state.CompileWindow;
    CreateCompileSettings(compile);
    SetAoiRanges(state.video, VideoRotation::CW, state.CompileWindow, state.AoiWindow, host, host);
    form.ShowState();
    EXPECT_EQ(form.TrackBar1->maximum(), 240);
    EXPECT_EQ(form.TrackBar2->minimum(), 240);
    EXPECT_EQ(form.TrackBar2->value(), 360);
    EXPECT_EQ(form.TrackBar4->maximum(), 640);
    EXPECT_EQ(form.Label2->text(), "Right 360");
    host.calls.clear();
    // Moving a slider writes the area at once, and each change, slider or checkbox, reloads once.
    form.TrackBar3->setValue(100);
    EXPECT_EQ(state.AoiWindow.area.Top, 100);
    EXPECT_EQ(form.Label3->text(), "Top 100");
    form.CheckBox1->click();
    EXPECT_TRUE(state.AoiWindow.area.Apply);
    EXPECT_EQ(host.calls, (Calls{"reload", "reload"}));
    form.show();
    form.Button1->click();
    EXPECT_FALSE(form.isVisible());
}

} // namespace
