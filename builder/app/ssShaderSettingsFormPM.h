#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;
class TgtMainForm;

// The "Rendering Settings" window: turns the model's material black and loads an environment
// map into the view's fifth texture slot, mapped round the model as a reflection of the
// surroundings. It is created at start-up and shown from the hidden View > Rendering Settings
// item. `form` owns the view and its state, asks for the picture and is the window's parent; it
// outlives the window.
class TssShaderSettingsForm : public QDialog {
public:
    explicit TssShaderSettingsForm(TgtMainForm* form);

    void Button1Click(); // "Button1": the material black
    void Button2Click(); // "Env Map"

    QGroupBox* GroupBox1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

private:
    template <class Work> void Guarded(Work&& work);

    TgtMainForm& m_form;
};
