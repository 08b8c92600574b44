#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace builder {

struct BuilderState;

// The "Render Settings" window: how the model scene draws wires and points. The controls write
// `renderSettings` of `state` at once, and the scene reads them every frame. It is created at
// start-up and shown from View > Render > Settings. `state` and `parent`, the main window,
// outlive it.
class TmrsModelRenderSettingsForm : public QDialog {
public:
    TmrsModelRenderSettingsForm(BuilderState& state, QWidget* parent);

    void FormCreate();
    void CheckBox1Click();  // "Texturable Wire"
    void CheckBox2Click();  // "Single Shade"
    void TrackBar1Change(); // point size
    void TrackBar2Change(); // wire width
    void Button1Click();    // "OK"

    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr;
    QSlider *TrackBar1 = nullptr, *TrackBar2 = nullptr; // 1 .. 20 each
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QPushButton* Button1 = nullptr;

private:
    BuilderState& m_state;
};

} // namespace builder
