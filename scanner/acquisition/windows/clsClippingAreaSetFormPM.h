#pragma once

#include <functional>

#include <QDialog>

#include "scanner/acquisition/review/clsAreaOfInterest.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
namespace common {
class MessageSink;
}

namespace scanner {

class AoiWindowHost;

// "Set Area Of Interest": the rectangle of the frame in which the laser line is searched, as four
// sliders and an "Apply" box. It shows and edits `State`, which the main window owns; the rules
// are those of clsAreaOfInterestRules.h. Shown modally by the main window; stays on top of it.
class TclsClippingAreaSetForm : public QDialog {
    Q_OBJECT
public:
    TclsClippingAreaSetForm(AoiWindowState& state, AoiWindowHost& host,
                            common::MessageSink& messages, QWidget* parent = nullptr);

    // Shows the state as it stands now, after other parts changed it; runs no rule.
    void ShowState();

    // Event handlers, each callable by itself (tests drive them directly).
    void TrackBar1Change(int position);
    void TrackBar2Change(int position);
    void TrackBar3Change(int position);
    void TrackBar4Change(int position);
    void CheckBox1Click(bool checked);
    void Button1Click();

    // Components.
    QLabel* Label1 = nullptr; // "Left"
    QSlider* TrackBar1 = nullptr;
    QLabel* Label2 = nullptr; // "Right"
    QSlider* TrackBar2 = nullptr;
    QLabel* Label3 = nullptr; // "Top"
    QSlider* TrackBar3 = nullptr;
    QLabel* Label4 = nullptr; // "Bottom"
    QSlider* TrackBar4 = nullptr;
    QCheckBox* CheckBox1 = nullptr; // "Apply"
    QPushButton* Button1 = nullptr; // "OK"

    AoiWindowState& State;

private:
    // Runs a handler's work guarded, then shows the state it left.
    void Handle(const std::function<void()>& work);

    AoiWindowHost& m_host;
    common::MessageSink& m_messages;
};

} // namespace scanner
