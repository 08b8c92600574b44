#pragma once

#include <QDialog>

#include "builder/app/gtBuilderServicesPM.h"

class QGroupBox;
class QPushButton;
class TgtMainForm;

// The "Rendering Settings" window: turns the model's material black and loads an environment
// map into the view's fifth texture slot, mapped round the model as a reflection of the
// surroundings. It is created at start-up and shown from the hidden View > Rendering Settings
// item. `form` owns the view and its state and is the window's parent; it outlives the window.
// The file dialog comes from `services`.
class TssShaderSettingsForm : public QDialog {
public:
    TssShaderSettingsForm(TgtMainForm* form, const BuilderServices& services);

    void Button1Click(); // "Button1": the material black
    void Button2Click(); // "Env Map"

    QGroupBox* GroupBox1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

private:
    template <class Work> void Guarded(Work&& work);

    TgtMainForm& m_form;
    BuilderServices m_services;
};
