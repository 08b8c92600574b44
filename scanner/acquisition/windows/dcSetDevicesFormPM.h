#pragma once

#include <QDialog>

#include "scanner/acquisition/video/msrVideoDevices.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

namespace scanner {

class DeviceWindowHost;

// "Set Video Devices": the capture devices, video sizes and inputs of both cameras. Its lists
// are filled by the main window. Every item the user picks goes to the host, the one already
// shown too (the camera may run another), and the host restarts a running camera with it.
class TdcSetDevicesForm : public QDialog {
    Q_OBJECT
public:
    explicit TdcSetDevicesForm(QWidget* parent = nullptr);

    // Null: the controls do nothing.
    void SetHost(DeviceWindowHost* host) { m_host = host; }
    // Camera `camera`'s (1 or 2) device, size and input lists, without raising a choice.
    void SetCameraLists(int camera, const CameraLists& lists);
    // Camera 1's selected device (-1: none).
    int Camera1Selection() const;

    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;
    QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr, *ComboBox5 = nullptr;
    QComboBox *ComboBox3 = nullptr, *ComboBox4 = nullptr, *ComboBox6 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button1 = nullptr;

private:
    DeviceWindowHost* m_host = nullptr;
};

} // namespace scanner
