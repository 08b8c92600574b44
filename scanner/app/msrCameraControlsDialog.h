#pragma once

#include <QDialog>

#include "common/MessageSink.h"
#include "platform/video/CameraSource.h"
#include "scanner/acquisition/video/msrVideoComponent.h"

namespace scanner {

// A camera's settings as the device offers them (brightness, contrast, exposure, ...): a slider
// or a check box each, changed on the running device at once. The standard dialog shows the
// settings every camera knows, the advanced one all of them.
class TmsrCameraControlsDialog : public QDialog {
    Q_OBJECT
public:
    TmsrCameraControlsDialog(platform::CameraSource& camera, bool advanced,
                             QWidget* parent = nullptr);
};

// The dialog a component's ShowDeviceDialog asks for: the camera's settings, or (a compressor's)
// a box saying the one offered has none. A camera that runs no stream or has no settings says so.
void ShowDeviceDialog(DeviceDialogKind kind, platform::CameraSource& camera,
                      common::MessageSink& messages, QWidget* parent);

} // namespace scanner
