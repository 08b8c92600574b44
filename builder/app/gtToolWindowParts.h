#pragma once

#include <optional>

#include <QDialog>
#include <QString>

#include "builder/app/gtOpenGLFunctionsPM.h"
#include "builder/core/msrPreSmoothDataPM.h"
#include "common/ProgressSink.h"

class QComboBox;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QSlider;
class QWidget;

namespace builder {

class BuilderHost;
struct BuilderState;

// A tool window of the builder: on top of the main window, fixed in size, with only the title
// bar's close button. FormShow runs when the program shows it (not when the desktop merely
// brings it back), FormClose whenever it closes, also by its close box or Escape. `state` is the
// builder's shared state the window edits, `host` the main window that owns the view; `parent`
// is the main window. All three outlive the window.
class TgtToolWindow : public QDialog {
public:
    TgtToolWindow(BuilderState& state, BuilderHost& host, QWidget* parent);

    virtual void FormShow() = 0;
    virtual void FormClose() = 0;

protected:
    // Ends the tool's edit mode as the window closes: `title` on the window, `toolOpen` false,
    // the view out of tool mode and its draw data built again at the next paint.
    void LeaveEditMode(const QString& title, bool& toolOpen);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    BuilderState& m_state;
    BuilderHost& m_host;
};

// Pieces the model tool windows (Smooth Surfaces, Soften Surfaces, Adjustments, Delete Surfaces,
// Distance Measurement) share.

// Moves a window's bar as a job reports its percent; a tool job cannot be cancelled.
class BarProgress : public common::ProgressSink {
public:
    explicit BarProgress(QProgressBar& bar) : m_bar(bar) {}
    void SetJob(const std::string&) override {}
    void SetStatus(const std::string&) override {}
    void SetPercent(int percent) override;
    bool Cancelled() const override { return false; }

private:
    QProgressBar& m_bar;
};

// A sunken horizontal line between groups of controls.
QFrame* BevelLine(QWidget* parent);

// The pass choice of the Smooth Surfaces and Soften Surfaces windows: a group titled `title`
// with "Horizontal" Low/High, "Vertical" Low/High and "Subtract Data".
struct PassControls {
    QGroupBox* group = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr,
              *CheckBox4 = nullptr, *CheckBox5 = nullptr;
};
PassControls MakePassControls(QWidget* parent, const QString& title);

// The passes the five boxes of MakePassControls choose, in their order.
SmoothPasses ChosenPasses(const QCheckBox& horizontalLow, const QCheckBox& horizontalHigh,
                          const QCheckBox& verticalLow, const QCheckBox& verticalHigh,
                          const QCheckBox& subtractData);

// A tool window's progress bar: 0 .. 100, at 0, without text.
QProgressBar* MakeToolProgressBar(QWidget* parent);

// Puts a tool window's bar back to 0 and paints it at once: a new opening or stroke does not
// show the last run's end.
void ShowBarAtStart(QProgressBar& bar);

// Shows `text` in panel 2 of the main window's status bar at once (refusals and hints).
void ShowToolStatus(BuilderHost& host, const QString& text);

// The isolation editor of Delete Surfaces and Distance Measurement: a list of the six limits, a
// slider for the chosen one and the Apply and Reset All buttons. The limits themselves are the
// shared state's; the main window draws and picks with them.

// Empties `list`, shows "Select Item" and offers "Top", "Bottom", "Right", "Left", "Front" and
// "Back".
void FillIsolationList(QComboBox& list);

// The limit `list` has chosen; nullopt when none is.
std::optional<IsolationSide> ChosenIsolationSide(const QComboBox& list);

// Gives `slider` the range of the chosen limit and shows the limit's value; nothing without a
// choice.
void ShowIsolationLimit(const QComboBox& list, QSlider& slider, BuilderState& state);

// The chosen limit := the slider's position (no choice: no limit changes); then the draw data
// is built again with the limits.
void ApplyIsolationLimit(const QComboBox& list, const QSlider& slider, BuilderState& state,
                         BuilderHost& host);

// Every limit back to its default; then the draw data is built again.
void ResetAllIsolationLimits(BuilderHost& host);

} // namespace builder
