#pragma once

#include <QDialog>

namespace scanner {

// "Video Capture Panel": the cameras' tool window: devices, video on and off, property dialogs and
// recording. Created once at start-up with its caption and client size (122 x 510); its controls
// come with the commands that use it.
class TdcVideoCapturePanelForm : public QDialog {
    Q_OBJECT
public:
    explicit TdcVideoCapturePanelForm(QWidget* parent = nullptr);
};

} // namespace scanner
