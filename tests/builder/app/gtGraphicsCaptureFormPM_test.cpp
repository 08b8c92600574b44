/*
 * Drives the graphics capture window inside a full builder harness. The fixture starts the
 * harness, builds the window on the main window's core state and services, and registers it as a
 * companion window. Dialog and message answers are queued on the harness beforehand; recorded
 * messages, dialog setups and status text are checked afterwards. Tests cover spin clamping, image
 * and normal-map saving, the AVI name, and clearing, previewing, compiling and playing the frames
 * folder. They also cover batch capture on repaint, pixel equality with the shown frame, a
 * read-only target, and text fitting at two font scales.
 */
#include "builder/app/gtGraphicsCaptureFormPM.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "platform/video/MjpegAvi.h"
#include "tests/builder/app/BuilderHarness.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TextFits.h"

using namespace builder;

using namespace common;

namespace {

namespace fs = std::filesystem;

class CaptureWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The harness must be started first, as the window is built on its main window's core
        // state.
        h.Start();
        form =
            std::make_unique<TgtGraphicsCaptureForm>(h.form->Core().State(), *h.form, h.services);
        // The view's paints reach the window as they do in the program.
        BuilderWindows windows = h.Windows();
        windows.graphicsCapture = form.get();
        h.form->SetCompanionWindows(windows);
    }
    // Batch frames sit in a frames folder under the data root, named by number and extension.
    fs::path Frames() const { return fs::path(h.services.dataRoot) / "frames"; }
    // Writes count solid pictures named 0, 1, ... with the extension, each with red 20 x n so the
    // frames differ; an ASSERT failure here ends only this helper, not the test.
    void WriteFrames(int count, const char* extension, int width = 40, int height = 30)
    {
        for (int n = 0; n < count; ++n) {
            QImage picture(width, height, QImage::Format_RGB888);
            picture.fill(QColor(20 * n, 100, 200));
            ASSERT_TRUE(picture.save(
                QString::fromStdString((Frames() / (std::to_string(n) + extension)).string())));
        }
    }
    // Text of the most recent message, or an empty string when none was recorded.
    std::string LastMessage() const
    {
        return h.messages.entries.empty() ? "" : h.messages.entries.back().text;
    }

    BuilderHarness h;
    std::unique_ptr<TgtGraphicsCaptureForm> form;
};

// The rows show compression kept within 25..100 and frame rate within 1..60: 150 becomes 100, 20
// becomes 25, 61 becomes 60 and 0 becomes 1.
struct SpinCase {
    bool rate; // SpinEdit1 (frame rate) or SpinEdit2 (compression)
    int typed;
    int kept;
};

class CaptureWindowSpin : public CaptureWindow, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(CaptureWindowSpin, KeepsValuesInRange)
{
    QSpinBox* spin = GetParam().rate ? form->SpinEdit1 : form->SpinEdit2;
    spin->setValue(GetParam().typed);
    EXPECT_EQ(spin->value(), GetParam().kept);
    // Only the compression spin is mirrored into CaptureQuality.
    if (!GetParam().rate) {
        EXPECT_EQ(h.form->Core().State().CaptureQuality, GetParam().kept);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CaptureWindowSpin,
                         ::testing::Values(SpinCase{false, 20, 25}, SpinCase{false, 150, 100},
                                           SpinCase{false, 60, 60}, SpinCase{true, 61, 60},
                                           SpinCase{true, 0, 1}, SpinCase{true, 12, 12}));

// A new window starts with no capture requested, no batch running, bitmap output, a rate of 5 and
// compression 100.
TEST_F(CaptureWindow, CreationSetsTheRequestFields)
{
    EXPECT_FALSE(h.form->Core().State().CaptureRequested);
    EXPECT_FALSE(h.form->Core().State().BatchCaptureOn);
    EXPECT_TRUE(h.form->Core().State().CaptureAsBitmap);
    EXPECT_EQ(form->SpinEdit1->value(), 5);
    EXPECT_EQ(form->SpinEdit2->value(), 100);
}

// jpeg selects RadioButton2; chosen is the dialog's answer and snapshot is the name the capture is
// requested under.
struct NameCase {
    bool jpeg;
    const char* chosen;
    const char* snapshot;
};

class CaptureWindowSingle : public CaptureWindow, public ::testing::WithParamInterface<NameCase> {};

TEST_P(CaptureWindowSingle, RequestsOneCaptureAddingTheExtensionOnlyWhenMissing)
{
    form->RadioButton2->setChecked(GetParam().jpeg);
    // The queued answer is what the save dialog returns; with none queued, the dialog counts as
    // cancelled.
    h.dialogs.answers.push_back(QString(GetParam().chosen));
    form->CaptureImageClick();
    EXPECT_EQ(h.form->Core().State().SnapshotFileName, GetParam().snapshot);
    EXPECT_TRUE(h.form->Core().State().CaptureRequested);
    EXPECT_FALSE(h.form->Core().State().BatchCaptureOn);
    EXPECT_EQ(h.form->Core().State().CaptureAsBitmap, !GetParam().jpeg);
    EXPECT_EQ(form->StatusText().toStdString(), " Completed");
    ASSERT_EQ(h.dialogs.setups.size(), 1u);
    EXPECT_EQ(h.dialogs.setups[0].title.toStdString(), "Save Graphics Image");
    EXPECT_EQ(h.dialogs.setups[0].filter.toStdString(),
              GetParam().jpeg ? "JPEG (*.jpg)" : "Bitmap (*.bmp)");
}

// The extension test ignores case for the chosen format, so pic.BMP is kept, but a .bmp name under
// JPEG still gets .jpg appended.
INSTANTIATE_TEST_SUITE_P(Table, CaptureWindowSingle,
                         ::testing::Values(NameCase{false, "/x/pic", "/x/pic.bmp"},
                                           NameCase{false, "/x/pic.bmp", "/x/pic.bmp"},
                                           NameCase{false, "/x/pic.BMP", "/x/pic.BMP"},
                                           NameCase{true, "/x/pic.jpg", "/x/pic.jpg"},
                                           NameCase{true, "/x/pic.bmp", "/x/pic.bmp.jpg"}));

// No answer is queued, so the dialog is cancelled.
TEST_F(CaptureWindow, CancelledDialogRequestsNothing)
{
    form->CaptureImageClick();
    EXPECT_FALSE(h.form->Core().State().CaptureRequested);
}

// Only a lowercase .avi suffix registers the name; .AVI leaves AviFileRegistered false.
TEST_F(CaptureWindow, AviNameMustEndInLowerCaseAvi)
{
    h.dialogs.answers.push_back(QString("/x/clip.AVI"));
    form->SetFileNameClick();
    EXPECT_FALSE(form->AviFileRegistered);
    h.dialogs.answers.push_back(QString("/x/clip.avi"));
    form->SetFileNameClick();
    EXPECT_TRUE(form->AviFileRegistered);
    EXPECT_EQ(form->RecordingFileName.toStdString(), "/x/clip.avi");
    EXPECT_EQ(form->StatusText().toStdString(), " Graphics AVI File Name Registered");
}

// Writes 0..4.bmp, 0..1.jpg and 6.bmp after a gap at 5. Clearing stops at the first missing number
// of each extension, so 6.bmp survives.
TEST_F(CaptureWindow, ClearDeletesUpToTheFirstGap)
{
    WriteFrames(5, ".bmp");
    WriteFrames(2, ".jpg");
    fs::copy_file(Frames() / "0.bmp", Frames() / "6.bmp");
    // Yes answers the confirmation question.
    h.messages.answers.push_back(MessageAnswer::Yes);
    form->ClearClick();
    for (int n = 0; n < 5; ++n)
        EXPECT_FALSE(fs::exists(Frames() / (std::to_string(n) + ".bmp"))) << n;
    EXPECT_FALSE(fs::exists(Frames() / "0.jpg"));
    EXPECT_TRUE(fs::exists(Frames() / "6.bmp"));
    EXPECT_EQ(form->StatusText().toStdString(), "Frames Cleared");
}

// With no answer queued the confirmation is not a Yes, so nothing is deleted and the question is
// the last message.
TEST_F(CaptureWindow, ClearAnsweredNoKeepsTheFrames)
{
    WriteFrames(2, ".bmp");
    form->ClearClick();
    EXPECT_TRUE(fs::exists(Frames() / "1.bmp"));
    EXPECT_EQ(LastMessage(),
              "This Operation will Clear any Previously Batch Captured Frames in the Frames "
              "Folder. Proceed?");
}

TEST_F(CaptureWindow, ClearThatCannotRemoveAFrameSaysWhy)
{
    WriteFrames(1, ".bmp");
    // A folder under a frame's name that is not empty cannot be removed, not even by root.
    fs::create_directory(Frames() / "0.jpg");
    WriteFileBytes(Frames() / "0.jpg" / "keep", "x");
    h.messages.answers.push_back(MessageAnswer::Yes);
    form->ClearClick();
    EXPECT_EQ(LastMessage(), "Clearing of Batch Frame Capture Folder Failed");
    // Status panel 2 of the main window carries the reason the removal failed.
    const std::string panel = h.form->PanelText(2).toStdString();
    EXPECT_NE(panel.find("Cannot remove " + (Frames() / "0.jpg").string()), std::string::npos)
        << panel;
}

// command picks the button pressed; every row must end in its warning and start neither the player
// nor a clip file.
struct RefusalCase {
    const char* name;
    int bmpFrames;
    bool jpegChecked;
    int command; // 0 Preview, 1 Compile (name registered), 2 Play, 3 Compile (no name)
    const char* warning;
};

class CaptureWindowRefusal : public CaptureWindow,
                             public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CaptureWindowRefusal, WarnsAndStartsNothing)
{
    const RefusalCase c = GetParam();
    WriteFrames(c.bmpFrames, ".bmp");
    form->RadioButton2->setChecked(c.jpegChecked);
    // Only command 1 registers a name first, so that compile gets past the name check to the frame
    // check.
    if (c.command == 1) {
        h.dialogs.answers.push_back(QString::fromStdString((h.temp / "c.avi").string()));
        form->SetFileNameClick();
    }
    if (c.command == 0)
        form->PreviewClick();
    else if (c.command == 2)
        form->PlayClick();
    else
        form->CompileClick();
    EXPECT_EQ(LastMessage(), c.warning);
    EXPECT_FALSE(form->PlayerRunning());
    EXPECT_FALSE(fs::exists(h.temp / "c.avi"));
}

// Two bmp frames with JPEG checked count as no JPG frames, both for preview and for compile, while
// compiling with no name is refused even with frames present.
INSTANTIATE_TEST_SUITE_P(
    Table, CaptureWindowRefusal,
    ::testing::Values(RefusalCase{"PreviewNoFrames", 0, false, 0, "No Captured Frames Found"},
                      RefusalCase{"PreviewJpgButBmp", 2, true, 0, "No Captured JPG Frames Found"},
                      RefusalCase{"CompileJpgButBmp", 2, true, 1, "No Captured JPG Frames Found"},
                      RefusalCase{"CompileNoFrames", 0, false, 1, "No Captured BMP Frames Found"},
                      RefusalCase{"CompileNoName", 2, false, 3,
                                  "Graphics AVI File Name Not Registered"},
                      RefusalCase{"PlayBeforeCompile", 2, false, 2, "No Video Recorded yet."}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) {
        return std::string(param.param.name);
    });

// Three 40 x 30 frames at 12 frames per second give a clip whose header ReadAviInfo reads back as
// 3 frames of 40 x 30 at 12.
TEST_F(CaptureWindow, CompileWritesTheClipAndPlayShowsItToTheEnd)
{
    WriteFrames(3, ".bmp", 40, 30);
    const fs::path clip = h.temp / "one.avi";
    h.dialogs.answers.push_back(QString::fromStdString(clip.string()));
    form->SetFileNameClick();
    form->SpinEdit1->setValue(12);
    form->CompileClick();
    EXPECT_EQ(form->StatusText().toStdString(), " Recording Completed");
    EXPECT_TRUE(form->AviRecorded);
    EXPECT_FALSE(form->AviRecordingRunning);
    const Result<platform::AviInfo> info = platform::ReadAviInfo(clip);
    ASSERT_TRUE(info.status.ok) << info.status.message;
    EXPECT_EQ(info.value.frameCount, 3);
    EXPECT_EQ(info.value.width, 40);
    EXPECT_EQ(info.value.height, 30);
    EXPECT_DOUBLE_EQ(info.value.frameRate, 12);

    form->PlayClick();
    EXPECT_EQ(form->StatusText().toStdString(), "Video Player Started");
    EXPECT_EQ(form->PlayButton->text().toStdString(), "Pause");
    EXPECT_EQ(form->PlayerFrameCount(), 3);
    // The main window's forced repaint timer is stopped while the player runs and is active again
    // once the stream ends.
    EXPECT_FALSE(Child<QTimer>(*h.form, "gtForceRepaint")->isActive());
    // Ticks number frames from 0. One tick shows frame 0, and ticks while paused change nothing.
    // Two more after resuming reach frame 2, and the next tick ends the stream.
    form->PlayerTick();
    EXPECT_EQ(form->StatusText().toStdString(), " Frame: 0");
    form->PlayClick(); // pauses
    EXPECT_EQ(form->StatusText().toStdString(), " Player Paused");
    form->PlayerTick();
    EXPECT_EQ(form->StatusText().toStdString(), " Player Paused");
    form->PlayClick(); // resumes
    form->PlayerTick();
    form->PlayerTick();
    EXPECT_EQ(form->StatusText().toStdString(), " Frame: 2");
    form->PlayerTick();
    EXPECT_EQ(form->StatusText().toStdString(), "End Of Video Stream");
    EXPECT_TRUE(Child<QTimer>(*h.form, "gtForceRepaint")->isActive());
    EXPECT_TRUE(h.messages.entries.empty());
}

// The clip is deleted between compile and play, so play fails, the player stays stopped, and panel
// 2 names the clip path.
TEST_F(CaptureWindow, PlayOfAClipThatIsGoneSaysWhy)
{
    WriteFrames(2, ".bmp");
    const fs::path clip = h.temp / "gone.avi";
    h.dialogs.answers.push_back(QString::fromStdString(clip.string()));
    form->SetFileNameClick();
    form->CompileClick();
    ASSERT_TRUE(form->AviRecorded);
    fs::remove(clip);
    form->PlayClick();
    EXPECT_EQ(LastMessage(), "Playing of Video Failed");
    EXPECT_FALSE(form->PlayerRunning());
    const std::string panel = h.form->PanelText(2).toStdString();
    EXPECT_NE(panel.find(clip.string()), std::string::npos) << panel;
}

TEST_F(CaptureWindow, PlayAfterANewCompilePlaysTheNewClip)
{
    WriteFrames(2, ".bmp");
    h.dialogs.answers.push_back(QString::fromStdString((h.temp / "a.avi").string()));
    form->SetFileNameClick();
    form->CompileClick();
    form->PlayClick();
    EXPECT_EQ(form->PlayerFrameCount(), 2);
    // The four new frames overwrite 0 and 1 and add 2 and 3; the frame count of 4 shows play opens
    // b.avi, not the earlier clip.
    WriteFrames(4, ".bmp");
    h.dialogs.answers.push_back(QString::fromStdString((h.temp / "b.avi").string()));
    form->SetFileNameClick();
    form->CompileClick();
    form->PlayClick();
    EXPECT_EQ(form->PlayerFrameCount(), 4);
    EXPECT_EQ(form->StatusText().toStdString(), "Video Player Started");
}

// With 0..2.jpg plus 5.jpg, preview takes the series up to the gap, 3 frames; three ticks show
// them, and the fourth ends the stream and stops the player.
TEST_F(CaptureWindow, PreviewShowsTheSeriesUpToTheFirstGap)
{
    WriteFrames(3, ".jpg");
    fs::copy_file(Frames() / "0.jpg", Frames() / "5.jpg");
    form->RadioButton2->setChecked(true);
    form->PreviewClick();
    EXPECT_TRUE(form->PlayerRunning());
    EXPECT_EQ(form->PlayerFrameCount(), 3);
    EXPECT_EQ(form->StatusText().toStdString(), " Preview Started");
    EXPECT_FALSE(Child<QTimer>(*h.form, "gtForceRepaint")->isActive());
    for (int tick = 0; tick < 4; ++tick)
        form->PlayerTick();
    EXPECT_EQ(form->StatusText().toStdString(), "End Of Video Stream");
    EXPECT_FALSE(form->PlayerRunning());
}

// The clip's folder does not exist, so recording fails, nothing counts as recorded, and the
// message names the file.
TEST_F(CaptureWindow, FailedRecordingSaysSoAndRecordsNothing)
{
    WriteFrames(2, ".bmp");
    h.dialogs.answers.push_back(QString::fromStdString((h.temp / "missing" / "c.avi").string()));
    form->SetFileNameClick();
    form->CompileClick();
    EXPECT_EQ(form->StatusText().toStdString(), " Recording Failed");
    EXPECT_FALSE(form->AviRecorded);
    EXPECT_FALSE(form->AviRecordingRunning);
    EXPECT_NE(LastMessage().find("c.avi"), std::string::npos);
}

// The window writes through the main window's view: the model's normal map, one pixel a grid
// cell, only into a file named ".bmp", and a file it cannot write is a failure.
TEST_F(CaptureWindow, NormalMapIsWrittenFromTheModelShown)
{
    // Before a scan is shown there is no model to take the map from.
    form->CaptureNormalMapClick();
    EXPECT_EQ(LastMessage(), " Model Not Available To Extract Normal Map From");

    ASSERT_TRUE(h.Show());
    ASSERT_TRUE(h.OpenSampleScan());
    // An uppercase .BMP name is not written, though the dialog was shown.
    const fs::path upper = h.temp / "n.BMP";
    h.dialogs.answers.push_back(QString::fromStdString(upper.string()));
    form->CaptureNormalMapClick();
    EXPECT_FALSE(fs::exists(upper));
    EXPECT_EQ(h.dialogs.setups.back().title.toStdString(), "Save Normal Map");

    const fs::path map = h.temp / "n.bmp";
    h.dialogs.answers.push_back(QString::fromStdString(map.string()));
    form->CaptureNormalMapClick();
    EXPECT_EQ(form->StatusText().toStdString(), " Normal Map Saved");
    const QImage written(QString::fromStdString(map.string()));
    const ScanHeader& header = h.form->Core().State().store.header;
    // One pixel per grid cell: width is the scan's FrameCount and height its RowCount.
    EXPECT_EQ(written.width(), header.FrameCount);
    EXPECT_EQ(written.height(), header.RowCount);

    h.messages.entries.clear();
    h.dialogs.answers.push_back(QString::fromStdString((h.temp / "missing" / "n.bmp").string()));
    form->CaptureNormalMapClick();
    EXPECT_EQ(LastMessage(), " Saving Normal Map Failed");
    EXPECT_NE(h.form->PanelText(2).toStdString().find("missing"), std::string::npos);
}

// All five levels report ok, yet only three changes are recorded, Normal, High and RealTime in
// that order, so not every level sets a new priority.
TEST_F(CaptureWindow, PriorityLevelsMapToTheDesktop)
{
    for (int level : {0, 1, 2, 3, 4})
        EXPECT_TRUE(form->SetPriority(level).ok);
    EXPECT_EQ(h.desktop.priorities,
              (std::vector<ProcessPriority>{ProcessPriority::Normal, ProcessPriority::High,
                                            ProcessPriority::RealTime}));
    EXPECT_TRUE(TgtGraphicsCaptureForm::HasDirectShow());
}

TEST_F(CaptureWindow, SeriesWritesAFrameOnEveryRepaintAndSkipsFailedOnes)
{
    ASSERT_TRUE(h.Show());
    // The auto-rotate timer is stopped so the only paints are the explicit grabs; the forced
    // repaint timer started by the capture is stopped too.
    Child<QTimer>(*h.form, "gtAutoRotateSparker")->stop();
    form->StartCaptureClick();
    Child<QTimer>(*h.form, "gtForceRepaint")->stop();
    EXPECT_EQ(form->StartCaptureButton->text().toStdString(), "Stop");
    for (int paint = 0; paint < 3; ++paint)
        Child<QOpenGLWidget>(*h.form, "Panel1")->grabFramebuffer();
    // Three grabs write frames 0, 1 and 2, and the status shows the last number written.
    EXPECT_EQ(form->StatusText().toStdString(), "Graphics Frame Captured: 2");
    // A frame the view cannot write (its name is taken by a folder) keeps its number.
    fs::create_directory(Frames() / "3.bmp");
    Child<QOpenGLWidget>(*h.form, "Panel1")->grabFramebuffer();
    Child<QOpenGLWidget>(*h.form, "Panel1")->grabFramebuffer();
    // Two grabs both aim at 3.bmp and fail, and the counter still reads 3.
    EXPECT_EQ(h.form->Core().State().CaptureFrameCounter, 3);
    form->StartCaptureClick();
    EXPECT_EQ(form->StartCaptureButton->text().toStdString(), "Start Capture");
    EXPECT_FALSE(h.form->Core().State().BatchCaptureOn);
    EXPECT_FALSE(h.form->Core().State().CaptureRequested);
    // Stopping clears both request flags and leaves the three frames as regular files the size of
    // the view's last capture.
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(fs::is_regular_file(Frames() / (std::to_string(n) + ".bmp"))) << n;
    const QImage first(QString::fromStdString((Frames() / "0.bmp").string()));
    EXPECT_EQ(first.size(), h.form->View().LastCapture.size());
}

TEST_F(CaptureWindow, SingleCaptureSavesExactlyTheViewsPixels)
{
    // Wider than the view's shape: the view stands off the window's origin, with margins
    // beside it and the status bar below it, and the capture is written by an ordinary paint.
    ASSERT_TRUE(h.Show(640, 360));
    ASSERT_TRUE(h.OpenSampleScan());
    Child<QTimer>(*h.form, "gtAutoRotateSparker")->stop();
    h.form->View().AutoRotateAngle = 0;
    QWidget* view = Child<QOpenGLWidget>(*h.form, "Panel1");
    // These preconditions ensure that an offset or size error in the capture would show up as
    // differing pixels.
    ASSERT_NE(view->mapTo(h.form.get(), QPoint(0, 0)), QPoint(0, 0));
    ASSERT_LT(view->width(), h.form->width());

    const fs::path target = h.temp.Path() / "shot.bmp";
    h.dialogs.answers.push_back(QString::fromStdString(target.string()));
    form->CaptureImageClick();
    view->update();
    // The capture has been written once the paint clears CaptureRequested.
    ASSERT_TRUE(BuilderHarness::WaitFor([&] { return !h.form->Core().State().CaptureRequested; }));

    const QImage saved(QString::fromStdString(target.string()), "BMP");
    const QImage shown = h.Frame();
    ASSERT_FALSE(saved.isNull());
    ASSERT_EQ(saved.size(), shown.size());
    // The saved image is in device pixels, the view's size times its pixel ratio.
    EXPECT_EQ(saved.size(), view->size() * view->devicePixelRatio());
    EXPECT_EQ(DifferingPixels(saved, shown, 2), 0)
        << h.Keep(saved, "saved") << " " << h.Keep(shown, "shown");
}
// A capture onto a disc that has turned read-only: the status bar says it failed and why, and the
// picture there before stays as it was.
TEST_F(CaptureWindow, ASingleCaptureThatCannotBeWrittenSaysWhyAndKeepsTheOldPicture)
{
    ASSERT_TRUE(h.Show());
    ASSERT_TRUE(h.OpenSampleScan());
    const fs::path at = h.temp.Path() / "disc";
    SmallFileSystem disc(at, 64 * 1024);
    // Mounting needs privileges, so the test is skipped where that fails.
    if (!disc.Mounted())
        GTEST_SKIP() << "no privilege to mount a small file system";
    const fs::path target = at / "shot.bmp";
    // Known bytes in the target show afterwards that the failed write left the file untouched.
    WriteFileBytes(target, "the old picture");
    ASSERT_TRUE(disc.MakeReadOnly());

    h.dialogs.answers.push_back(QString::fromStdString(target.string()));
    form->CaptureImageClick();
    Child<QOpenGLWidget>(*h.form, "Panel1")->update();
    ASSERT_TRUE(BuilderHarness::WaitFor([&] { return !h.form->Core().State().CaptureRequested; }));
    const std::string failed = " Saving Graphics Image Failed: Cannot write " + target.string() +
                               ": Read-only file system.";
    EXPECT_TRUE(BuilderHarness::WaitFor([&] {
        return h.form->PanelText(2).toStdString() == failed;
    })) << h.form->PanelText(2).toStdString();
    EXPECT_EQ(ReadFileBytes(target), "the old picture");
}

// The window at the default font and at a font a quarter larger (a desktop's 125% text).
class CaptureWindowText : public ::testing::TestWithParam<double> {
protected:
    // Declared before the harness so the scaled font is in place when the harness is built, as
    // members are constructed in declaration order.
    text_fits::ScaledApplicationFont font{GetParam()};
    BuilderHarness h;
};

TEST_P(CaptureWindowText, ShowsEveryTextWhole)
{
    h.Start();
    TgtGraphicsCaptureForm form(h.form->Core().State(), *h.form, h.services);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(text_fits::ClippedTexts(form), std::vector<std::string>{});
    // A running series shows "Stop" in bold.
    form.StartCaptureClick();
    QApplication::processEvents();
    EXPECT_EQ(text_fits::ClippedTexts(form), std::vector<std::string>{});
    form.StartCaptureClick();
    // The designed width at least.
    EXPECT_GE(form.width(), 263);
}

INSTANTIATE_TEST_SUITE_P(Scale, CaptureWindowText, ::testing::Values(1.0, 1.25));

} // namespace
