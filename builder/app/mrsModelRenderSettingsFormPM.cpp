/*
 * Builds the Render Settings dialog, whose two check boxes and two 1 to 20 sliders each write one
 * field of the shared renderSettings as soon as they change. FormCreate runs once from the
 * constructor after the signals are connected, and it pushes the starting control values into that
 * state.
 */
#include "builder/app/mrsModelRenderSettingsFormPM.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "builder/commands/BuilderState.h"
#include "common/qt/WindowFlags.h"

namespace builder {

namespace {

// Both sliders and their starting values use this range.
constexpr int kSmallest = 1; // pixels, point size and wire width
constexpr int kLargest = 20;

// A group with a 1 .. 20 slider and the label that shows its position.
QGroupBox* SizeGroup(QWidget* parent, const char* title, QSlider*& slider, QLabel*& label)
{
    auto* group = new QGroupBox(title, parent);
    slider = new QSlider(Qt::Horizontal, group);
    slider->setRange(kSmallest, kLargest);
    label = new QLabel(group);
    label->setMinimumWidth(24);
    auto* row = new QHBoxLayout(group);
    row->addWidget(slider);
    row->addWidget(label);
    return group;
}

} // namespace

TmrsModelRenderSettingsForm::TmrsModelRenderSettingsForm(BuilderState& state, QWidget* parent)
    : QDialog(parent, common::kFixedToolWindowFlags), m_state(state)
{
    setObjectName("mrsModelRenderSettingsForm");
    setWindowTitle("Render Settings");

    CheckBox1 = new QCheckBox("Texturable Wire", this);
    // Texturable Wire is checked before its signal is connected, so no toggled slot runs here;
    // FormCreate carries the value over instead.
    CheckBox1->setChecked(true);
    CheckBox2 = new QCheckBox("Single Shade", this);
    QGroupBox* pointBox = SizeGroup(this, " Point Size ", TrackBar1, Label1);
    pointBox->setObjectName("GroupBox1");
    TrackBar1->setObjectName("TrackBar1");
    QGroupBox* wireBox = SizeGroup(this, " Wire Width", TrackBar2, Label2);
    wireBox->setObjectName("GroupBox2");
    TrackBar2->setObjectName("TrackBar2");
    Button1 = new QPushButton("OK", this);
    Button1->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckBox1);
    layout->addWidget(CheckBox2);
    layout->addWidget(pointBox);
    layout->addWidget(wireBox);
    layout->addWidget(Button1, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    connect(TrackBar2, &QSlider::valueChanged, this, [this] { TrackBar2Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    FormCreate();
}

void TmrsModelRenderSettingsForm::FormCreate()
{
    // After setRange(1, 20) each slider already sits at 1, so this setValue emits no valueChanged,
    // and the handlers below have to be called by hand.
    TrackBar1->setValue(kSmallest);
    TrackBar2->setValue(kSmallest);
    Label1->setText(QString::number(kSmallest));
    Label2->setText(QString::number(kSmallest));
    // The scene starts with what the controls show.
    CheckBox1Click();
    // Calling each handler writes the unchanged control values into renderSettings, because no
    // signal fired for them.
    CheckBox2Click();
    TrackBar1Change();
    TrackBar2Change();
}

void TmrsModelRenderSettingsForm::CheckBox1Click()
{
    m_state.renderSettings.TexturableWire = CheckBox1->isChecked();
}

void TmrsModelRenderSettingsForm::CheckBox2Click()
{
    m_state.renderSettings.SingleShade = CheckBox2->isChecked();
}

void TmrsModelRenderSettingsForm::TrackBar1Change()
{
    // The label and the state field are updated together from the same slider value, so the number
    // shown always matches the size that is drawn.
    Label1->setText(QString::number(TrackBar1->value()));
    m_state.renderSettings.PointSize = TrackBar1->value();
}

void TmrsModelRenderSettingsForm::TrackBar2Change()
{
    Label2->setText(QString::number(TrackBar2->value()));
    m_state.renderSettings.WireWidth = TrackBar2->value();
}

void TmrsModelRenderSettingsForm::Button1Click()
{
    // Closing only hides the dialog; every setting was already written at the moment it changed.
    close();
}

} // namespace builder
