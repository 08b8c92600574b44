#pragma once

#include "builder/app/gtToolWindowParts.h"

#include "builder/app/BuilderHost.h"
#include "builder/core/stnSmoothTriangleNormalsPM.h"
#include "common/RunGuarded.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;

namespace builder {

// The "Soften Surfaces" window: averages the current model's face normals on the normal grid
// with any of the five passes (no vertex moves), undoes the last apply once, and sets the shine
// of the surface material. It is created at start-up and shown from Appearence > Soften Surface,
// which prepares a fresh normal grid. It changes the model and the material in `state`; `host`,
// the main window, owns the view, shows the status texts and the errors. `parent` is the main
// window; all three outlive the window.
class TsmsSoftenModelSurfacesForm : public TgtToolWindow {
public:
    TsmsSoftenModelSurfacesForm(BuilderState& state, BuilderHost& host, QWidget* parent);

    void FormCreate();
    void FormShow() override;
    void FormClose() override;
    void Button1Click(); // "Close"
    void Button2Click(); // "Apply"
    void Button3Click(); // "Undo"
    void TrackBar1Change();

    // The model the last apply was made on is gone (another model was built, opened or
    // closed): Undo has nothing left to restore.
    void ForgetUndo();

    // The passes the five boxes select.
    SoftenPasses Passes() const;

    bool SoftenApplied = false;  // an apply since the window was shown, not undone
    bool SoftenUndoDone = false; // Undo was used since the last apply or show

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr,
              *CheckBox4 = nullptr, *CheckBox5 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QSlider* TrackBar1 = nullptr; // material shininess, 0 .. 127

private:
    void SetStatus(const QString& text);
    common::GuardedRunner Guarded{
        [this](const std::string& text) { m_host.HandleAppException(text); }};
};

} // namespace builder
