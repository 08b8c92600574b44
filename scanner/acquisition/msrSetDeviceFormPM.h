#pragma once

#include <QDialog>

namespace scanner {

// "Set Video Device": the capture device, video size and input of the single camera. Created once
// at start-up with its caption and client size (327 x 211); its controls come with the commands
// that use it.
class TmsrSetDeviceForm : public QDialog {
    Q_OBJECT
public:
    explicit TmsrSetDeviceForm(QWidget* parent = nullptr);
};

} // namespace scanner
