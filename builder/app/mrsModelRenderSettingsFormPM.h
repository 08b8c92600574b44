#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class TgtMainForm;

// The "Render Settings" window: how the model scene draws wires and points. The controls write
// the main window's `renderSettings` at once, and the scene reads them every frame. It is
// created at start-up and shown from View > Render > Settings. `form` is the window's parent
// and outlives it.
class TmrsModelRenderSettingsForm : public QDialog {
public:
    explicit TmrsModelRenderSettingsForm(TgtMainForm* form);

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
    TgtMainForm& m_form;
};
