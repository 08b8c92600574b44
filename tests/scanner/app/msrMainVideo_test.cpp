// The scanner's main window with its video on the offscreen platform, over two fake camera
// components: the Video menu's refusals and warnings, a delivered frame on the video image, the
// video windows driving the units, and the shutdown stopping the video.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>

#include "common/qt/StretchedImage.h"
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>

#include <algorithm>

#include <gtest/gtest.h>

#include "scanner/acquisition/video/msrHistogram.h"
#include "scanner/acquisition/windows/dcVideoCapturePanelFormPM.h"
#include "scanner/acquisition/windows/msrSetDeviceFormPM.h"
#include "scanner/acquisition/windows/msrVideoEnhancementsFormPM.h"
#include "scanner/acquisition/windows/msrVideoPlayerPanelFormPM.h"
#include "scanner/acquisition/windows/vtrTranscodeVideoFormPM.h"
#include "scanner/app/msrMainVideo.h"
#include "tests/scanner/acquisition/video/VideoFakes.h"
#include "tests/scanner/app/ScannerHarness.h"
#include "tests/support/NamedChild.h"

using namespace scanner;
using common::MessageAnswer;

namespace {

// The exact text the Record and Set Video File name items show when camera 1 is not running; the
// tests compare it whole, so it must match the program's wording character for character.
constexpr const char* kNeedsCamera =
    "Requires Video is Currently Being Captured from Camera. Press Video On Button";

// A linear search that is true when any recorded call equals the given one exactly. It is used
// where a test cares that a call happened at all, not about its place in the order.
bool Has(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// A frame whose every pixel differs from its neighbours', so a shifted or mirrored copy shows.
FrameBitmap Pattern(int width, int height)
{
    // Each pixel is three bytes, so Row(y) + 3 * x addresses pixel x. The channel values x*3, y*5
    // and (x+y)*7 wrap modulo 256 through the uint8_t casts; for example, pixel (2,1) gets 6, 5
    // and 21.
    FrameBitmap frame = MakeFrame(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            SetPixel(frame.Row(y) + 3 * x, static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 5),
                     static_cast<uint8_t>((x + y) * 7));
    return frame;
}

// The main window and its windows made as the program makes them, with two fake cameras.
class MainVideo : public ::testing::Test {
protected:
    // Both cameras give 80 x 60 frames. Camera 2 is on device 1, so its device differs from camera
    // 1's. The services are set before h.Create(), because the windows are made with the services
    // the harness holds at that moment.
    void SetUp() override
    {
        camera1.width = 80;
        camera1.height = 60;
        camera2.width = 80;
        camera2.height = 60;
        camera2.device = 1;
        // The chooser records every folder it is offered and returns whatever chosenVideo holds
        // when it is called, so a test can set the answer after SetUp has run.
        h.services.chooseVideoFile = [this](QWidget*, const QString& folder) {
            chosenFolders.push_back(folder);
            return chosenVideo;
        };
        h.Create();
        // The components are handed over before show(), since the show handler fills the device
        // window's lists from camera 1.
        h.form->SetVideoComponents(&camera1, &camera2);
        h.form->resize(1200, 900);
        h.form->show();
        // Pending show and layout events run here, so that sizes measured later in a test are
        // settled.
        QCoreApplication::processEvents();
        // Messages raised while the windows were made are dropped, so each test sees only its own.
        h.messages.entries.clear();
    }

    TmsrMainForm& Form() { return *h.form; }
    ScannerState& State() { return h.form->State(); }
    // The video group of the windows the harness made for the program.
    const ScannerVideoWindows& Windows() { return h.windows->Windows().video; }

    // The windows go, to be made again by SetUp with the services a test changed meanwhile.
    void Restart()
    {
        // The windows are released before the form. After this, h.form is empty, so a test must
        // call SetUp again before it uses Form().
        h.windows.reset();
        h.form.reset();
    }

    void VideoOn()
    {
        // An ASSERT in this void helper returns only from the helper; the calling test goes on
        // after a failure unless it checks for one.
        Child<QAction>(Form(), "VideoOn1")->trigger();
        ASSERT_TRUE(State().video.LiveVideoOn);
    }

    // The components outlive the windows.
    FakeComponent camera1{"USB Camera"};
    FakeComponent camera2{"Second Camera"};
    // The harness is declared after both cameras, and members are destroyed in reverse order, so
    // the harness and its windows are gone before the cameras are.
    ScannerHarness h;
    // Empty until a test sets it.
    std::optional<QString> chosenVideo;
    std::vector<QString> chosenFolders;
};

// The harness is started without SetVideoComponents, so there are no cameras for the Video items
// to use.
TEST(MainVideoAbsent, WithoutComponentsTheVideoItemsOnlySaySo)
{
    ScannerHarness h;
    h.Start();
    for (QAction* item :
         {Child<QAction>(*h.form, "VideoOn1"), Child<QAction>(*h.form, "RecordVideo1"),
          Child<QAction>(*h.form, "OpenVideoFile1"), Child<QAction>(*h.form, "SnapShotFrame1"),
          Child<QAction>(*h.form, "ShowScanSessionPanel1")}) {
        // Panel 2 is blanked before each trigger, so the text read afterwards can only have come
        // from that item.
        h.form->ShowStatus(2, "");
        item->trigger();
        EXPECT_EQ(h.form->PanelText(2).toStdString(), " Video Not Available")
            << item->objectName().toStdString();
    }
    // Rotation and fold are refused silently: their marks stay off, and no message is raised.
    Child<QAction>(*h.form, "CW1")->trigger();
    Child<QAction>(*h.form, "FoldVideo1")->trigger();
    EXPECT_TRUE(Child<QAction>(*h.form, "NoRotation1")->isChecked());
    EXPECT_FALSE(Child<QAction>(*h.form, "CW1")->isChecked());
    EXPECT_FALSE(Child<QAction>(*h.form, "FoldVideo1")->isChecked());
    EXPECT_TRUE(h.messages.entries.empty());
    EXPECT_FALSE(h.form->State().video.LiveVideoOn);
}

TEST_F(MainVideo, TheMenusHoldTheVideoItems)
{
    EXPECT_TRUE(Child<QAction>(Form(), "NoRotation1")->isChecked());
    EXPECT_EQ(Child<QAction>(Form(), "SnapShotFrame1")->text().toStdString(), "Snap Shot Frame");
    EXPECT_EQ(Child<QAction>(Form(), "ShowScanSessionPanel1")->text().toStdString(),
              "Show Scan Session Panel");
    EXPECT_EQ(Child<QAction>(Form(), "SetVideoFilename1")->text().toStdString(),
              "Set Video File name");
    EXPECT_EQ(Child<QAction>(Form(), "CW1")->text().toStdString(), "90 CW");
    // The show handler filled the device window's lists from camera 1.
    EXPECT_EQ(Windows().setDevice->ComboBox1->count(), 2);
    EXPECT_EQ(Windows().setDevice->ComboBox2->currentText().toStdString(), "800 x 600");
}

TEST_F(MainVideo, RecordingAndFileNameNeedARunningCamera)
{
    Child<QAction>(Form(), "RecordVideo1")->trigger();
    Child<QAction>(Form(), "SetVideoFilename1")->trigger();
    // One refusal is raised per item, in the order the items were triggered.
    EXPECT_EQ(h.messages.Texts(), (std::vector<std::string>{kNeedsCamera, kNeedsCamera}));
    EXPECT_FALSE(State().video.Recording);

    VideoOn();
    // This is set straight on the state rather than through the capture panel, so no question
    // about camera 2 is asked.
    State().video.SecondCameraOn = true;
    h.messages.entries.clear();
    Child<QAction>(Form(), "RecordVideo1")->trigger();
    EXPECT_EQ(h.messages.Texts(),
              std::vector<std::string>{"Recording for Combined Video Not Available"});
    State().video.SecondCameraOn = false;
}

TEST_F(MainVideo, RotationNeedsVideoAndTheMarksFollowTheState)
{
    // Before the video is on, the check mark the menu gave CW is taken back and No Rotation stays
    // marked.
    Child<QAction>(Form(), "CW1")->trigger();
    EXPECT_FALSE(Child<QAction>(Form(), "CW1")->isChecked());
    EXPECT_TRUE(Child<QAction>(Form(), "NoRotation1")->isChecked());
    Child<QAction>(Form(), "FoldVideo1")->trigger(); // nothing runs: refused
    EXPECT_FALSE(Child<QAction>(Form(), "FoldVideo1")->isChecked());
    Child<QAction>(Form(), "Enhancements1")->trigger(); // nothing runs: refused
    EXPECT_FALSE(State().video.EnhancementsShown);

    VideoOn();
    Child<QAction>(Form(), "CCW1")->trigger();
    EXPECT_TRUE(Child<QAction>(Form(), "CCW1")->isChecked());
    EXPECT_FALSE(Child<QAction>(Form(), "NoRotation1")->isChecked());
    Child<QAction>(Form(), "NoRotation1")->trigger();
    EXPECT_TRUE(Child<QAction>(Form(), "NoRotation1")->isChecked());
    EXPECT_FALSE(Child<QAction>(Form(), "CCW1")->isChecked());
    // The harness's sleeper records each pause it is asked for. Going back to no rotation asks for
    // 800 last.
    ASSERT_FALSE(h.sleeper.pauses.empty());
    EXPECT_EQ(h.sleeper.pauses.back(), 800);

    Child<QAction>(Form(), "FoldVideo1")->trigger();
    EXPECT_TRUE(State().video.FoldVideoOn);
    EXPECT_TRUE(Child<QAction>(Form(), "FoldVideo1")->isChecked());
    EXPECT_EQ(Windows().capturePanel->Button2->text().toStdString(), "Unfold Video");

    // A horizontal flip reaches the picture settings of both cameras, not only the running one.
    Child<QAction>(Form(), "Horizontal1")->trigger();
    EXPECT_TRUE(camera1.picture.flipHorizontal);
    EXPECT_TRUE(camera2.picture.flipHorizontal);
    EXPECT_TRUE(Child<QAction>(Form(), "Horizontal1")->isChecked());
}

TEST_F(MainVideo, ADeliveredFrameShowsOnTheVideoImage)
{
    VideoOn();
    EXPECT_FALSE(State().view.GraphicsMode);
    EXPECT_TRUE(State().video.CapturePanelShown);
    EXPECT_TRUE(Child<QAction>(Form(), "ShowVideoCapturePanel1")->isChecked());
    EXPECT_EQ(Windows().capturePanel->Button4->text().toStdString(), "Video Off");
    // Panel 0 reports the 80 x 60 size of camera 1.
    EXPECT_EQ(Form().PanelText(0).toStdString(), " Video Size 80 x 60");
    ASSERT_NE(camera1.events, nullptr);
    EXPECT_TRUE(camera1.delivering);

    const FrameBitmap frame = Pattern(80, 60);
    camera1.events->FrameCaptureCompleted(frame, true, 1);
    EXPECT_TRUE(Child<common::StretchedImage>(Form(), "Image1")->isVisible());
    // Converting to RGB888 lets pixel() return plain channel values, whatever format the image
    // stores.
    const QImage shown = Child<common::StretchedImage>(Form(), "Image1")
                             ->Picture()
                             .convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(shown.width(), 80);
    ASSERT_EQ(shown.height(), 60);
    // Every one of the 4800 pixels is compared. ASSERT stops at the first mismatch, so a wrong
    // channel order gives one failure rather than thousands.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            // The frame's bytes run blue, green, red, so red is bgr[2].
            const uint8_t* bgr = frame.Row(y) + 3 * x;
            const QRgb pixel = shown.pixel(x, y);
            ASSERT_EQ(qRed(pixel), bgr[2]) << x << "," << y;
            ASSERT_EQ(qGreen(pixel), bgr[1]) << x << "," << y;
            ASSERT_EQ(qBlue(pixel), bgr[0]) << x << "," << y;
        }
    // The panel takes the frame's aspect at the scroll box's height, the image fills it.
    const int boxHeight = Child<QScrollArea>(Form(), "ScrollBox1")->height();
    const QWidget* panel = Child<QWidget>(Form(), "Panel1");
    // For example, a 600-pixel scroll box gives a panel 576 high and (2400 + 1) / 3 = 800 wide,
    // which is the 4:3 shape of the 80 x 60 frame.
    EXPECT_EQ(panel->height(), boxHeight - 24);
    EXPECT_EQ(panel->width(), (boxHeight * 4 + 1) / 3);
    // The image sits one pixel inside the panel on every side.
    EXPECT_EQ(Child<common::StretchedImage>(Form(), "Image1")->geometry(),
              QRect(1, 1, panel->width() - 2, panel->height() - 2));
}

TEST_F(MainVideo, ADeviceWindowChoiceRestartsCamera1)
{
    VideoOn();
    camera1.calls.clear();
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // test emits it by hand.
    Windows().setDevice->ComboBox2->setCurrentIndex(0);
    emit Windows().setDevice->ComboBox2->activated(0);
    // Camera 1 is stopped and restarted in this order: delivery off, end, size 0, start, delivery
    // on.
    EXPECT_EQ(camera1.calls,
              (std::vector<std::string>{"delivery off", "end", "size 0", "start", "delivery on"}));
    EXPECT_TRUE(State().video.LiveVideoOn);
    // Button2 turns the video off, and its label then offers "Video On".
    Windows().setDevice->Button2->click();
    EXPECT_FALSE(State().video.LiveVideoOn);
    EXPECT_EQ(Windows().setDevice->Button2->text().toStdString(), "Video On");
}

TEST_F(MainVideo, TheEnhancementsSlidersReachTheSelectedCamera)
{
    VideoOn();
    Child<QAction>(Form(), "Enhancements1")->trigger();
    EXPECT_TRUE(State().video.EnhancementsShown);
    TmsrVideoEnhancementsForm& enhancements = *Windows().enhancements;
    EXPECT_TRUE(enhancements.isVisible());
    // Slider 0 sets brightness on the camera selected by the radio buttons. RadioButton2 selects
    // camera 2 and leaves camera 1 at 64.
    enhancements.TrackBars[0]->setValue(64);
    EXPECT_EQ(camera1.picture.brightness, 64);
    enhancements.RadioButton2->setChecked(true);
    enhancements.TrackBars[0]->setValue(-32);
    EXPECT_EQ(camera2.picture.brightness, -32);
    EXPECT_EQ(camera1.picture.brightness, 64);

    // A frame redraws the histogram of camera 1's frame when camera 1 is selected.
    enhancements.RadioButton1->setChecked(true);
    const FrameBitmap frame = Pattern(80, 60);
    // The enhancements window's histogram must equal one drawn from the same frame with default
    // HistogramChoices.
    camera1.events->FrameCaptureCompleted(frame, true, 2);
    EXPECT_EQ(enhancements.HistogramImage().pixels,
              DrawHistogram(frame, HistogramChoices{}).pixels);

    enhancements.Button2->click();
    EXPECT_FALSE(State().video.EnhancementsShown);
}

TEST_F(MainVideo, TheCapturePanelsDualButtonSwitchesItsLayout)
{
    VideoOn();
    TdcVideoCapturePanelForm& panel = *Windows().capturePanel;
    // The width, fitted to the title, stays in both layouts.
    const int width = panel.width();
    // Button3 switches to the dual layout, which is 410 high; switching back gives 333.
    panel.Button3->click();
    EXPECT_TRUE(State().video.DualCameraMode);
    EXPECT_EQ(panel.height(), 410);
    EXPECT_EQ(panel.width(), width);
    EXPECT_EQ(panel.Button3->text().toStdString(), "Single Camera");
    // Camera 2 on after the question: its device differs from camera 1's.
    h.messages.answers = {MessageAnswer::Yes};
    panel.Button9->click();
    EXPECT_TRUE(State().video.SecondCameraOn);
    EXPECT_EQ(panel.Button9->text().toStdString(), "Video Off");
    panel.Button3->click();
    // Leaving the dual layout turns camera 2 off as well.
    EXPECT_FALSE(State().video.SecondCameraOn);
    EXPECT_EQ(panel.height(), 333);
    EXPECT_EQ(panel.width(), width);
}

TEST_F(MainVideo, ThePlayerPanelsSliderGrabsWhilePaused)
{
    // The answer is set before the menu item, because the item asks the chooser at once. The
    // chooser is offered the data root's video folder.
    chosenVideo = QString("/videos/turn.avi");
    Child<QAction>(Form(), "OpenVideoFile1")->trigger();
    ASSERT_TRUE(State().video.PlayerOpen);
    EXPECT_EQ(chosenFolders.back().toStdString(), h.DataRoot() + "video");
    TmsrVideoPlayerPanelForm& panel = *Windows().playerPanel;
    EXPECT_TRUE(State().video.PlayerPanelShown);
    EXPECT_EQ(Child<QAction>(Form(), "Play1")->text().toStdString(), "Pause");
    camera1.events->PlayerOpened();
    EXPECT_EQ(panel.TrackBar1->maximum(), 100);

    // Playing: the player moves the slider; nothing is grabbed.
    camera1.calls.clear();
    // Progress while the file plays moves the slider and its label, without any call to the
    // camera.
    camera1.events->FrameProgress(12);
    EXPECT_EQ(panel.SliderPosition(), 12);
    EXPECT_EQ(panel.Label1->text().toStdString(), "Frame 12");
    EXPECT_TRUE(camera1.calls.empty());

    // Entering the slider pauses; moving it then grabs that frame.
    QEvent enter(QEvent::Enter);
    // sendEvent delivers the Enter event synchronously, so the pause has happened by the next
    // line.
    QCoreApplication::sendEvent(panel.TrackBar1, &enter);
    EXPECT_TRUE(State().video.PlayerPaused);
    EXPECT_EQ(panel.Button2->text().toStdString(), "Play");
    camera1.calls.clear();
    // Moving the slider while paused seeks to the new frame and then captures it.
    panel.TrackBar1->setValue(30);
    EXPECT_EQ(camera1.calls, (std::vector<std::string>{"seek 30", "capture"}));
    EXPECT_EQ(Form().PanelText(1).toStdString(), " Frame: 30 Grabbed");
}

TEST_F(MainVideo, TheTranscodingWindowsButtons)
{
    TvtrTranscodeVideoForm& window = *Windows().transcode;
    Child<QAction>(Form(), "TranscodeVideo1")->trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.ComboBox1->count(), 2);
    // Transcode is refused while no video file is open in the player.
    window.Button5->click();
    EXPECT_EQ(
        h.messages.Texts(),
        std::vector<std::string>{"Transcoding Video Requires Video Player. Open Video File First"});

    chosenVideo = QString("/videos/turn.take2.avi");
    Child<QAction>(Form(), "OpenVideoFile1")->trigger();
    ASSERT_TRUE(State().video.PlayerOpen);
    // The frame range and slider positions are set directly, so Button2 and Button3 take 20 and 70
    // as the start and stop frames.
    Windows().playerPanel->SetFrameRange(100);
    Windows().playerPanel->SetSliderPosition(20);
    window.Button2->click();
    EXPECT_EQ(window.Label1->text().toStdString(), "Start Frame Set at 20");
    EXPECT_FALSE(window.Label1->isHidden());
    Windows().playerPanel->SetSliderPosition(70);
    window.Button3->click();
    EXPECT_EQ(window.Label2->text().toStdString(), "Stop Frame Set at 70");

    h.messages.entries.clear();
    window.Button5->click();
    EXPECT_EQ(camera1.reencoding.sourceClip, "/videos/turn.take2.avi");
    // Only the last extension is replaced: turn.take2.avi becomes turn.take2.wmv, and the inner
    // dot stays.
    EXPECT_EQ(camera1.reencoding.newClip, "/videos/turn.take2.wmv");
    EXPECT_EQ(camera1.reencoding.startFrame, 20);
    EXPECT_EQ(camera1.reencoding.stopFrame, 70);
    // While transcoding runs, Button5 offers Stop.
    EXPECT_EQ(window.Button5->text().toStdString(), "Stop");
    camera1.events->ReencodingProgress(40);
    EXPECT_EQ(window.ProgressBar1->value(), 40);
    // A successful completion resets the button and hides the window.
    camera1.events->ReencodingCompleted(true);
    EXPECT_EQ(window.Button5->text().toStdString(), "Transcode");
    EXPECT_FALSE(window.isVisible());

    // Button4 hides both frame labels again.
    window.Button4->click();
    EXPECT_TRUE(window.Label1->isHidden());
    EXPECT_TRUE(window.Label2->isHidden());
}

TEST_F(MainVideo, ClosingStopsBothCameras)
{
    VideoOn();
    // The Yes answers the question the close asks while camera 2 runs. After the answer, both
    // cameras are ended.
    h.messages.answers = {MessageAnswer::Yes};
    State().video.SecondCameraOn = true; // as if camera 2 ran beside camera 1
    Form().close();
    EXPECT_FALSE(State().video.LiveVideoOn);
    EXPECT_FALSE(State().video.SecondCameraOn);
    EXPECT_TRUE(Has(camera1.calls, "end"));
    EXPECT_TRUE(Has(camera2.calls, "end"));
}

} // namespace

namespace {

TEST_F(MainVideo, PanelTogglesKeepOnePanelAndTheirMarks)
{
    VideoOn(); // shows the capture panel
    ASSERT_TRUE(Windows().capturePanel->isVisible());
    // Showing the player panel hides the capture panel and moves the check marks with it.
    Child<QAction>(Form(), "ShowVideoPlayerPanel1")->trigger();
    EXPECT_TRUE(Windows().playerPanel->isVisible());
    EXPECT_FALSE(Windows().capturePanel->isVisible());
    EXPECT_TRUE(Child<QAction>(Form(), "ShowVideoPlayerPanel1")->isChecked());
    EXPECT_FALSE(Child<QAction>(Form(), "ShowVideoCapturePanel1")->isChecked());

    Child<QAction>(Form(), "ShowScanSessionPanel1")->trigger();
    EXPECT_TRUE(h.windows->Windows().scanSessionPanel->isVisible());
    EXPECT_TRUE(Child<QAction>(Form(), "ShowScanSessionPanel1")->isChecked());
    // Refused while recording: the mark the menu moved goes back.
    State().video.Recording = true;
    // While recording, the toggle is refused, and the mark the menu had moved is put back.
    Child<QAction>(Form(), "ShowScanSessionPanel1")->trigger();
    EXPECT_TRUE(Child<QAction>(Form(), "ShowScanSessionPanel1")->isChecked());
    EXPECT_TRUE(h.windows->Windows().scanSessionPanel->isVisible());
    State().video.Recording = false;
}

TEST_F(MainVideo, TheVideoSnapshotSavesTheShownFrameAndFramesFlowAgain)
{
    const std::filesystem::path target = h.temp / "shot";
    std::vector<QString> titles;
    // SetUp is called again by hand after Restart, so the new chooser is in place when the windows
    // are made again.
    Restart(); // made again below with this chooser
    h.services.chooseSnapshotFile = [&](QWidget*, const QString&, const QString& title) {
        titles.push_back(title);
        return std::optional<QString>(QString::fromStdString(target.string()));
    };
    SetUp();
    VideoOn();
    const FrameBitmap frame = Pattern(80, 60);
    camera1.events->FrameCaptureCompleted(frame, true, 1);

    Child<QAction>(Form(), "SnapShotFrame1")->trigger();
    EXPECT_EQ(titles, std::vector<QString>{"Save Snap Shot Video Frame"});
    // The chosen name has no extension, so .bmp is added. The saved pixels must equal the
    // delivered frame's.
    const common::Result<FrameBitmap> saved = LoadFrameFile(target.string() + ".bmp");
    ASSERT_TRUE(saved.status.ok) << saved.status.message;
    EXPECT_EQ(saved.value.pixels, frame.pixels);
    // After the snapshot, camera 1 delivers frames again.
    EXPECT_TRUE(camera1.delivering);
    EXPECT_EQ(Form().PanelText(1).toStdString(),
              " Snap Shot Saved to: " + target.string() + ".bmp");
}

TEST_F(MainVideo, TheRecordingFileIsChosenInTheVideoFolder)
{
    std::vector<QString> folders;
    Restart(); // made again below with this chooser
    h.services.chooseRecordingFile = [&](QWidget*, const QString& folder) {
        folders.push_back(folder);
        return std::optional<QString>(QString("/videos/run1"));
    };
    SetUp();
    VideoOn();
    // No declines the question about reserving a capture file.
    h.messages.answers = {MessageAnswer::No}; // no capture file reserved
    Child<QAction>(Form(), "SetVideoFilename1")->trigger();
    EXPECT_EQ(folders, std::vector<QString>{QString::fromStdString(h.DataRoot() + "video")});
    EXPECT_TRUE(State().recording.RecordingFileRegistered);
    // The chosen name has no extension, so .avi is added before it reaches camera 1.
    EXPECT_TRUE(Has(camera1.calls, "file /videos/run1.avi"));
    EXPECT_EQ(h.messages.entries.back().text,
              "Video File Path and Name Registered. Press Record to Start Recording");
}

// A name typed with its extension in capitals keeps it, as in Save Scan; none is added.
TEST_F(MainVideo, TheSnapshotAndTheRecordingKeepAnExtensionTypedInCapitals)
{
    const std::filesystem::path shot = h.temp / "SHOT.BMP";
    Restart(); // made again below with these choosers
    h.services.chooseSnapshotFile = [&](QWidget*, const QString&, const QString&) {
        return std::optional<QString>(QString::fromStdString(shot.string()));
    };
    h.services.chooseRecordingFile = [](QWidget*, const QString&) {
        return std::optional<QString>(QString("/videos/RUN1.AVI"));
    };
    SetUp();
    VideoOn();
    camera1.events->FrameCaptureCompleted(Pattern(80, 60), true, 1);

    Child<QAction>(Form(), "SnapShotFrame1")->trigger();
    // SHOT.BMP is saved under its own name, and no second .bmp is added.
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_FALSE(std::filesystem::exists(shot.string() + ".bmp"));
    EXPECT_EQ(Form().PanelText(1).toStdString(), " Snap Shot Saved to: " + shot.string());

    h.messages.answers = {MessageAnswer::No}; // no capture file reserved
    Child<QAction>(Form(), "SetVideoFilename1")->trigger();
    EXPECT_TRUE(Has(camera1.calls, "file /videos/RUN1.AVI"));
}

} // namespace

namespace {

TEST_F(MainVideo, TheGraphicsSnapshotFlashesTheSurfaceAndSavesTheViewsFrame)
{
    FakePreview preview;
    std::vector<QString> folders, titles;
    QString chosen = "/frames/view";
    Restart(); // made again below with a preview and this chooser
    h.services.chooseSnapshotFile = [&](QWidget*, const QString& folder, const QString& title) {
        folders.push_back(folder);
        titles.push_back(title);
        return std::optional<QString>(chosen);
    };
    // The callback installs the preview into the form as it is made. The form is then shown
    // without a resize, because only the calls and pauses are checked.
    h.Create([&preview](TmsrMainForm& form) {
        preview.host = &form;
        form.SetPreview(&preview);
    });
    h.form->SetVideoComponents(&camera1, &camera2);
    h.form->show();
    // With a preview installed, the window starts in graphics mode, so the snapshot takes the
    // view's frame rather than the video's.
    ASSERT_TRUE(State().view.GraphicsMode);
    preview.calls.clear();
    h.sleeper.pauses.clear();

    Child<QAction>(Form(), "SnapShotFrame1")->trigger();
    // The surface is inverted, restored and then saved as /frames/view.bmp, with .bmp added.
    // Exactly one 600 pause is recorded during the snapshot.
    EXPECT_EQ(preview.calls, (std::vector<std::string>{"invert surface", "restore surface",
                                                       "save /frames/view.bmp"}));
    EXPECT_EQ(h.sleeper.pauses, std::vector<int>{600});
    EXPECT_EQ(folders, std::vector<QString>{QString::fromStdString(h.DataRoot() + "frames")});
    EXPECT_EQ(titles, std::vector<QString>{"Save Snap Shot Graphics Frame"});
    EXPECT_TRUE(h.messages.entries.empty());

    // A name typed with its extension in capitals keeps it.
    preview.calls.clear();
    chosen = "/frames/VIEW.BMP";
    Child<QAction>(Form(), "SnapShotFrame1")->trigger();
    EXPECT_TRUE(Has(preview.calls, "save /frames/VIEW.BMP"));

    // A failed save raises a single message and nothing else.
    preview.saveFails = true;
    Child<QAction>(Form(), "SnapShotFrame1")->trigger();
    EXPECT_EQ(h.messages.Texts(), std::vector<std::string>{"Unable to Save Snap Shot"});
}

} // namespace
