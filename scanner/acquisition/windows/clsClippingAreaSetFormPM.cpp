/*
 * Builds the Set Area Of Interest dialog and keeps it in step with the AoiWindowState it edits.
 * The constructor lays out four label-and-slider pairs, an Apply box and an OK button, and wires
 * each control to its handler. It then shows the live state. Every handler passes the user's
 * value, with the host, to a rule from clsAreaOfInterestRules through Handle. Handle reports any
 * failure as an error message and then redraws all controls from State. Redrawing blocks the
 * controls' signals, so showing a value never runs a rule again.
 */
#include "scanner/acquisition/windows/clsClippingAreaSetFormPM.h"

#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "common/MessageSink.h"
#include "common/RunGuarded.h"
#include "common/qt/QtConvert.h"
#include "common/qt/WindowFlags.h"
#include "scanner/acquisition/review/clsAreaOfInterestRules.h"
#include "scanner/acquisition/windows/clsSettingsWidgets.h"

using namespace common;

namespace scanner {

namespace {

// Each slider sits under its label; the pairs are stacked in the group.
constexpr int kPairHeight = 48;

// Each pair's slider lies 48 pixels below the previous pair's. For pair 2 the slider's top is 36 +
// 2 * 48 = 132, which is 18 pixels under its label. It starts at the design range and position,
// which ShowState later replaces.
QSlider* MakeSlider(QWidget* group, const char* name, int pair, const SliderValue& design)
{
    auto* slider = Place(new QSlider(Qt::Horizontal, group), name,
                         QRect(12, 36 + pair * kPairHeight, 146, 24));
    slider->setTickPosition(QSlider::NoTicks);
    slider->setRange(design.Min, design.Max);
    slider->setValue(design.Position);
    return slider;
}

// The label takes the pair's upper row: pair 3 sits at y = 18 + 3 * 48 = 162.
QLabel* MakeLabel(QWidget* group, const char* name, int pair, const char* text)
{
    return Place(new QLabel(text, group), name, QRect(12, 18 + pair * kPairHeight, 146, 17));
}

// Signals are blocked so that moving the slider to the state's value does not call a TrackBar
// handler and run the rule again. A maximum below the minimum collapses the range to the minimum:
// Min 10 and Max 5 give 10..10, and Qt then clamps the position into it.
void ShowSlider(QSlider& slider, const SliderValue& value)
{
    const QSignalBlocker quiet(slider);
    slider.setRange(value.Min, std::max(value.Min, value.Max));
    slider.setValue(value.Position);
}

} // namespace

TclsClippingAreaSetForm::TclsClippingAreaSetForm(AoiWindowState& state, AoiWindowHost& host,
                                                 MessageSink& messages, QWidget* parent)
    : QDialog(parent, common::kFixedToolWindowFlags), State(state), m_host(host),
      m_messages(messages)
{
    setObjectName("clsClippingAreaSetForm");
    setWindowTitle("Set Area Of Interest");
    setFont(QFont("Tahoma", 8));
    setFixedSize(182, 286);
    // A default-built state supplies the design ranges and positions the sliders start from,
    // before the real State is shown at the end.
    const AoiWindowState design;

    QGroupBox* group = MakeGroup(this, " Set AOI ", QRect(6, 4, 170, 242));
    Label1 = MakeLabel(group, "Label1", 0, "Left");
    TrackBar1 = MakeSlider(group, "TrackBar1", 0, design.LeftSlider);
    Label2 = MakeLabel(group, "Label2", 1, "Right");
    TrackBar2 = MakeSlider(group, "TrackBar2", 1, design.RightSlider);
    Label3 = MakeLabel(group, "Label3", 2, "Top");
    TrackBar3 = MakeSlider(group, "TrackBar3", 2, design.TopSlider);
    Label4 = MakeLabel(group, "Label4", 3, "Bottom");
    TrackBar4 = MakeSlider(group, "TrackBar4", 3, design.BottomSlider);
    CheckBox1 = Place(new QCheckBox("Apply", group), "CheckBox1", QRect(12, 214, 100, 20));
    Button1 = Place(new QPushButton("OK", this), "Button1", QRect(53, 254, 75, 25));

    // valueChanged fires for drags, keys and programmatic moves alike; ShowSlider's signal
    // blocking keeps the programmatic moves out.
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int v) { TrackBar1Change(v); });
    connect(TrackBar2, &QSlider::valueChanged, this, [this](int v) { TrackBar2Change(v); });
    connect(TrackBar3, &QSlider::valueChanged, this, [this](int v) { TrackBar3Change(v); });
    connect(TrackBar4, &QSlider::valueChanged, this, [this](int v) { TrackBar4Change(v); });
    // clicked, unlike toggled, fires only on user action, so the setChecked in ShowState cannot
    // reach the rule.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) { CheckBox1Click(on); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    FitWidthToTitle(*this);
    // Replaces the design values with State's, so a window opened after other parts changed State
    // shows those changes.
    ShowState();
}

void TclsClippingAreaSetForm::Handle(const std::function<void()>& work)
{
    // The work and the redraw that follows it report failures through the same error message.
    const auto onError = [this](const std::string& text) {
        m_messages.ShowMessage(text, MessageIcon::Error);
    };
    RunGuarded(work, onError);
    // What the work changed before it failed is shown too.
    RunGuarded([this] { ShowState(); }, onError);
}

void TclsClippingAreaSetForm::ShowState()
{
    ShowSlider(*TrackBar1, State.LeftSlider);
    ShowSlider(*TrackBar2, State.RightSlider);
    ShowSlider(*TrackBar3, State.TopSlider);
    ShowSlider(*TrackBar4, State.BottomSlider);
    Label1->setText(ToQString(State.LeftLabel));
    Label2->setText(ToQString(State.RightLabel));
    Label3->setText(ToQString(State.TopLabel));
    Label4->setText(ToQString(State.BottomLabel));
    const QSignalBlocker quiet(CheckBox1);
    CheckBox1->setChecked(State.area.Apply);
}

void TclsClippingAreaSetForm::TrackBar1Change(int position)
{
    // The lambda captures position by reference; Handle runs it at once, while the argument is
    // still alive.
    Handle([&] { MoveAoiSlider(State, m_host, AoiSide::Left, position); });
}

void TclsClippingAreaSetForm::TrackBar2Change(int position)
{
    Handle([&] { MoveAoiSlider(State, m_host, AoiSide::Right, position); });
}

void TclsClippingAreaSetForm::TrackBar3Change(int position)
{
    Handle([&] { MoveAoiSlider(State, m_host, AoiSide::Top, position); });
}

void TclsClippingAreaSetForm::TrackBar4Change(int position)
{
    Handle([&] { MoveAoiSlider(State, m_host, AoiSide::Bottom, position); });
}

void TclsClippingAreaSetForm::CheckBox1Click(bool checked)
{
    // The Apply box goes to SetAoiApply with the host; the redraw then shows whatever check the
    // rule left in State.area.Apply.
    Handle([&] { SetAoiApply(State, m_host, checked); });
}

void TclsClippingAreaSetForm::Button1Click()
{
    // Nothing is stored here: each slider and box change already reached State through its rule as
    // it happened.
    close();
}

} // namespace scanner
