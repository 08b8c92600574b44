#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QDialog>

#include "scanner/acquisition/rig/clsMemorySizeRange.h"
#include "scanner/acquisition/rig/clsProcessSettingsFile.h"
#include "scanner/acquisition/rig/pciDeviceControl.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
namespace common {
class MessageSink;
}

namespace scanner {

class TpciPCControlSettingsForm;

// What the Process Settings window works with; owned by the caller and outliving the window.
struct ProcessSettingsServices {
    common::MessageSink* messages = nullptr;
    // The machine's memory: the slider's range and the free-memory check.
    MemoryProbe memory;
    // The data root with a trailing '/'; empty: chosen at creation the way every program
    // chooses it.
    std::string dataRoot;
    // The main window's status panel `panel` shows `text`; empty: shown nowhere.
    std::function<void(int panel, const std::string& text)> showStatus;
    // The main window's status panel `panel` is cleared when it still shows `text`; empty: the
    // texts stay.
    std::function<void(int panel, const std::string& text)> withdrawStatus;
    // "settings/ps" failed to load for `reason` (the file and why); empty: said nowhere else.
    std::function<void(const std::string& reason)> loadFailed;
    // "settings/ps" could not be written, for `reason` (the file and why); empty: said nowhere
    // else.
    std::function<void(const std::string& reason)> saveFailed;
    // Asked before a laser or lamp click goes to the board: true when the switch to `on` is
    // taken to go out later (a turntable step is under way, whose later pulses would undo it);
    // the box then follows once the board has it (ShowOutput). Empty: always sent at once.
    std::function<bool(RigOutput output, bool on)> holdOutputSwitch;
};

// "Process Settings": the choices that shape a scan session (PC control and its interface, the
// frame buffer, frames per turn, the stack filter, the frame format in memory, the kind of scan)
// and the laser and lamp switches. They are kept in "settings/ps" of the data root: read when the
// window is created, written whenever it closes. The window shows and edits the scanner's record
// of them (`settings`, which outlives it): each control's change goes into the record at once,
// and the session reads the record at the moment of use. `settings.MemorySizeMB` is always where
// the memory slider stands, and the slider reaches from 256 MB to what this machine can give a
// buffer (MemorySizeRangeFor). The laser and lamp boxes switch the scanner's rig (`rig`), whose
// motor values the resolution check uses; the commands go to the board through the Device
// Interface Settings window (`deviceForm`). The two boxes show the outputs as the board has them:
// a click that does not reach the board leaves its box as it was and says why in status panel 2,
// and a scan session that switches the outputs moves the boxes with them (ShowOutput).
class TclsProcessSettingsForm : public QDialog {
    Q_OBJECT
public:
    TclsProcessSettingsForm(ProcessSettings& settings, RigState& rig,
                            const ProcessSettingsServices& services,
                            TpciPCControlSettingsForm* deviceForm, QWidget* parent = nullptr);

    // The Device Interface Settings window, when it is created after this one.
    void SetDeviceForm(TpciPCControlSettingsForm* deviceForm) { m_deviceForm = deviceForm; }

    // Event handlers, each callable by itself (tests drive them directly).
    void FormCreate();
    void FormShow();
    void FormClose();
    void CheckBox1Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void RadioButton4Click();
    void TrackBar1Change();
    void ComboBox1Change();
    void ComboBox2Change();
    void ComboBox3Change();
    void RadioButton7Click();
    void RadioButton8Click();
    void RadioButton5Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void Button2Click();
    void Button1Click();

    // Reads "settings/ps" into the record and the controls; a memory size outside the slider's
    // range is moved into it, and the next close writes it so. A file that cannot be read
    // (missing or damaged) shows "Process Settings File Loading Failed", passes the reason on and
    // changes nothing.
    void LoadProcessSettings();
    // Takes the values from the controls (a combo box without a selected item keeps its value)
    // and rewrites "settings/ps"; a failure shows "Process Settings File Saving Failed" and passes
    // the reason on.
    void SaveProcessSettings();
    // With "Parallel Port" checked, warns when ScanResolution is not below the motor's pulses per
    // turntable turn (StepMode × StepAngleSteps × DriveRatio, rounded half to even).
    void ValidateScanResolution();
    // The board took a laser or lamp command from elsewhere (detection, the scan session): its
    // box follows.
    void ShowOutput(RigOutput output, bool on);

    // Components.
    QCheckBox* CheckBox1 = nullptr;       // "PC Control"
    QRadioButton* RadioButton1 = nullptr; // "Parallel Port"
    QRadioButton* RadioButton2 = nullptr; // "USB Port"
    QPushButton* Button2 = nullptr;       // "Configure"
    QRadioButton* RadioButton3 = nullptr; // "Hard Disc"
    QRadioButton* RadioButton4 = nullptr; // "System Memory"
    QLabel* Label1 = nullptr;             // "Memory Size"
    QSlider* TrackBar1 = nullptr;
    QLabel* Label2 = nullptr;             // "Available Memory"
    QComboBox* ComboBox1 = nullptr;       // frames per turn
    QComboBox* ComboBox2 = nullptr;       // stack filter
    QComboBox* ComboBox3 = nullptr;       // frame format
    QRadioButton* RadioButton7 = nullptr; // "Geometry"
    QRadioButton* RadioButton8 = nullptr; // "Texture"
    QRadioButton* RadioButton5 = nullptr; // "Contour", shown by the scanner's start-up
    QCheckBox* CheckBox2 = nullptr;       // "Laser On"
    QCheckBox* CheckBox3 = nullptr;       // "Lamp On"
    QPushButton* Button1 = nullptr;       // "OK"

    std::string DataRoot;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int64_t AvailableMemoryMB() const;
    // The slider's range from the machine's physical memory.
    void SetMemorySizeRange();
    std::function<void()> Guard(void (TclsProcessSettingsForm::*handler)());
    // A click on the laser or lamp box: the output follows the box when the board takes the
    // command; otherwise the box goes back and panel 2 says why.
    void SwitchOutput(RigOutput output);
    QCheckBox* OutputBox(RigOutput output) const;
    // The board took a command for `output`: a status text saying it could not is settled.
    void WithdrawNotSwitched(RigOutput output);

    ProcessSettings& m_settings;
    RigState& m_rig;
    common::MessageSink& m_messages;
    MemoryProbe m_memory;
    std::function<void(int, const std::string&)> m_showStatus;
    std::function<void(int, const std::string&)> m_withdrawStatus;
    std::function<void(const std::string&)> m_loadFailed;
    std::function<void(const std::string&)> m_saveFailed;
    std::function<bool(RigOutput, bool)> m_holdOutputSwitch;
    TpciPCControlSettingsForm* m_deviceForm;
};

} // namespace scanner
