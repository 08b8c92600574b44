/*
 * Builds a dialog of live camera settings, one row for each control the camera reports, and
 * decides whether to open it at all. ShowDeviceDialog answers compressors, stopped cameras and
 * cameras without controls with a message; otherwise it builds the dialog in standard or advanced
 * form and runs it modally. Each check box or slider sends its change straight to
 * CameraSource::SetControl and ignores the result, so there is no apply step and OK only closes
 * the dialog. The handlers keep a reference to the camera, which the modal exec keeps in use only
 * while the caller's camera is alive.
 */
#include "scanner/app/msrCameraControlsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSlider>

#include <algorithm>
#include <array>
#include <string>

#include "common/qt/QtConvert.h"
#include "common/qt/StayOnTop.h"
#include "common/qt/WindowFlags.h"

namespace scanner {

namespace {

// The settings every camera knows; the rest belong to the advanced dialog.
bool StandardControl(const std::string& name)
{
    // Names must match exactly, case included: a control called "brightness" would appear only in
    // the advanced dialog.
    static const std::array<const char*, 6> kStandard = {"Brightness", "Contrast", "Saturation",
                                                         "Hue",        "Gamma",    "Sharpness"};
    return std::any_of(kStandard.begin(), kStandard.end(),
                       [&name](const char* standard) { return name == standard; });
}

} // namespace

TmsrCameraControlsDialog::TmsrCameraControlsDialog(platform::CameraSource& camera, bool advanced,
                                                   QWidget* parent)
    : QDialog(parent, common::kDialogFlags)
{
    setWindowTitle(advanced ? "Advanced Camera Controls" : "Camera Controls");
    auto* form = new QFormLayout(this);
    for (const platform::CameraControl& control : camera.Controls()) {
        if (!advanced && !StandardControl(control.name))
            continue;
        // The id is copied so the handlers capture a number, not the loop's control, which does
        // not outlive the loop.
        const uint32_t id = control.id;
        if (control.boolean) {
            auto* box = new QCheckBox(this);
            // The state is set before the connect, so showing the device's current value never
            // echoes it back to the device.
            box->setChecked(control.value != 0);
            // The device takes what it can; the box shows what was asked.
            connect(box, &QCheckBox::toggled, this,
                    [&camera, id](bool on) { (void)camera.SetControl(id, on ? 1 : 0); });
            form->addRow(common::ToQString(control.name), box);
            continue;
        }
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(control.minimum, control.maximum);
        // A step of 0 or less from the device becomes 1; for example, step 0 makes each arrow key
        // move the slider by 1.
        slider->setSingleStep(std::max(control.step, 1));
        slider->setValue(control.value);
        slider->setMinimumWidth(200);
        // Connected after setValue for the same reason as the check box: only the user's moves
        // reach SetControl.
        connect(slider, &QSlider::valueChanged, this,
                [&camera, id](int value) { (void)camera.SetControl(id, value); });
        form->addRow(common::ToQString(control.name), slider);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    form->addRow(buttons);
}

void ShowDeviceDialog(DeviceDialogKind kind, platform::CameraSource& camera,
                      common::MessageSink& messages, QWidget* parent)
{
    // A compressor request gets only this message, whatever state the camera is in.
    if (kind == DeviceDialogKind::Compressor) {
        messages.ShowMessage("The Windows Media Video 8 Compressor Has No Settings",
                             common::MessageIcon::Information);
        return;
    }
    // Both a stopped camera and a running one with an empty control list end here.
    if (!camera.Running() || camera.Controls().empty()) {
        messages.ShowMessage("No Camera Settings Available", common::MessageIcon::Information);
        return;
    }
    // Compressor has already returned, so every kind except Advanced opens the standard, filtered
    // dialog.
    TmsrCameraControlsDialog dialog(camera, kind == DeviceDialogKind::Advanced, parent);
    // Opened from the capture panel, which stays on top.
    common::KeepAboveStayOnTopWindows(dialog);
    dialog.exec();
}

} // namespace scanner
