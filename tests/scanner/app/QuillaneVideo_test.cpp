// Quillane's video with the real video layer and the simulated rig: the camera films the
// simulated turntable as the board switches the lamp and the laser and steps the table, and a
// recording made through the menus plays back, seeks and transcodes, read back by the layer.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/MessageSink.h"
#include "common/qt/StretchedImage.h"
#include "common/qt/TerminationSignals.h"
#include "platform/video/MjpegAvi.h"
#include "platform/video/VideoPlayer.h"
#include "scanner/acquisition/windows/msrSetDeviceFormPM.h"
#include "scanner/acquisition/windows/msrVideoPlayerPanelFormPM.h"
#include "scanner/acquisition/windows/vtrTranscodeVideoFormPM.h"
#include "scanner/app/msrVideoGrabber.h"
#include "scanner/app/msrVideoSources.h"
#include "scanner/rigsim/SimulatedCamera.h"
#include "tests/scanner/app/ScannerHarness.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/NamedChild.h"

using namespace scanner;
using common::MessageAnswer;

namespace {

// Red minus the mean of green and blue: high on the laser line only.
int Redness(QRgb pixel)
{
    return qRed(pixel) - (qGreen(pixel) + qBlue(pixel)) / 2;
}

class QuillaneVideo : public ::testing::Test {
protected:
    void SetUp() override
    {
        h.board.FindDevices();
        h.services.chooseRecordingFile = [this](QWidget*, const QString&) { return chosenFile; };
        h.services.chooseVideoFile = [this](QWidget*, const QString&) { return chosenFile; };
        h.Create();
        h.form->SetVideoComponents(&camera1, &camera2);
        h.form->resize(1200, 900);
        h.form->show();
        QApplication::processEvents();
        h.messages.entries.clear();
    }

    void TearDown() override { h.windows.reset(); }

    // The board's port commands: laser on port A bit 3, lamp on port B bit 5.
    void Laser(bool on)
    {
        const uint8_t bits = on ? 0x08 : 0x00;
        ASSERT_TRUE(h.board.WriteDevice(0, {0x01, bits}).ok);
    }
    void Lamp(bool on)
    {
        const uint8_t bits = on ? 0x20 : 0x00;
        ASSERT_TRUE(h.board.WriteDevice(0, {0x02, bits}).ok);
    }

    // The video image now, at the frame's own size.
    QImage Shown() const { return Child<common::StretchedImage>(*h.form, "Image1")->Picture(); }

    // The column of the reddest pixel in the middle row of the shown picture.
    int LaserColumn() const
    {
        const QImage image = Shown();
        int best = -1, bestRedness = 60;
        for (int x = 0; x < image.width(); ++x) {
            const int redness = Redness(image.pixel(x, image.height() / 2));
            if (redness > bestRedness) {
                bestRedness = redness;
                best = x;
            }
        }
        return best;
    }

    std::string Video(const std::string& name) const { return h.DataRoot() + "video/" + name; }

    // Registers "video/take" as the recording's file (no capture file) and starts recording
    // from the live camera.
    void StartRecordingTake()
    {
        std::filesystem::create_directories(h.DataRoot() + "video");
        chosenFile = QString::fromStdString(Video("take"));
        h.messages.answers = {MessageAnswer::No, MessageAnswer::Yes};
        Child<QAction>(*h.form, "SetVideoFilename1")->trigger();
        ASSERT_TRUE(h.form->State().recording.RecordingFileRegistered);
        Child<QAction>(*h.form, "RecordVideo1")->trigger();
        ASSERT_TRUE(WaitFor([this] { return h.form->State().recording.RecordingRunning; }));
    }

    // The frames the recording has taken, as the status bar counts them; 0 before the first.
    int RecordedFrames() const
    {
        const std::string text = h.form->PanelText(1).toStdString();
        const std::string label = "Frame Count ";
        const std::size_t at = text.find(label);
        return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + label.size());
    }

    ScannerHarness h;
    SimulatedCamera source1{PoseOfBoard(h.board)};
    SimulatedCamera source2{PoseOfBoard(h.board)};
    VideoGrabber camera1{source1, PictureAdjuster(), VideoGrabberParts{true, nullptr}};
    VideoGrabber camera2{source2, PictureAdjuster()};
    std::optional<QString> chosenFile;
};

TEST_F(QuillaneVideo, TheCameraFilmsTheTurntableAsTheBoardDrivesIt)
{
    Child<QAction>(*h.form, "VideoOn1")->trigger();
    ASSERT_TRUE(h.form->State().video.LiveVideoOn);
    EXPECT_EQ(h.form->State().video.VideoSourceName, "Simulated Turntable Camera");
    EXPECT_EQ(h.form->PanelText(0).toStdString(), " Video Size 640 x 480");
    ASSERT_TRUE(WaitFor(
        [this] { return !Child<common::StretchedImage>(*h.form, "Image1")->Picture().isNull(); }));

    // Dark: no lamp, no laser. (Column 320 carries the turntable centre's marker.)
    const QImage dark = Shown();
    EXPECT_EQ(dark.size(), QSize(640, 480));
    EXPECT_LT(qGray(dark.pixel(300, 240)), 40);

    // The lamp lights the object standing on the table.
    Lamp(true);
    ASSERT_TRUE(WaitFor([this] { return qGray(Shown().pixel(300, 240)) > 60; }))
        << "the lit object never showed";

    // Turning the table turns the pattern on the object's surface.
    const QImage lit = Shown();
    // Clockwise full steps of 0.9 degrees; the step command carries the laser bit too.
    for (int step = 0; step < 40; ++step)
        ASSERT_TRUE(h.board.WriteDevice(0, {0x0B, 0x01, 0x00, 0x01, 0xFF}).ok);
    EXPECT_DOUBLE_EQ(h.board.TurntableAngle(), 36.0);
    EXPECT_TRUE(WaitFor([this, &lit] {
        const QImage now = Shown();
        int changed = 0;
        for (int x = 200; x < 440; ++x)
            changed += std::abs(qGray(now.pixel(x, 240)) - qGray(lit.pixel(x, 240))) > 20;
        return changed > 20;
    })) << "the object looked the same after a turn of 36 degrees";

    // The laser line alone, across the object.
    Lamp(false);
    Laser(true);
    EXPECT_TRUE(WaitFor([this] { return LaserColumn() >= 0 && qGray(Shown().pixel(5, 5)) < 40; }));
}

TEST_F(QuillaneVideo, ARecordingPlaysBackSeeksAndTranscodes)
{
    Child<QAction>(*h.form, "VideoOn1")->trigger();
    ASSERT_TRUE(h.form->State().video.LiveVideoOn);
    Lamp(true);

    // Registered name, no capture file.
    StartRecordingTake();
    // A dozen frames, however long a busy machine's camera takes.
    ASSERT_TRUE(WaitFor([this] { return RecordedFrames() >= 12; }))
        << h.form->PanelText(1).toStdString();
    Child<QAction>(*h.form, "RecordVideo1")->trigger(); // "Stop Recording"
    ASSERT_TRUE(WaitFor([this] { return !h.form->State().video.Recording; }));
    ASSERT_TRUE(WaitFor([this] { return h.form->State().video.LiveVideoOn; }));

    const common::Result<platform::AviInfo> info = platform::ReadAviInfo(Video("take.avi"));
    ASSERT_TRUE(info.status.ok) << info.status.message;
    EXPECT_GE(info.value.frameCount, 10);
    EXPECT_EQ(info.value.width, 640);

    // Played back: the player replaces the camera and shows a grabbed frame.
    chosenFile = QString::fromStdString(Video("take.avi"));
    Child<QAction>(*h.form, "OpenVideoFile1")->trigger();
    ASSERT_TRUE(h.form->State().video.PlayerOpen);
    EXPECT_FALSE(h.form->State().video.LiveVideoOn);
    EXPECT_EQ(h.form->State().video.VideoSourceName, "Video Scan Recording");
    TmsrVideoPlayerPanelForm* panel = h.windows->Windows().video.playerPanel;
    ASSERT_TRUE(WaitFor([&] { return panel->TrackBar1->maximum() == info.value.frameCount; }));
    Child<QAction>(*h.form, "Play1")->trigger(); // pause
    ASSERT_TRUE(h.form->State().video.PlayerPaused);
    // Moving the panel's slider while paused shows that frame, the last one too.
    for (int frame : {3, info.value.frameCount}) {
        Child<common::StretchedImage>(*h.form, "Image1")->SetPicture(QImage());
        panel->TrackBar1->setValue(frame);
        EXPECT_FALSE(Child<common::StretchedImage>(*h.form, "Image1")->Picture().isNull()) << frame;
        EXPECT_EQ(h.form->PanelText(1).toStdString(),
                  " Frame: " + std::to_string(frame) + " Grabbed");
        EXPECT_EQ(panel->Label1->text().toStdString(), "Frame " + std::to_string(frame));
    }

    // Transcoded beside it: the whole clip, WMV, read back.
    Child<QAction>(*h.form, "TranscodeVideo1")->trigger();
    TvtrTranscodeVideoForm* window = h.windows->Windows().video.transcode;
    ASSERT_TRUE(window->isVisible());
    QPushButton* transcode = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == "Transcode")
            transcode = button;
    ASSERT_NE(transcode, nullptr);
    h.messages.answers = {MessageAnswer::Yes}; // the entire video
    transcode->click();
    ASSERT_TRUE(WaitFor([this] {
        return std::filesystem::exists(Video("take.wmv")) && !h.form->State().video.PlayerOpen;
    }));
    // The player closed for the transcode, and its empty panel went with it.
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(h.form->State().video.PlayerPanelShown);
    ASSERT_TRUE(WaitFor(
        [this] { return h.form->PanelText(1).toStdString() == " Video Transcoding Completed"; }));
    platform::VideoPlayer player;
    ASSERT_TRUE(player.Open(Video("take.wmv")).ok);
    EXPECT_EQ(player.Info().codecName, "wmv2");
    EXPECT_EQ(player.Info().frameCount, info.value.frameCount);
}

TEST_F(QuillaneVideo, TheDeviceWindowShowsTheDeviceSizeAndInputTheCameraRunsWith)
{
    Child<QAction>(*h.form, "VideoOn1")->trigger();
    ASSERT_TRUE(WaitFor([this] { return Shown().width() == 640; }));
    Child<QAction>(*h.form, "SetDevice1")->trigger();
    TmsrSetDeviceForm* window = h.windows->Windows().video.setDevice;
    ASSERT_TRUE(window->isVisible());
    // The running size and input are known once the camera streams; the event that says so
    // arrives through the window system.
    EXPECT_TRUE(WaitFor([window] { return window->ComboBox2->currentIndex() >= 0; }, 2000));
    EXPECT_EQ(window->ComboBox1->currentText().toStdString(), "Simulated Turntable Camera");
    EXPECT_EQ(window->ComboBox2->count(), 4);
    EXPECT_EQ(window->ComboBox2->currentText().toStdString(), "640 x 480");
    EXPECT_EQ(window->ComboBox4->currentText().toStdString(), "Simulated");

    // Stopped, the window keeps showing the size the camera will start at again.
    Child<QAction>(*h.form, "VideoOff1")->trigger();
    ASSERT_FALSE(h.form->State().video.LiveVideoOn);
    QApplication::processEvents();
    EXPECT_EQ(window->ComboBox2->currentText().toStdString(), "640 x 480");
}

TEST_F(QuillaneVideo, AResolutionChosenInTheDeviceWindowRestartsTheCameraAtIt)
{
    Child<QAction>(*h.form, "VideoOn1")->trigger();
    ASSERT_TRUE(WaitFor([this] { return Shown().width() == 640; }));
    Child<QAction>(*h.form, "SetDevice1")->trigger();
    TmsrSetDeviceForm* window = h.windows->Windows().video.setDevice;
    ASSERT_TRUE(window->isVisible());
    const int large = window->ComboBox2->findText("1280 x 960");
    ASSERT_GE(large, 0);
    window->ComboBox2->setCurrentIndex(large);
    emit window->ComboBox2->activated(large);
    EXPECT_TRUE(h.form->State().video.LiveVideoOn);
    EXPECT_EQ(h.form->PanelText(0).toStdString(), " Video Size 1280 x 960");
    EXPECT_TRUE(WaitFor([this] { return Shown().width() == 1280 && Shown().height() == 960; }));
}

TEST_F(QuillaneVideo, WithoutANameTheRecordingGoesIntoTheDefaultFile)
{
    Child<QAction>(*h.form, "VideoOn1")->trigger();
    ASSERT_TRUE(h.form->State().video.LiveVideoOn);
    std::filesystem::create_directories(h.DataRoot() + "video");
    // Record without a registered name: Yes to the default file, Yes to start.
    h.messages.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    Child<QAction>(*h.form, "RecordVideo1")->trigger();
    ASSERT_TRUE(WaitFor([this] { return h.form->State().recording.RecordingRunning; }));
    ASSERT_TRUE(WaitFor([this] { return RecordedFrames() >= 1; }));
    Child<QAction>(*h.form, "RecordVideo1")->trigger();
    ASSERT_TRUE(WaitFor([this] { return !h.form->State().video.Recording; }));
    const common::Result<platform::AviInfo> info = platform::ReadAviInfo(Video("NoNameVideo.avi"));
    ASSERT_TRUE(info.status.ok) << info.status.message;
    EXPECT_GT(info.value.frameCount, 0);
    EXPECT_EQ(info.value.codecName, "mjpeg");
}

// A termination signal during a recording takes the program's own road: the recording ends with
// its clip written, and no box waits for an answer on the way.
TEST_F(QuillaneVideo, ATerminationSignalDuringARecordingWritesTheClipWithoutABox)
{
    Child<QAction>(*h.form, "VideoOn1")->trigger();
    ASSERT_TRUE(h.form->State().video.LiveVideoOn);
    StartRecordingTake();
    ASSERT_TRUE(WaitFor([this] { return RecordedFrames() >= 1; }));
    h.messages.entries.clear();

    common::TerminationSignals termination;
    ASSERT_TRUE(termination.Watching());
    termination.Answer([this] { h.form->TerminateScanner(); });
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(RunMessageLoopUntil([this] { return h.terminated == 1; }));

    for (const auto& entry : h.messages.entries)
        ADD_FAILURE() << "box on the way out: " << entry.text;
    EXPECT_FALSE(h.form->State().video.Recording);
    const common::Result<platform::AviInfo> info = platform::ReadAviInfo(Video("take.avi"));
    ASSERT_TRUE(info.status.ok) << info.status.message;
    EXPECT_GT(info.value.frameCount, 0);
}

} // namespace
