#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QGroupBox;
class QPushButton;

namespace scanner {

class CapturePanelHost;

// "Video Capture Panel": the cameras' tool window: devices, video on and off, property dialogs
// and recording, in a single-camera or a dual-camera layout. Its buttons go to the host; the
// main window sets their captions and the layout.
class TdcVideoCapturePanelForm : public QDialog {
    Q_OBJECT
public:
    explicit TdcVideoCapturePanelForm(QWidget* parent = nullptr);

    // Null: the buttons do nothing.
    void SetHost(CapturePanelHost* host) { m_host = host; }
    // The single-camera layout (client height 333) or the dual-camera one (410).
    void ApplyLayout(bool dual);

    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr;
    QPushButton *Button3 = nullptr, *Button1 = nullptr, *Button2 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr; // "Hide Video 1", "Hide Video 2"
    QPushButton *Button4 = nullptr, *Button5 = nullptr, *Button6 = nullptr, *Button7 = nullptr,
                *Button8 = nullptr;
    QFrame *Bevel1 = nullptr, *Bevel2 = nullptr;
    QPushButton *Button9 = nullptr, *Button10 = nullptr, *Button11 = nullptr;
    QFrame* Bevel3 = nullptr;

private:
    void Connect(QPushButton* button, void (CapturePanelHost::*handler)());
    void Connect(QPushButton* button, void (CapturePanelHost::*handler)(bool), bool advanced);

    CapturePanelHost* m_host = nullptr;
};

} // namespace scanner
