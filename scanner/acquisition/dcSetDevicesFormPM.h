#pragma once

#include <QDialog>

namespace scanner {

// "Set Video Devices": the capture devices, video sizes and inputs of both cameras. Created once at
// start-up with its caption and client size (327 x 391); its controls come with the commands that
// use it.
class TdcSetDevicesForm : public QDialog {
    Q_OBJECT
public:
    explicit TdcSetDevicesForm(QWidget* parent = nullptr);
};

} // namespace scanner
