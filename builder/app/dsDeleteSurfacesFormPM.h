#pragma once

#include "builder/app/BuilderHost.h"
#include "builder/app/gtToolWindowParts.h"
#include "common/RunGuarded.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;

namespace builder {

// The "Delete Surfaces" window, the model's eraser. While it is open, Ctrl and a left drag over
// the view hide the triangles under a square brush (or bring hidden ones back with "Rebuild
// Brush"); the main window picks them. The window sets the brush, edits the six isolation
// limits that restrict drawing and picking to a box around the model, can show the bounding box
// and undoes the last stroke. Closing it writes the hidden triangles into the point grid as
// deleted points. It is created at start-up and shown from Edit > Delete Surfaces.
//
// The brush (`deleteBrush`) and the limits (`isolation`) are fields of `state`; the main window
// (`host`, also `parent`) picks and draws with them, and the controls write them at once. All
// three outlive the window.
class TdsDeleteSurfacesForm : public TgtToolWindow {
public:
    TdsDeleteSurfacesForm(BuilderState& state, BuilderHost& host, QWidget* parent);

    void FormCreate();
    void FormShow() override;
    void FormClose() override;
    void TrackBar1Change(); // brush size
    void ComboBox1Change(); // the limit TrackBar2 edits
    void CheckBox1Click();  // "Rebuild Brush"
    void CheckBox2Click();  // "Display Bounding Box"
    void CheckBox3Click();  // "Delete All Through"
    void Button1Click();    // "Close"
    void Button2Click();    // "Undo"
    void Button3Click();    // "Reset All"
    void Button4Click();    // "Apply"

    // Shows `percent` (0 .. 100) on the progress bar at once.
    void SetProgress(int percent);

    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr;
    QSlider *TrackBar1 = nullptr, *TrackBar2 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

private:
    common::GuardedRunner Guarded{
        [this](const std::string& text) { m_host.HandleAppException(text); }};
};

} // namespace builder
