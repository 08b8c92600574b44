#pragma once

#include "builder/app/BuilderHost.h"
#include "common/RunGuarded.h"
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace builder {

struct BuilderState;

// The "Model Metrics" window: the scan header values, the model's counts and the sizes of its
// box in the distance unit, taken when the window is shown (it does not follow later edits),
// and a switch for the bounding box in the view. It is created at start-up and shown from
// View > Model Metrics. `state` holds the model; `host`, the main window and also `parent`,
// shows the errors. Both outlive the window.
class TmmModelMetricsForm : public QDialog {
public:
    TmmModelMetricsForm(BuilderState& state, BuilderHost& host, QWidget* parent);

    void FormShow();
    void CheckBox1Click(); // " Display Bounding Box"
    void Button1Click();   // "OK"

    // The value labels; each shows "NA" until the window is first shown.
    QLabel* Label2 = nullptr;  // Version
    QLabel* Label16 = nullptr; // Scan Type
    QLabel* Label4 = nullptr;  // Camera Type
    QLabel* Label6 = nullptr;  // Camera Resolution
    QLabel* Label8 = nullptr;  // Camera Angle
    QLabel* Label10 = nullptr; // Center Mark
    QLabel* Label12 = nullptr; // Scan Lines
    QLabel* Label14 = nullptr; // Points
    QLabel* Label24 = nullptr; // Vertices
    QLabel* Label26 = nullptr; // Triangles
    QLabel* Label18 = nullptr; // Length
    QLabel* Label20 = nullptr; // Width
    QLabel* Label22 = nullptr; // Depth
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    common::GuardedRunner Guarded{
        [this](const std::string& text) { m_host.HandleAppException(text); }};

    BuilderState& m_state;
    BuilderHost& m_host;
};

} // namespace builder
