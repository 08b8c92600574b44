#pragma once

#include <functional>
#include <string>

#include <QDialog>

#include "scanner/acquisition/review/clsCompileSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
namespace common {
class MessageSink;
}

namespace scanner {

class CompileSettingsHost;

// What the Scan Compile Settings window works with; owned by the caller and outliving it.
struct CompilerSettingsServices {
    common::MessageSink* messages = nullptr;
    // The data root with a trailing '/'; empty: chosen at creation the way every program chooses
    // it.
    std::string dataRoot;
};

// "Scan Compile Settings": the review of a stopped session's frames and the settings its compile
// uses (camera angle, turntable centre, isolation level, orientation and fold), the start and
// stop markers, and the way to the area of interest. It shows and edits `State`, which the main
// window owns and the session reads; the rules are those of clsCompileSettingsRules.h, and the
// window only mirrors the state. The values are kept in "settings/scs": read when the window is
// created, written whenever it closes. Stays on top of the main window.
class TclsCompilerSettingsForm : public QDialog {
    Q_OBJECT
public:
    TclsCompilerSettingsForm(CompileSettingsState& state, CompileSettingsHost& host,
                             const CompilerSettingsServices& services, QWidget* parent = nullptr);

    // Shows the state as it stands now, after other parts changed it; runs no rule.
    void ShowState();

    // Event handlers, each callable by itself (tests drive them directly).
    void FormCreate();
    void FormClose();
    void TrackBar1Change(int position);
    void TrackBar2Change(int position);
    void TrackBar3Change(int position);
    void TrackBar4Change(int position);
    void ComboBox1Change(int index);
    void CheckBox1Click(bool checked);
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button1Click();
    void Timer1Timer();
    // The end of "No Scan Frame"'s time on the result label.
    void ResultTimerTimer();

    std::string SettingsFile() const { return DataRoot + "settings/scs"; }

    // Components.
    QLabel* Label1 = nullptr;       // "Angle Deg."
    QSlider* TrackBar1 = nullptr;   // camera angle
    QLabel* Label2 = nullptr;       // "Position"
    QSlider* TrackBar2 = nullptr;   // turntable centre
    QPushButton* Button3 = nullptr; // "Start"
    QPushButton* Button4 = nullptr; // "Stop"
    QLabel* Label7 = nullptr;       // "Result"
    QLabel* Label3 = nullptr;       // "Frame"
    QSlider* TrackBar3 = nullptr;   // "Goto Frame"
    QLabel* Label4 = nullptr;       // "Level"
    QSlider* TrackBar4 = nullptr;   // scan line isolation
    QComboBox* ComboBox1 = nullptr; // orientation
    QCheckBox* CheckBox1 = nullptr; // "Fold Frame"
    QPushButton* Button5 = nullptr; // "Set AOI"
    QPushButton* Button1 = nullptr; // "OK"
    QTimer* Timer1 = nullptr;       // the centre marker, every 10 ms while it runs
    QTimer* ResultTimer = nullptr;  // clears "No Scan Frame"

    CompileSettingsState& State;
    std::string DataRoot;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Runs a handler's work guarded, then shows the state it left.
    void Handle(const std::function<void()>& work);
    void MarkerClicked(bool noScanFrame);

    CompileSettingsHost& m_host;
    common::MessageSink& m_messages;
};

} // namespace scanner
