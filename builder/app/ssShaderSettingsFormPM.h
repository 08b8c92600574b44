#pragma once

#include "builder/app/BuilderHost.h"
#include "common/RunGuarded.h"
#include <QDialog>

class QGroupBox;
class QPushButton;

namespace builder {

struct BuilderState;

// The "Rendering Settings" window: turns the model's material black and loads an environment
// map into the view's fifth texture slot, mapped round the model as a reflection of the
// surroundings. It is created at start-up and shown from the hidden View > Rendering Settings
// item. It sets the material in `state`; `host`, the main window and also `parent`, owns the
// view, sends the material and asks for the picture. Both outlive the window.
class TssShaderSettingsForm : public QDialog {
public:
    TssShaderSettingsForm(BuilderState& state, BuilderHost& host, QWidget* parent);

    void Button1Click(); // "Button1": the material black
    void Button2Click(); // "Env Map"

    QGroupBox* GroupBox1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

private:
    common::GuardedRunner Guarded{
        [this](const std::string& text) { m_host.HandleAppException(text); }};

    BuilderState& m_state;
    BuilderHost& m_host;
};

} // namespace builder
