#include "builder/app/taTextureAdjustmentFormPM.h"

#include <string>
#include <utility>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "builder/app/BuilderHost.h"
#include "builder/commands/BuilderState.h"
#include "common/RunGuarded.h"

using namespace common;

namespace builder {

namespace {

constexpr int kClientWidth = 242;
constexpr int kClientHeight = 224;
constexpr int kFullTurn = 360;

QSlider* Slider(QWidget* parent, const char* name)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setTickPosition(QSlider::NoTicks);
    slider->setSingleStep(1);
    return slider;
}

} // namespace

TtaTextureAdjustmentForm::TtaTextureAdjustmentForm(BuilderState& state, BuilderHost& host,
                                                   QWidget* parent)
    : TgtToolWindow(state, host, parent)
{
    setObjectName("taTextureAdjustmentForm");
    setWindowTitle("Adjust Texture");

    GroupBox1 = new QGroupBox(" Adjust Texture ", this);
    GroupBox1->setObjectName("GroupBox1");
    Label1 = new QLabel("Radial Angle", GroupBox1);
    TrackBar1 = Slider(GroupBox1, "TrackBar1");
    TrackBar1->setRange(0, kFullTurn);
    TrackBar1->setValue(0);
    TrackBar1->setTickInterval(1);
    Label2 = new QLabel("Deg.", GroupBox1);
    Label2->setMinimumWidth(52);
    Label3 = new QLabel("Vertical", GroupBox1);
    TrackBar2 = Slider(GroupBox1, "TrackBar2");
    TrackBar2->setRange(0, 0);
    TrackBar2->setValue(0);
    Label4 = new QLabel("Level", GroupBox1);
    Label4->setMinimumWidth(52);
    auto* adjust = new QGridLayout(GroupBox1);
    adjust->addWidget(Label1, 0, 0, 1, 2);
    adjust->addWidget(TrackBar1, 1, 0);
    adjust->addWidget(Label2, 1, 1);
    adjust->addWidget(Label3, 2, 0, 1, 2);
    adjust->addWidget(TrackBar2, 3, 0);
    adjust->addWidget(Label4, 3, 1);

    GroupBox2 = new QGroupBox(" Flip Texture ", this);
    GroupBox2->setObjectName("GroupBox2");
    CheckBox1 = new QCheckBox("Horizontal", GroupBox2);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox2 = new QCheckBox("Vertical", GroupBox2);
    CheckBox2->setObjectName("CheckBox2");
    auto* flips = new QHBoxLayout(GroupBox2);
    flips->addWidget(CheckBox1);
    flips->addWidget(CheckBox2);

    Button1 = new QPushButton("Close", this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton("Apply", this);
    Button2->setObjectName("Button2");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addLayout(buttons);
    setFixedSize(kClientWidth, kClientHeight);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { Button2Click(); }); });
    // Setting a position from code runs the handler too, when the position changes.
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    connect(TrackBar2, &QSlider::valueChanged, this, [this] { TrackBar2Change(); });
    // The flips are kept in the state at once; the texture follows on Apply.
    connect(CheckBox1, &QCheckBox::toggled, this,
            [this](bool on) { m_state.TextureRowsFlipped = on; });
    connect(CheckBox2, &QCheckBox::toggled, this,
            [this](bool on) { m_state.TextureColumnsFlipped = on; });
    FormCreate();
}

void TtaTextureAdjustmentForm::FormCreate()
{
    // The texture is adjusted with what the controls show.
    m_state.TextureAngle = TrackBar1->value();
    m_state.TextureRowsFlipped = CheckBox1->isChecked();
    m_state.TextureColumnsFlipped = CheckBox2->isChecked();
}

void TtaTextureAdjustmentForm::FormShow()
{
    SetVerticalRange(m_state.store.texture.TextureHeight);
    setWindowTitle("Adjust Texture");
}

void TtaTextureAdjustmentForm::SetVerticalRange(int32_t textureHeight)
{
    TrackBar2->setRange(-textureHeight, textureHeight);
}

void TtaTextureAdjustmentForm::ShowModelFileTexture(int32_t textureHeight, int32_t offset)
{
    TrackBar1->setValue(0);
    Label2->setText("0 Deg");
    // The range first: a position set before it would be clipped to the range of an earlier
    // texture, or to 0 when the window was never shown, and a negative offset would be lost.
    SetVerticalRange(textureHeight);
    TrackBar2->setValue(offset);
    // The bar runs its handler only when its position moves; the clipped offset holds either way.
    m_state.store.texture.TextureVerticalOffset = TrackBar2->value();
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    m_state.TextureAngle = TrackBar1->value();
}

void TtaTextureAdjustmentForm::ShowAngle(int angle)
{
    TrackBar1->setValue(angle);
    // The bar clips the angle to its range and runs its handler only when its position moves;
    // the state gets the position either way.
    m_state.TextureAngle = TrackBar1->value();
}

void TtaTextureAdjustmentForm::TrackBar1Change()
{
    Label2->setText(QString::number(TrackBar1->value()) + " Deg");
    // The texture turns with the next adjustment, on Apply.
    m_state.TextureAngle = TrackBar1->value();
}

void TtaTextureAdjustmentForm::TrackBar2Change()
{
    Label4->setText(QString::number(TrackBar2->value()));
    // The texture moves with the next computation of its coordinates, on Apply. The model file
    // keeps the offset, so a new one waits to be saved.
    if (m_state.store.texture.TextureVerticalOffset != TrackBar2->value())
        m_host.MarkModelEdited();
    m_state.store.texture.TextureVerticalOffset = TrackBar2->value();
}

void TtaTextureAdjustmentForm::Button1Click()
{
    close();
}

void TtaTextureAdjustmentForm::Button2Click()
{
    m_host.AdjustTexture();
}

void TtaTextureAdjustmentForm::FormClose()
{
    LeaveEditMode("Exiting Edit Mode...", m_state.TextureToolOpen);
}

} // namespace builder
