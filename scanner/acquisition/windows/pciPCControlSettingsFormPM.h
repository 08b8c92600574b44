#pragma once

#include <functional>
#include <string>
#include <utility>

#include <QDialog>
#include <QString>

#include "common/Status.h"
#include "scanner/acquisition/rig/pciDeviceControl.h"
#include "scanner/acquisition/rig/pciDeviceInterfaceSettings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
namespace common {
class MessageSink;
}

namespace scanner {

// What the Device Interface Settings window works with; all owned by the caller and outliving
// the window.
struct DeviceInterfaceServices {
    common::MessageSink* messages = nullptr;
    platform::IoBoard* board = nullptr;
    platform::ParallelPort* port = nullptr;
    RigClock* clock = nullptr;
    // The data root with a trailing '/'; empty: chosen at creation the way every program
    // chooses it.
    std::string dataRoot;
    // "settings/mc" failed to load for `reason` (the file and why); empty: said nowhere else.
    std::function<void(const std::string& reason)> loadFailed;
    // "settings/mc" could not be written, for `reason` (the file and why); empty: said nowhere
    // else.
    std::function<void(const std::string& reason)> saveFailed;
    // Asked before "Detect" or the USB "Run" test speaks to the board: true when `command` is
    // refused now (a scan session drives the board; the refusal says so where the program shows
    // its refusals). Empty: never refused.
    std::function<bool(const std::string& command)> refuseWhileScanning;
};

// "Device Interface Settings": the rig's motor and interface settings (parallel port and USB
// board, step rates, direction, drive ratio, driver step mode, step angle, settle time), kept in
// "settings/mc" of the data root: read when the window is created, written whenever it closes.
// The window shows and edits the scanner's record of them (`settings`, which outlives it): each
// control's change goes into the record at once, so the scan session, which steps the turntable
// and switches the outputs through the record, finds them there. A combo box's loaded value
// holds until an item is picked; the drive ratio box's text waits in the record until the box
// is left, or until Start or the close takes it (ApplyMotorSettings).
class TpciPCControlSettingsForm : public QDialog, private RigDisplay {
    Q_OBJECT
public:
    TpciPCControlSettingsForm(DeviceInterfaceSettings& settings,
                              const DeviceInterfaceServices& services, QWidget* parent = nullptr);

    // Event handlers, each callable by itself (tests drive them directly).
    void FormCreate();
    void FormShow();
    void FormClose();
    void Button1Click();
    void Button5Click();
    void ComboBox1Change();
    void TrackBar1Change();
    void RadioButton1Click();
    void RadioButton2Click();
    void Button3Click();
    void TrackBar2Change();
    void RadioButton3Click();
    void RadioButton4Click();
    void Button4Click();
    void ComboBox3Change();
    void ComboBox4Change();
    void TrackBar3Change();
    void Edit1Change();
    void Edit1Exit();
    void CheckBox1Click();

    // Reads "settings/mc" into the rig and the controls. A file that cannot be read (missing or
    // damaged) shows "Settings File Loading Failed" in the Parallel Port page's status, passes
    // the reason on (that page is hidden) and leaves the values as they were; the controls
    // still follow them.
    void LoadMotorSettings();
    // Takes the window's values and rewrites "settings/mc". A drive ratio box that holds no
    // accepted ratio gets the accepted one back and that is saved. A failed write shows
    // "Settings File Saving Failed" in the status and in a warning box, and passes the reason on.
    void SaveMotorSettings();
    // The Default button's values: LPT1, eighth steps, 0.9°, direct drive, clockwise, step rates
    // 50, settle time 100 ms.
    void DefaultMotorSettings();
    // The rig routines on the scanner's rig with this window's board, port, clock and display:
    // detection (the "Detect" button), the Process Settings window's laser and lamp commands and
    // the board's stop at the program's end, which also ends a USB test under way before its
    // round's next command: the stop stays the board's last command.
    bool StepTurntableFrame(int ScanResolution, bool UseParallelPort);
    bool DetectUsbDevice();
    bool CheckParallelPort();
    common::Status SetLaserOutput();
    common::Status SetLampOutput();
    common::Status SendUsbStop();

    // What the rig routines work with: the board, the port, the clock, this window as their
    // display and its message sink. The scan session gets them through the core
    // (ScannerCore::AttachRig).
    RigServices Services();
    // Called whenever the board took a command that switched the laser or the lamp, by
    // detection or by the scan session; the Process Settings window's boxes follow it.
    void SetOutputSwitched(std::function<void(RigOutput, bool)> switched)
    {
        m_outputSwitched = std::move(switched);
    }

    // Components.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr; // "Parallel Port"
    QWidget* TabSheet2 = nullptr; // "USB Port"
    QWidget* TabSheet3 = nullptr; // "Motor"
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button3 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QSlider* TrackBar2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QPushButton* Button4 = nullptr;
    QLabel* Label6 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QComboBox* ComboBox4 = nullptr;
    QSlider* TrackBar3 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button1 = nullptr;

    std::string DataRoot;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // RigDisplay: where the rig routines show what they do.
    void SetUsbStatus(const std::string& text) override;
    void SetStepLabel(const std::string& text) override;
    void ClearBoardInfo() override;
    void AddBoardInfo(const std::string& line) override;
    void SetParallelStatus(const std::string& text) override;
    void PumpEvents() override;
    void OutputSwitched(RigOutput output, bool on) override;

    // Whether `command`, which speaks to the board by itself, is refused now.
    bool RefusedWhileScanning(const std::string& command);
    // `handler` wrapped so that nothing it throws leaves a Qt slot: the failure becomes a box.
    std::function<void()> Guard(void (TpciPCControlSettingsForm::*handler)());

    // The scanner's record the window edits; Rig() is its rig.
    RigState& Rig() { return m_settings.Rig; }
    DeviceInterfaceSettings& m_settings;
    common::MessageSink& m_messages;
    std::function<void(const std::string&)> m_loadFailed;
    std::function<void(const std::string&)> m_saveFailed;
    std::function<bool(const std::string&)> m_refuseWhileScanning;
    platform::IoBoard& m_board;
    platform::ParallelPort& m_port;
    RigClock& m_clock;
    std::function<void(RigOutput, bool)> m_outputSwitched;
    // The board heard its stop (the program ends): the USB test sends nothing more.
    bool m_boardStopped = false;
};

} // namespace scanner
