#pragma once

#include <functional>

#include <QDialog>

class QGroupBox;
class QPushButton;

namespace scanner {

// What the panel's buttons do: the main window's operations of the same names. An empty one does
// nothing.
struct ScanSessionPanelActions {
    std::function<void()> process;  // show the Process Settings window
    std::function<void()> compiler; // SetForRecompile
    std::function<void()> initialize;
    std::function<void()> start;
    std::function<void()> stop;
    std::function<void()> compile;
    std::function<void()> cancel;
};

// "Scan Session Panel": the scan session's tool window: the settings buttons and the session
// commands. Created once at start-up with its caption and client size (122 x 299); the main
// window gives it its actions.
class TmsrScanSessionPanelForm : public QDialog {
    Q_OBJECT
public:
    explicit TmsrScanSessionPanelForm(QWidget* parent = nullptr);

    void SetActions(ScanSessionPanelActions actions) { m_actions = std::move(actions); }

    // Components.
    QGroupBox* GroupBox1 = nullptr; // " Settings "
    QPushButton* Button1 = nullptr; // "Process"
    QPushButton* Button2 = nullptr; // "Compiler"
    QGroupBox* GroupBox2 = nullptr; // " Scan Session "
    QPushButton* Button3 = nullptr; // "Initialize"
    QPushButton* Button4 = nullptr; // "Start"
    QPushButton* Button5 = nullptr; // "Stop"
    QPushButton* Button6 = nullptr; // "Compile Scan"
    QPushButton* Button7 = nullptr; // "Cancel"

private:
    QPushButton* AddButton(QWidget* group, const char* name, const char* caption, int top,
                           std::function<void()> ScanSessionPanelActions::*action);

    ScanSessionPanelActions m_actions;
};

} // namespace scanner
