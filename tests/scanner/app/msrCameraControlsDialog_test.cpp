// The camera settings dialogs: a slider or box for each setting the device offers, changing it
// on the device at once; the standard dialog only the common settings.
#include "scanner/app/msrCameraControlsDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/RecordingSinks.h"
#include "tests/support/WindowFrame.h"

using namespace scanner;

namespace {

// A camera source whose settings come from `controls` and whose SetControl calls are recorded by
// id in `set`. Running answers from `running`, so a test can show the dialogs without a stream.
class ControlledCamera : public platform::CameraSource {
public:
    std::vector<platform::CameraDevice> Devices() override { return {}; }
    common::Status Start(const platform::CameraRequest&, platform::CameraCallbacks) override
    {
        return common::Status::Ok();
    }
    void Stop() override {}
    bool Running() const override { return running; }
    platform::VideoSize CurrentSize() const override { return {}; }
    bool Interlaced() const override { return false; }
    std::string DeviceName() const override { return "Camera"; }
    std::vector<platform::CameraControl> Controls() override { return controls; }
    common::Status SetControl(uint32_t id, int32_t value) override
    {
        set[id] = value;
        return common::Status::Ok();
    }

    bool running = true;
    // Brightness is the only setting the standard dialog shows. The entry whose last field is
    // true, Auto White Balance, is the one the advanced dialog draws as a check box.
    std::vector<platform::CameraControl> controls{
        {1, "Brightness", -64, 64, 1, 0, 10, false},
        {2, "Exposure", 1, 5000, 1, 150, 150, false},
        {3, "Auto White Balance", 0, 1, 1, 1, 1, true},
    };
    std::map<uint32_t, int32_t> set;
};

// Texts of all QLabel children, in findChildren order.
std::vector<std::string> Labels(const QDialog& dialog)
{
    std::vector<std::string> names;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        names.push_back(label->text().toStdString());
    return names;
}

TEST(CameraControlsDialog, TheStandardDialogShowsTheCommonSettingsAndChangesThemAtOnce)
{
    ControlledCamera camera;
    TmsrCameraControlsDialog dialog(camera, false);
    // Exposure and Auto White Balance are left out of the standard dialog.
    EXPECT_EQ(Labels(dialog), std::vector<std::string>{"Brightness"});
    const QList<QSlider*> sliders = dialog.findChildren<QSlider*>();
    ASSERT_EQ(sliders.size(), 1);
    EXPECT_EQ(sliders[0]->minimum(), -64);
    EXPECT_EQ(sliders[0]->value(), 10);
    // Moving the slider alone sends SetControl for id 1 at once.
    sliders[0]->setValue(-20);
    EXPECT_EQ(camera.set[1], -20);
}

TEST(CameraControlsDialog, TheAdvancedDialogShowsEverySettingOnOffOnesAsBoxes)
{
    ControlledCamera camera;
    TmsrCameraControlsDialog dialog(camera, true);
    // Two sliders for Brightness and Exposure, one box for the on/off setting.
    EXPECT_EQ(dialog.findChildren<QSlider*>().size(), 2);
    const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0]->isChecked());
    boxes[0]->setChecked(false);
    // Unchecking sends 0 to the device.
    EXPECT_EQ(camera.set[3], 0);
}

// A dialog over the capture panel, closed by its OK or its close box; it offers no minimise or
// maximise button.
TEST(CameraControlsDialog, ItsTitleBarHasTheWindowMenuAndTheCloseBoxOnly)
{
    ControlledCamera camera;
    for (const bool advanced : {false, true}) {
        TmsrCameraControlsDialog dialog(camera, advanced);
        // Both dialog kinds must have the same frame as a sizeable dialog.
        EXPECT_EQ(Describe(FrameOf(dialog)), Describe(frames::kSizeableDialog));
    }
}

TEST(CameraControlsDialog, WithoutAStreamOrForTheCompressorABoxSaysThereIsNothing)
{
    ControlledCamera camera;
    // A camera without a running stream leaves the standard dialog with nothing to offer.
    camera.running = false;
    RecordingMessageSink messages;
    ShowDeviceDialog(DeviceDialogKind::Standard, camera, messages, nullptr);
    ShowDeviceDialog(DeviceDialogKind::Compressor, camera, messages, nullptr);
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"No Camera Settings Available",
                                        "The Windows Media Video 8 Compressor Has No Settings"}));
    // Neither box changes any setting on the device.
    EXPECT_TRUE(camera.set.empty());
}

} // namespace
