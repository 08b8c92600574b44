#pragma once

#include <QDialog>

#include "scanner/acquisition/video/msrVideoDevices.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

namespace scanner {

class DeviceWindowHost;

// "Set Video Device": the capture device, video size and input of the single camera. Its lists
// are filled by the main window. Every item the user picks goes to the host, the one already
// shown too (the camera may run another), and the host restarts a running camera with it.
class TmsrSetDeviceForm : public QDialog {
    Q_OBJECT
public:
    explicit TmsrSetDeviceForm(QWidget* parent = nullptr);

    // Null: the controls do nothing.
    void SetHost(DeviceWindowHost* host) { m_host = host; }
    // Camera 1's device, size and input lists, without raising a choice.
    void SetCameraLists(const CameraLists& lists);
    // "Video On" / "Video Off".
    void SetVideoCaption(const QString& caption);
    bool DeinterlaceChecked() const;

    QGroupBox* GroupBox1 = nullptr;
    QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr, *ComboBox4 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton *Button2 = nullptr, *Button1 = nullptr;

private:
    DeviceWindowHost* m_host = nullptr;
};

} // namespace scanner
