#pragma once

#include "builder/app/gtToolWindowParts.h"

#include "builder/app/BuilderHost.h"
#include "builder/core/msrPreSmoothDataPM.h"
#include "common/RunGuarded.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace builder {

// The "Smooth Surfaces" window: runs any of the five grid smoothing passes on the raw values of
// the current scan-built model, rebuilds the model through the main window and undoes the last
// apply once. It is created at start-up and shown from Edit > Smooth Surfaces. It changes the
// grid in `state`; `host`, the main window, rebuilds the model, shows the status texts and the
// errors. `parent` is the main window; all three outlive the window.
class TstsSmoothTriangleSurfaceForm : public TgtToolWindow {
public:
    TstsSmoothTriangleSurfaceForm(BuilderState& state, BuilderHost& host, QWidget* parent);

    void FormCreate();
    void FormShow() override;
    void FormClose() override;
    void Button1Click(); // "Close"
    void Button2Click(); // "Apply"
    void Button3Click(); // "Undo"

    // The model the last apply was made on is gone (another model was built, opened or
    // closed): Undo has nothing left to restore.
    void ForgetUndo();
    // The main window's rebuild reached `percent`; the bar shows it while this window's own
    // rebuild runs and ignores rebuilds others asked for.
    void ShowRebuildProgress(int percent);

    // The passes the five boxes select.
    SmoothPasses Passes() const;

    bool SmoothApplied = false;  // an apply was made on the current model
    bool SmoothUndoDone = false; // Undo was used since the last apply or show

    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr,
              *CheckBox4 = nullptr, *CheckBox5 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

private:
    void SetStatus(const QString& text);
    void Rebuild();
    common::GuardedRunner Guarded{[this](const std::string& text) {
        m_rebuilding = false;
        m_host.HandleAppException(text);
    }};

    bool m_rebuilding = false; // the main window's rebuild progress belongs to this window
};

} // namespace builder
