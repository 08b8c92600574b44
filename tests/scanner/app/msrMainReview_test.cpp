// The scanner's main window with its review windows, on the offscreen platform, over two fake
// camera components: the menus that open the Scan Compile Settings and Set Area Of Interest
// windows, the ranges a video start and the rotation set, the area of interest on the live
// picture, the centre marker, and the review's panel layout.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

#include "common/qt/StretchedImage.h"

#include "scanner/acquisition/windows/clsClippingAreaSetFormPM.h"
#include "scanner/acquisition/windows/clsCompilerSettingsFormPM.h"
#include "scanner/app/msrMainReview.h"
#include "tests/scanner/acquisition/video/VideoFakes.h"
#include "tests/scanner/app/ScannerHarness.h"
#include "tests/support/NamedChild.h"

using namespace scanner;

namespace {

// A grey frame: the overlay's tint and the marker's white stand out on it.
FrameBitmap Grey(int width, int height)
{
    FrameBitmap frame = MakeFrame(width, height);
    // Pixels are three bytes each, so column x starts at byte 3 * x of its row; every channel gets
    // 100, the value the tests read back as "untouched".
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            SetPixel(frame.Row(y) + 3 * x, 100, 100, 100);
    return frame;
}

QRgb ShownPixel(TmsrMainForm& form, int x, int y)
{
    // Reads the picture that Image1 holds rather than the widget's screen, so x and y are frame
    // columns and rows whatever the stretch.
    return Child<common::StretchedImage>(form, "Image1")->Picture().pixel(x, y);
}

class MainReview : public ::testing::Test {
protected:
    void SetUp() override
    {
        camera1.width = 80;
        camera1.height = 60;
        camera2.width = 80;
        camera2.height = 60;
        // The second camera gets device 1, so it is not on the same device as the first.
        camera2.device = 1;
        h.Create();
        h.form->SetVideoComponents(&camera1, &camera2);
        h.form->resize(1200, 900);
        h.form->show();
        // Lets the show and its layout run before any test looks at sizes; the clear then leaves
        // only the messages a test itself causes.
        QCoreApplication::processEvents();
        h.messages.entries.clear();
    }

    TmsrMainForm& Form() { return *h.form; }
    ScannerState& State() { return h.form->State(); }
    TclsCompilerSettingsForm& CompileWindow()
    {
        return *h.windows->Windows().review.compileSettings;
    }
    TclsClippingAreaSetForm& AoiWindow() { return *h.windows->Windows().review.areaOfInterest; }

    void VideoOn()
    {
        Child<QAction>(Form(), "VideoOn1")->trigger();
        ASSERT_TRUE(State().video.LiveVideoOn);
    }

    // Opens the area of interest window through `open`; returns whether it came up modally (it
    // is closed again at once).
    bool OpensModally(const std::function<void()>& open)
    {
        bool modal = false;
        // A zero timer fires on the next event loop pass: if open() runs a modal loop, it fires
        // inside it while the window is up, and Button1 closes it so open() can return.
        QTimer::singleShot(0, &AoiWindow(), [this, &modal] {
            // Both flags are needed: a window shown without a modal loop is visible but counts as
            // not modal.
            modal = AoiWindow().isVisible() && AoiWindow().isModal();
            AoiWindow().Button1->click();
        });
        open();
        // A window that did not open leaves the timer pending: it runs here and finds it closed.
        QCoreApplication::processEvents();
        return modal;
    }

    FakeComponent camera1{"USB Camera"};
    FakeComponent camera2{"Second Camera"};
    // Members are destroyed in reverse order, so the harness and its form go before the two
    // cameras they were handed pointers to.
    ScannerHarness h;
};

TEST_F(MainReview, TheCompileWindowLoadedTheInstalledSettings)
{
    EXPECT_EQ(State().CompileWindow.values.Orientation, "No Rotation");
    // 320 is the stored value; the video start below pulls it into this camera's range.
    EXPECT_EQ(State().CompileWindow.values.CenterMark, 320);
    EXPECT_EQ(CompileWindow().ComboBox1->currentText().toStdString(), "No Rotation");
    // The window works under the same data root that the harness created.
    EXPECT_EQ(CompileWindow().DataRoot, h.DataRoot());
}

TEST_F(MainReview, ScanSettingsCompilerShowsTheCompileWindowOrRunsTheRecompile)
{
    EXPECT_EQ(Child<QAction>(Form(), "Compiler1")->text().toStdString(), "Compiler");
    Child<QAction>(Form(), "Compiler1")->trigger();
    EXPECT_TRUE(CompileWindow().isVisible());
    CompileWindow().close();
    // Once session steps carry a setForRecompile, the same menu item calls it and does not show
    // the window.
    int recompiles = 0;
    ReviewSessionSteps steps;
    steps.setForRecompile = [&] { ++recompiles; };
    Form().Review().SetSessionSteps(steps);
    Child<QAction>(Form(), "Compiler1")->trigger();
    EXPECT_EQ(recompiles, 1);
    EXPECT_FALSE(CompileWindow().isVisible());
}

TEST_F(MainReview, SetAoiOpensModallyWithVideoOrReviewOnly)
{
    // Without live video the menu does not bring the window up modally.
    EXPECT_FALSE(OpensModally([this] { Child<QAction>(Form(), "SetAOI1")->trigger(); }));
    VideoOn();
    EXPECT_TRUE(OpensModally([this] { Child<QAction>(Form(), "SetAOI1")->trigger(); }));
    Child<QAction>(Form(), "VideoOff1")->trigger();
    // The compile window's button works in review only.
    EXPECT_FALSE(OpensModally([this] { CompileWindow().Button5->click(); }));
    // Review is switched on in the state directly, with no session loaded.
    State().session.Reviewing = true;
    EXPECT_TRUE(OpensModally([this] { CompileWindow().Button5->click(); }));
    // None of these paths put up a message box.
    EXPECT_TRUE(h.messages.entries.empty());
}

TEST_F(MainReview, AVideoStartSetsTheRangesAndPutsTheStoredCentreBack)
{
    VideoOn();
    const AoiWindowState& aoi = State().AoiWindow;
    // For an 80 x 60 frame the default area is the middle half each way: columns 20 to 60 and rows
    // 15 to 45. The left slider reaches half the width, 40, which is where the right one
    // (TrackBar2) begins.
    EXPECT_EQ(aoi.LeftSlider.Max, 40);
    EXPECT_EQ(aoi.area.Left, 20);
    EXPECT_EQ(aoi.area.Right, 60);
    EXPECT_EQ(aoi.area.Top, 15);
    EXPECT_EQ(aoi.area.Bottom, 45);
    EXPECT_EQ(AoiWindow().TrackBar2->minimum(), 40);
    EXPECT_EQ(AoiWindow().TrackBar2->value(), 60);
    // The stored 320 is beyond this camera's 80 columns.
    EXPECT_EQ(CompileWindow().TrackBar2->maximum(), 80);
    EXPECT_EQ(CompileWindow().TrackBar2->value(), 80);
    EXPECT_EQ(State().CompileWindow.values.CenterMark, 80);
}

TEST_F(MainReview, TheVideoMenusRotationTurnsTheRangesAndTheCompileOrientation)
{
    VideoOn();
    Child<QAction>(Form(), "CW1")->trigger();
    // Turned clockwise, the frame is 60 wide and 80 tall: the left slider now reaches 60 / 2 = 30,
    // the bottom one 80, and the marker's range 60.
    EXPECT_EQ(State().AoiWindow.LeftSlider.Max, 30);
    EXPECT_EQ(State().AoiWindow.BottomSlider.Max, 80);
    EXPECT_EQ(CompileWindow().TrackBar2->maximum(), 60);
    EXPECT_EQ(State().CompileWindow.values.Orientation, "CW");
    EXPECT_EQ(CompileWindow().ComboBox1->currentText().toStdString(), "CW");
    // The panel takes the turned frame's aspect, 3:4.
    const int boxHeight = Child<QScrollArea>(Form(), "ScrollBox1")->height();
    // (h * 3 + 2) / 4 rounds three quarters of the height to the nearest pixel, halves up: a
    // height of 850 gives 2552 / 4 = 638 for 637.5.
    EXPECT_EQ(Child<QWidget>(Form(), "Panel1")->width(), (boxHeight * 3 + 2) / 4);
    Child<QAction>(Form(), "NoRotation1")->trigger();
    EXPECT_EQ(State().CompileWindow.values.Orientation, "No Rotation");
    EXPECT_EQ(State().AoiWindow.LeftSlider.Max, 40);
}

TEST_F(MainReview, TheLivePictureShowsTheAreaOfInterestWhileApplied)
{
    VideoOn();
    camera1.events->FrameCaptureCompleted(Grey(80, 60), true, 1);
    // Frame 1 came before the area was applied, so the corner keeps its grey.
    EXPECT_EQ(qBlue(ShownPixel(Form(), 2, 2)), 100) << "not applied yet";
    AoiWindow().CheckBox1->click();
    ASSERT_TRUE(State().AoiWindow.area.Apply);
    camera1.events->FrameCaptureCompleted(Grey(80, 60), true, 2);
    // Pixel (2, 2) lies left of column 20 and above row 15, outside the area, while (40, 30) lies
    // inside it.
    EXPECT_EQ(qBlue(ShownPixel(Form(), 2, 2)), 255) << "outside: tinted";
    EXPECT_EQ(qBlue(ShownPixel(Form(), 40, 30)), 100) << "inside: as it came";
    // A second click takes Apply off again, and the next frame is shown as it came.
    AoiWindow().CheckBox1->click();
    camera1.events->FrameCaptureCompleted(Grey(80, 60), true, 3);
    EXPECT_EQ(qBlue(ShownPixel(Form(), 2, 2)), 100);
}

TEST_F(MainReview, TheCentreMarkerTimerDrawsOnTheLivePicture)
{
    VideoOn();
    camera1.events->FrameCaptureCompleted(Grey(80, 60), true, 1);
    // Moving the slider updates the label and starts Timer1; the tick is then called directly, so
    // the drawing does not wait on the clock.
    CompileWindow().TrackBar2->setValue(25);
    EXPECT_EQ(CompileWindow().Label2->text().toStdString(), "Position 25");
    EXPECT_TRUE(CompileWindow().Timer1->isActive());
    CompileWindow().Timer1Timer();
    EXPECT_EQ(ShownPixel(Form(), 25, 10), qRgb(255, 255, 255));
    // The marker is one column wide: column 25 is white and its neighbour keeps the grey.
    EXPECT_EQ(qBlue(ShownPixel(Form(), 24, 10)), 100);
    // Without video the timer draws nothing and the next move stops it.
    Child<QAction>(Form(), "VideoOff1")->trigger();
    CompileWindow().Timer1Timer();
    CompileWindow().TrackBar2->setValue(26);
    // After video off, the tick draws nothing and the slider move that follows leaves the timer
    // stopped.
    EXPECT_FALSE(CompileWindow().Timer1->isActive());
}

TEST_F(MainReview, InReviewTheSettingsReprocessTheShownFrame)
{
    int reloads = 0;
    ReviewSessionSteps steps;
    steps.reloadAndProcessFrame = [&] { ++reloads; };
    Form().Review().SetSessionSteps(steps);
    AoiWindow().TrackBar1->setValue(10);
    CompileWindow().TrackBar4->setValue(50);
    // While nothing is reviewed, slider moves in both windows leave the shown frame alone.
    EXPECT_EQ(reloads, 0) << "nothing is reviewed";
    State().session.Reviewing = true;
    AoiWindow().TrackBar1->setValue(11);
    CompileWindow().TrackBar4->setValue(51);
    // In review, each of the two moves reloads and processes the frame once.
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(CompileWindow().Label4->text().toStdString(), "Level 51");
}

TEST_F(MainReview, TheReviewPanelTakesTheOrientationsAspectOnResize)
{
    State().view.GraphicsMode = false;
    State().session.Reviewing = true;
    State().video.FrameWidth = 640;
    State().video.FrameHeight = 480;
    CompileWindow().ComboBox1->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which Qt emits only for user choices, so the
    // signal is emitted here by hand.
    emit CompileWindow().ComboBox1->activated(1);
    // Index 1 turns the picture, so the 640 x 480 frame is reported as 480 x 640.
    EXPECT_EQ(Form().PanelText(0).toStdString(), " Frame Size 480x640");
    EXPECT_EQ(State().AoiWindow.LeftSlider.Max, 240);
    // In review the marker's maximum is 479 for 480 columns, where live video gave 80 for 80
    // columns.
    EXPECT_EQ(CompileWindow().TrackBar2->maximum(), 479);
    Form().resize(1000, 800);
    QCoreApplication::processEvents();
    const QWidget* client = Form().centralWidget();
    // The scroll box fills the client area less 48 pixels of height and 12 of width.
    EXPECT_EQ(Child<QScrollArea>(Form(), "ScrollBox1")->height(), client->height() - 48);
    EXPECT_EQ(Child<QScrollArea>(Form(), "ScrollBox1")->width(), client->width() - 12);
    EXPECT_EQ(Child<QWidget>(Form(), "Panel1")->width(),
              (Child<QScrollArea>(Form(), "ScrollBox1")->height() * 3 + 2) / 4);
    EXPECT_TRUE(Child<common::StretchedImage>(Form(), "Image1")->isVisible());
}

TEST_F(MainReview, NoRotationInGraphicsModeLeavesTheViewsLayout)
{
    // Graphics mode is on after SetUp; the frame size set below would give a panel aspect if the
    // layout were redone.
    ASSERT_TRUE(State().view.GraphicsMode);
    State().video.FrameWidth = 1280;
    State().video.FrameHeight = 720;
    const QRect panel = Child<QWidget>(Form(), "Panel1")->geometry();
    Child<QAction>(Form(), "NoRotation1")->trigger();
    // In graphics mode the panel's geometry stays exactly as it was, although the orientation is
    // still stored.
    EXPECT_EQ(Child<QWidget>(Form(), "Panel1")->geometry(), panel);
    EXPECT_EQ(State().CompileWindow.values.Orientation, "No Rotation");
}

// A paused player's picture stays: the 10 ms ticks mark it once, not a hundred times a second.
TEST_F(MainReview, TheCentreMarkerIsDrawnOncePerPicture)
{
    VideoOn();
    camera1.events->FrameCaptureCompleted(Grey(80, 60), true, 1);
    CompileWindow().TrackBar2->setValue(25);
    CompileWindow().Timer1Timer();
    ASSERT_EQ(ShownPixel(Form(), 25, 10), qRgb(255, 255, 255));
    auto* image = Child<common::StretchedImage>(Form(), "Image1");
    // An emptied picture shows whether a later tick draws again: a drawn marker would not leave it
    // null.
    image->SetPicture(QImage()); // stands for "converted again" below
    CompileWindow().Timer1Timer();
    // Frame 1 was marked already, so this tick leaves the picture alone.
    EXPECT_TRUE(image->Picture().isNull());
    camera1.events->FrameCaptureCompleted(Grey(80, 60), true, 2);
    CompileWindow().Timer1Timer();
    // A new frame is a new picture and gets its mark on the next tick.
    EXPECT_EQ(ShownPixel(Form(), 25, 10), qRgb(255, 255, 255));
    CompileWindow().TrackBar2->setValue(30);
    CompileWindow().Timer1Timer();
    // Moving the marker also marks the current picture again, at the new column.
    EXPECT_EQ(ShownPixel(Form(), 30, 10), qRgb(255, 255, 255));
}

} // namespace
