// The video windows on the offscreen platform, each over a host that records what its controls
// ask: the device lists and choices, the capture panel's two layouts, the player panel's slider,
// the transcoding window's buttons and the enhancements window's settings and histogram.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

#include "scanner/acquisition/video/msrHistogram.h"
#include "scanner/acquisition/windows/dcSetDevicesFormPM.h"
#include "scanner/acquisition/windows/dcVideoCapturePanelFormPM.h"
#include "scanner/acquisition/windows/msrSetDeviceFormPM.h"
#include "scanner/acquisition/windows/msrVideoEnhancementsFormPM.h"
#include "scanner/acquisition/windows/msrVideoPlayerPanelFormPM.h"
#include "scanner/acquisition/windows/msrVideoWindowHosts.h"
#include "scanner/acquisition/windows/vtrTranscodeVideoFormPM.h"
#include "tests/scanner/acquisition/video/VideoFakes.h"

using namespace scanner;

namespace {

// Records every call of every window host as one line.
class RecordingHosts : public DeviceWindowHost,
                       public CapturePanelHost,
                       public PlayerPanelHost,
                       public TranscodeWindowHost,
                       public EnhancementsHost {
public:
    // Builds one record line from the camera number, the list's name and the index, so camera 1's
    // size list at index 1 becomes "camera 1 size 1". The list's enum value is used directly as an
    // index into `lists`.
    void CameraChoice(int camera, CameraList list, int index) override
    {
        // The names are indexed by the CameraList value, so their order must follow that enum:
        // device, then size, then input.
        const char* lists[] = {"device", "size", "input"};
        calls.push_back("camera " + std::to_string(camera) + " " + lists[static_cast<int>(list)] +
                        " " + std::to_string(index));
    }
    void Camera1VideoButton() override { calls.push_back("video button"); }
    void DeinterlaceChanged(bool on) override { calls.push_back(on ? "deinterlace" : "interlace"); }

    void DualCameraButton() override { calls.push_back("dual"); }
    void SetDeviceButton() override { calls.push_back("set device"); }
    void FoldButton() override { calls.push_back("fold"); }
    void Camera1Button() override { calls.push_back("camera 1"); }
    void Camera1ControlsButton(bool advanced) override
    {
        calls.push_back(advanced ? "camera 1 advanced" : "camera 1 standard");
    }
    void SetFileNameButton() override { calls.push_back("file name"); }
    void RecordButton() override { calls.push_back("record"); }
    void Camera2Button() override { calls.push_back("camera 2"); }
    void Camera2ControlsButton(bool advanced) override
    {
        calls.push_back(advanced ? "camera 2 advanced" : "camera 2 standard");
    }

    void OpenButton() override { calls.push_back("open"); }
    void PlayButton() override { calls.push_back("play"); }
    void CloseButton() override { calls.push_back("close"); }
    void TranscodeButton() override { calls.push_back("transcode window"); }
    void PlayerFoldButton() override { calls.push_back("player fold"); }
    void SliderEntered() override { calls.push_back("slider entered"); }
    void SliderMoved(int64_t position) override
    {
        calls.push_back("slider " + std::to_string(position));
    }

    void TranscodeWindowShown() override { calls.push_back("shown"); }
    void CodecChosen(int index) override { calls.push_back("codec " + std::to_string(index)); }
    void SettingsButton() override { calls.push_back("settings"); }
    void StartFrameButton() override { calls.push_back("start frame"); }
    void StopFrameButton() override { calls.push_back("stop frame"); }
    void ResetButton() override { calls.push_back("reset"); }
    void StartStopButton() override { calls.push_back("transcode"); }

    // Only 2 gets the second camera. Every other number, 0 and 1 included, gets `camera1`.
    VideoComponent* Camera(int camera) override { return camera == 2 ? &camera2 : &camera1; }
    const FrameBitmap* HistogramSource(int camera) override
    {
        // Hands out the frame only for the camera named by `sourceCamera`. With the default 0,
        // neither camera 1 nor camera 2 matches, so the window gets null. The histogram test shows
        // it then draws black.
        return camera == sourceCamera ? &source : nullptr;
    }

    FakeComponent camera1{"USB Camera"};
    FakeComponent camera2{"Second Camera"};
    FrameBitmap source;
    int sourceCamera = 0; // the camera whose frame the histogram counts; 0: none runs
    std::vector<std::string> calls;
};

// A frame of one colour.
FrameBitmap Filled(int width, int height, uint8_t red, uint8_t green, uint8_t blue)
{
    // Each pixel takes three bytes in its row, so pixel x starts at byte 3 * x. Pixel 2 starts at
    // byte 6.
    FrameBitmap frame = MakeFrame(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            SetPixel(frame.Row(y) + 3 * x, red, green, blue);
    return frame;
}

// Picks `index` in `list` as the user does, the item already shown too: the list's choice signal
// follows.
void Choose(QComboBox& list, int index)
{
    // A programmatic `setCurrentIndex` does not emit `activated`, which Qt sends only for a user's
    // pick. The signal is therefore emitted by hand after the index is set. An index of -1 is
    // passed through unchanged, as one test needs.
    list.setCurrentIndex(index);
    emit list.activated(index);
}

// ---------------------------------------------------------------------------------------------
// Device windows

TEST(SetDeviceWindow, FillingTheListsIsNoChoiceAndAChoiceGoesToTheHost)
{
    RecordingHosts host;
    TmsrSetDeviceForm form;
    form.SetHost(&host);
    CameraLists lists{{"USB Camera", "Second Camera"}, 1, {"640 x 480", "800 x 600"}, 0,
                      {"Camera", "Composite"},         1};
    // Filling the lists sets their current items from the chosen indices (1, 0 and 1) without any
    // host call.
    form.SetCameraLists(lists);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(form.ComboBox1->currentText().toStdString(), "Second Camera");
    EXPECT_EQ(form.ComboBox2->currentText().toStdString(), "640 x 480");
    EXPECT_EQ(form.ComboBox4->currentText().toStdString(), "Composite");

    // The expected calls show which list is which: ComboBox2 is the size list, ComboBox1 the
    // device list and ComboBox4 the input list, all for camera 1.
    Choose(*form.ComboBox2, 1);
    Choose(*form.ComboBox1, 0);
    Choose(*form.ComboBox4, 0);
    // The item already shown is a choice too: the camera may run another.
    Choose(*form.ComboBox2, 1);
    // Button2 reaches Camera1VideoButton. Clicking the unchecked CheckBox1 checks it and reports
    // DeinterlaceChanged(true).
    form.Button2->click();
    form.CheckBox1->click();
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"camera 1 size 1", "camera 1 device 0", "camera 1 input 0",
                                        "camera 1 size 1", "video button", "deinterlace"}));
    EXPECT_TRUE(form.DeinterlaceChecked());
}

TEST(SetDevicesWindow, EachCamerasListsGoToTheirOwnCamera)
{
    RecordingHosts host;
    TdcSetDevicesForm form;
    form.SetHost(&host);
    const CameraLists lists{{"USB Camera", "Second Camera"}, 0, {"640 x 480"}, 0, {"Camera"}, 0};
    // Camera 1 and camera 2 get their lists through separate calls. The second copy differs only
    // in its device index, which lets the test tell the two device lists apart.
    form.SetCameraLists(1, lists);
    CameraLists second = lists;
    second.device = 1;
    form.SetCameraLists(2, second);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(form.Camera1Selection(), 0);
    // ComboBox3 is camera 2's device list, showing the device index 1 set for camera 2.
    EXPECT_EQ(form.ComboBox3->currentIndex(), 1);

    Choose(*form.ComboBox3, 0);
    Choose(*form.ComboBox5, -1); // no item: no choice
    Choose(*form.ComboBox1, 1);
    // Choosing the same item twice is reported twice; the form does not drop repeats.
    Choose(*form.ComboBox1, 1);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"camera 2 device 0", "camera 1 device 1",
                                                    "camera 1 device 1"}));
    EXPECT_EQ(form.GroupBox1->title().toStdString(), " Camera 1 (Master) ");
    EXPECT_EQ(form.GroupBox2->title().toStdString(), " Camera 2 ");
}

// ---------------------------------------------------------------------------------------------
// Capture panel

TEST(CapturePanel, StartsSingleAndSwitchesToTheDualLayoutAndBack)
{
    TdcVideoCapturePanelForm panel;
    // The panel is shown because `isVisible` is true only for widgets of a shown window.
    panel.show();
    // Single layout: GroupBox2 starts 8 below GroupBox1's 120. It ends at 128 + 195 = 323, and a
    // 10 margin makes the panel 333.
    EXPECT_EQ(panel.height(), 333);
    EXPECT_EQ(panel.GroupBox1->height(), 120);
    EXPECT_EQ(panel.GroupBox2->geometry().top(), 128);
    EXPECT_EQ(panel.GroupBox2->height(), 195);
    EXPECT_FALSE(panel.GroupBox3->isVisible());
    EXPECT_FALSE(panel.CheckBox1->isVisible());
    EXPECT_TRUE(panel.Button8->isVisible());
    EXPECT_EQ(panel.Button3->text().toStdString(), "Dual Camera");

    // Dual layout: GroupBox2 sits 8 below GroupBox1's 128, at 136. GroupBox3 sits at 136 + 130 + 4
    // = 270 and ends at 400, inside the 410 panel.
    panel.ApplyLayout(true);
    EXPECT_EQ(panel.height(), 410);
    EXPECT_EQ(panel.GroupBox1->height(), 128);
    EXPECT_EQ(panel.CheckBox1->y(), 80);
    EXPECT_EQ(panel.CheckBox2->y(), 100);
    EXPECT_TRUE(panel.CheckBox1->isVisible());
    EXPECT_TRUE(panel.CheckBox2->isVisible());
    EXPECT_EQ(panel.GroupBox2->y(), 136);
    EXPECT_EQ(panel.GroupBox2->height(), 130);
    EXPECT_EQ(panel.GroupBox3->y(), 270);
    EXPECT_EQ(panel.GroupBox3->height(), 130);
    EXPECT_TRUE(panel.GroupBox3->isVisible());
    EXPECT_EQ(panel.Button1->y(), 50);
    EXPECT_EQ(panel.Button3->y(), 20);
    for (QWidget* hidden :
         {static_cast<QWidget*>(panel.Button2), static_cast<QWidget*>(panel.Bevel2),
          static_cast<QWidget*>(panel.Button7), static_cast<QWidget*>(panel.Button8)})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_TRUE(panel.Bevel1->isVisible());
    EXPECT_EQ(panel.Button1->text().toStdString(), "Set Devices");
    EXPECT_EQ(panel.Button3->text().toStdString(), "Single Camera");

    // CheckBox1 is checked first so the test can show that returning to the single layout unchecks
    // it.
    panel.CheckBox1->setChecked(true);
    panel.ApplyLayout(false);
    EXPECT_EQ(panel.height(), 333);
    EXPECT_FALSE(panel.CheckBox1->isChecked());
    EXPECT_FALSE(panel.GroupBox3->isVisible());
    EXPECT_EQ(panel.GroupBox2->y(), 128);
    EXPECT_EQ(panel.Button2->y(), 80);
    EXPECT_TRUE(panel.Button2->isVisible());
    EXPECT_EQ(panel.Button1->text().toStdString(), "Set Device");
}

TEST(CapturePanel, EachButtonReachesItsHostCall)
{
    RecordingHosts host;
    TdcVideoCapturePanelForm panel;
    panel.ApplyLayout(true); // every button exists in one of the layouts; click() needs none shown
    panel.SetHost(&host);
    // The click order matches the expected list, which gives the mapping: Button3 dual, Button1
    // set device, Button2 fold, and so on down to Button11 camera 2 advanced.
    for (QPushButton* button :
         {panel.Button3, panel.Button1, panel.Button2, panel.Button4, panel.Button5, panel.Button6,
          panel.Button7, panel.Button8, panel.Button9, panel.Button10, panel.Button11})
        button->click();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"dual", "set device", "fold", "camera 1",
                                                    "camera 1 standard", "camera 1 advanced",
                                                    "file name", "record", "camera 2",
                                                    "camera 2 standard", "camera 2 advanced"}));
}

// ---------------------------------------------------------------------------------------------
// Player panel

TEST(PlayerPanel, TheSliderReportsTheUsersMovesAndEntryOnly)
{
    RecordingHosts host;
    TmsrVideoPlayerPanelForm panel;
    panel.SetHost(&host);
    // A fresh panel's slider has the range 1 to 1, before any frame range is set.
    EXPECT_EQ(panel.TrackBar1->minimum(), 1);
    EXPECT_EQ(panel.TrackBar1->maximum(), 1);

    panel.SetFrameRange(100);
    panel.SetSliderPosition(40); // the player moving it
    // Setting the position from the player reports nothing to the host, yet SliderPosition reads
    // it back.
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(panel.SliderPosition(), 40);

    QEvent enter(QEvent::Enter);
    // The Enter event is sent straight to the slider, as a pointer entering it would. It is
    // reported as "slider entered", and a value change that follows is reported with its position.
    QCoreApplication::sendEvent(panel.TrackBar1, &enter);
    panel.TrackBar1->setValue(57);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"slider entered", "slider 57"}));

    host.calls.clear();
    for (QPushButton* button :
         {panel.Button1, panel.Button2, panel.Button3, panel.Button4, panel.Button5})
        button->click();
    // The player panel's CheckBox1 reports through DeinterlaceChanged, the same call the device
    // window uses.
    panel.CheckBox1->click();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"open", "play", "close", "transcode window",
                                                    "player fold", "deinterlace"}));
}

// ---------------------------------------------------------------------------------------------
// Transcoding window

TEST(TranscodeWindow, ButtonsAndCodecGoToTheHostAndLabelsHideWhenEmpty)
{
    RecordingHosts host;
    TvtrTranscodeVideoForm form;
    form.SetHost(&host);
    // Showing the window is itself reported, so "shown" comes first in the record.
    form.show();
    // Filled without a selection: nothing is chosen until the user picks an item.
    form.ComboBox1->addItems({"WMV2", "MJPEG"});
    // After this index change, the record holds "codec 1" ahead of the button calls, which follow
    // in click order from Button1 to Button5.
    form.ComboBox1->setCurrentIndex(1);
    for (QPushButton* button :
         {form.Button1, form.Button2, form.Button3, form.Button4, form.Button5})
        button->click();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"shown", "codec 1", "settings", "start frame",
                                                    "stop frame", "reset", "transcode"}));

    EXPECT_FALSE(form.Label1->isVisible());
    // SetFrameLabel is static and works on any label: a non-empty text shows the label and an
    // empty one hides it.
    TvtrTranscodeVideoForm::SetFrameLabel(*form.Label1, "Start Frame Set at 12");
    EXPECT_TRUE(form.Label1->isVisible());
    TvtrTranscodeVideoForm::SetFrameLabel(*form.Label1, "");
    EXPECT_FALSE(form.Label1->isVisible());
    // Button6 closes the window without any host call.
    form.Button6->click();
    EXPECT_FALSE(form.isVisible());
}

// ---------------------------------------------------------------------------------------------
// Enhancements window

class EnhancementsWindow : public ::testing::Test {
protected:
    // The host is attached in the constructor, so each test starts with the window reaching
    // `camera1` and `camera2` through RecordingHosts.
    EnhancementsWindow() { form.SetHost(&host); }

    RecordingHosts host;
    TmsrVideoEnhancementsForm form;
};

TEST_F(EnhancementsWindow, SlidersAndBoxesChangeTheSelectedCamerasPicture)
{
    // From the checks below, TrackBars 0 to 3 are brightness, contrast, saturation and hue, and
    // CheckBox1 and CheckBox2 are grey scale and inverted colours. Camera 1 is selected when the
    // window is made.
    form.TrackBars[0]->setValue(40);
    form.TrackBars[1]->setValue(-20);
    form.CheckBox1->setChecked(true);
    EXPECT_EQ(host.camera1.picture.brightness, 40);
    EXPECT_EQ(host.camera1.picture.contrast, -20);
    EXPECT_TRUE(host.camera1.picture.grayScale);
    EXPECT_EQ(form.Labels[0]->text().toStdString(), "Brightness 40");
    EXPECT_EQ(host.camera2.pictureChanges, 0);

    // Camera 2 selected: the controls show its values, and a change goes to it alone.
    host.camera2.picture.hue = 100;
    host.camera2.picture.invertColors = true;
    // Selecting camera 2 loads its picture into the controls. Its unset brightness shows as 0 and
    // camera 1's grey scale box clears, yet no change is written to either camera.
    form.RadioButton2->setChecked(true);
    EXPECT_EQ(form.TrackBars[3]->value(), 100);
    EXPECT_EQ(form.TrackBars[0]->value(), 0);
    EXPECT_TRUE(form.CheckBox2->isChecked());
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_EQ(host.camera2.pictureChanges, 0); // showing its values changes nothing
    // -256 is accepted as a saturation and goes to camera 2 only; camera 1 keeps its earlier
    // brightness.
    form.TrackBars[2]->setValue(-256);
    EXPECT_EQ(host.camera2.picture.saturation, -256);
    EXPECT_EQ(host.camera1.picture.saturation, 0);
    EXPECT_EQ(host.camera1.picture.brightness, 40);
}

TEST_F(EnhancementsWindow, ResetClearsOnlyTheSelectedCamera)
{
    // The nine fields are given in aggregate order. The third, saturation, is checked through
    // TrackBars[2] after show.
    host.camera1.picture = {10, 20, 30, 40, true, true, true, false, true};
    host.camera2.picture.brightness = 7;
    // Showing the window loads the selected camera's picture into the sliders.
    form.show();
    EXPECT_EQ(form.TrackBars[2]->value(), 30);
    form.Button1->click();
    // Reset clears the four numbers and the first two flags. The last three flags stay as they
    // were set.
    const VideoPicture expected{0, 0, 0, 0, false, false, true, false, true};
    EXPECT_EQ(host.camera1.picture, expected); // flips and deinterlacing are not the window's
    EXPECT_EQ(host.camera2.picture.brightness, 7);
    for (QSlider* slider : form.TrackBars)
        EXPECT_EQ(slider->value(), 0);
    EXPECT_FALSE(form.CheckBox1->isChecked());
}

TEST_F(EnhancementsWindow, TheHistogramIsTheSelectedSourcesAndBlackWithoutOne)
{
    // A one-colour 8 by 4 frame on camera 1, the camera selected by default, so the window has a
    // frame to count.
    host.source = Filled(8, 4, 200, 100, 50);
    host.sourceCamera = 1;
    form.show();
    // The window's picture must equal DrawHistogram over the same frame with default choices, byte
    // for byte.
    const FrameBitmap expected = DrawHistogram(host.source, HistogramChoices{});
    EXPECT_EQ(form.HistogramImage().pixels, expected.pixels);
    // The drawn picture is 256 by 256 and is scaled into the 195 by 100 label rather than cropped.
    const QImage shown = form.Image1->pixmap().toImage();
    EXPECT_EQ(shown.size(), QSize(256, 256));
    EXPECT_TRUE(form.Image1->hasScaledContents());
    EXPECT_EQ(form.Image1->size(), QSize(195, 100));

    // Only "R": the red curve, a red picture.
    form.CheckBox4->setChecked(false);
    form.CheckBox5->setChecked(false);
    HistogramChoices red;
    red.green = red.blue = false;
    EXPECT_EQ(form.HistogramImage().pixels, DrawHistogram(host.source, red).pixels);

    // Camera 2 does not run: black.
    form.RadioButton2->setChecked(true);
    for (uint8_t byte : form.HistogramImage().pixels)
        ASSERT_EQ(byte, 0);
}

// OK closes the window like any other close; the picture the last show drew goes with it.
TEST_F(EnhancementsWindow, OkClosesTheWindowAndDropsItsPicture)
{
    host.source = Filled(8, 4, 200, 100, 50);
    host.sourceCamera = 1;
    form.show();
    // ASSERT, because the empty check after OK means nothing unless show drew something.
    ASSERT_FALSE(form.HistogramImage().Empty());
    form.Button2->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.HistogramImage().Empty());
    // Showing again draws the picture anew from the same frame with default choices.
    form.show();
    EXPECT_EQ(form.HistogramImage().pixels, DrawHistogram(host.source, HistogramChoices{}).pixels);
}

} // namespace
