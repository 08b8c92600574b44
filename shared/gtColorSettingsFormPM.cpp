/*
 * Builds the colour window and ties its widgets to a ColorWindowSetup. The combo picks one entity
 * of the shared record; the five sliders write that entity's channels back as they move; Default
 * resets it from per-entity tables. Each user change, and each show the program asks for, runs
 * through WatchSurface, which copies the Surface first and then hands that copy to surfaceChanged.
 * A show reloads the file and clears the selection. Any close (OK, the close box, or Escape
 * through reject) stores the checkbox in Background.Option and saves.
 */
#include "shared/gtColorSettingsFormPM.h"

#include <cmath>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

#include "common/qt/WindowFlags.h"

using namespace common;

namespace shared {

namespace {

constexpr int kColourSteps = 255; // the first four sliders: 0 .. 255, one step = 1/255
constexpr int kLevelSteps = 127;  // the specular slider: 0 .. 127

// To the nearest integer, halves to the even neighbour (the current rounding mode).
int RoundEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

QSlider* MakeSlider(int maximum, QWidget* parent)
{
    // The slider is parented to its group box, so Qt's parent ownership deletes it along with the
    // window.
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, maximum);
    slider->setTickPosition(QSlider::NoTicks);
    return slider;
}

// What Default writes for one entity: `values` are the channels copied into the record, and
// `sliders` are the raw positions for TrackBar1 to TrackBar5 in that order.
struct Defaults {
    ColorEntity values;
    int sliders[5];
};

// The defaults of Default, per entity. The builder's Surface level is what its specular
// slider at 24 stands for, so pressing Default twice gives the same colours.
const Defaults kBuilderDefaults[5] = {
    {{1, 1, 1, 1, 1, 1}, {255, 255, 255, 255, 127}},
    {{0, 0, 0, 1, 1, 1}, {0, 0, 0, 255, 127}},
    {{2 / 255.0, 36 / 255.0, 1, 196 / 255.0, 1, 2}, {2, 36, 255, 196, 127}},
    {{128 / 255.0, 128 / 255.0, 128 / 255.0, 1, 1, 0}, {128, 128, 128, 255, 127}},
    {{48 / 255.0, 168 / 255.0, 48 / 255.0, 1, 24 / 127.0, 24 / 255.0}, {48, 168, 48, 255, 24}},
};
// In the scanner layout, Default keeps the builder's table for Points, Guides and Background and
// replaces only Line and Surface with these two.
const Defaults kScannerLine = {{1, 1, 1, 1, 1, 1}, {255, 255, 255, 255, 127}};
const Defaults kScannerSurface = {{48 / 255.0, 168 / 255.0, 48 / 255.0, 96 / 255.0, 1, 1},
                                  {48, 168, 48, 96, 127}};

} // namespace

// Every widget exists and every signal is connected before FormCreate runs, so the first load and
// the checkbox state go through the connected handlers.
TgtColorSettingsForm::TgtColorSettingsForm(const ColorWindowSetup& setup, QWidget* parent)
    : QDialog(parent, common::kFixedToolWindowFlags), m_setup(setup)
{
    setObjectName("gtColorSettingsForm");
    setWindowTitle("Color Settings");

    auto* entityGroup = new QGroupBox(" Select Entity ", this);
    ComboBox1 = new QComboBox(entityGroup);
    ComboBox1->setObjectName("ComboBox1");
    // The placeholder shows while the current index is -1, which is the state FormShow leaves the
    // combo in.
    ComboBox1->setPlaceholderText("Select Entity");
    (new QVBoxLayout(entityGroup))->addWidget(ComboBox1);

    auto* sliderGroup = new QGroupBox(" RGBA-S ", this);
    auto* grid = new QGridLayout(sliderGroup);
    const char* captions[5] = {"Red", "Green", "Blue", "Alpha",
                               m_setup.scannerLayout ? "Shine" : "Specular"};
    const char* colours[5] = {"red", "lime", "blue", nullptr, nullptr};
    // Pointers to the member pointers let a single loop create each row and store its widgets in
    // the named members.
    QSlider** sliders[5] = {&TrackBar1, &TrackBar2, &TrackBar3, &TrackBar4, &TrackBar5};
    QLabel** labels[5] = {&Label6, &Label7, &Label8, &Label9, &Label10};
    // Row i holds the caption, the slider and the value label in columns 0 to 2. Only the fifth
    // slider uses the 0 to 127 range.
    for (int i = 0; i < 5; ++i) {
        auto* caption = new QLabel(captions[i], sliderGroup);
        if (colours[i] != nullptr)
            caption->setStyleSheet(QString("color: %1").arg(colours[i]));
        *sliders[i] = MakeSlider(i == 4 ? kLevelSteps : kColourSteps, sliderGroup);
        (*sliders[i])->setObjectName(QString("TrackBar%1").arg(i + 1));
        *labels[i] = new QLabel("Level", sliderGroup);
        (*labels[i])->setObjectName(QString("Label%1").arg(i + 6));
        (*labels[i])->setMinimumWidth(32);
        grid->addWidget(caption, i, 0);
        grid->addWidget(*sliders[i], i, 1);
        grid->addWidget(*labels[i], i, 2);
        // The scanner hides the fourth and fifth rows, but the hidden sliders still take values
        // from setValue and still run their handlers.
        if (m_setup.scannerLayout && i >= 3) {
            caption->hide();
            (*sliders[i])->hide();
            (*labels[i])->hide();
        }
    }
    CheckBox1 = new QCheckBox("Remove Background Gradient", this);
    CheckBox1->setObjectName("CheckBox1");
    Button1 = new QPushButton("OK", this);
    Button2 = new QPushButton("Default", this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button2);
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(entityGroup);
    layout->addWidget(sliderGroup);
    layout->addWidget(CheckBox1);
    layout->addLayout(buttons);
    // SetFixedSize gives the dialog its layout's size hint and stops resizing, so the hidden rows
    // also shrink the window.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // activated fires only on a user's choice, not on FormShow's clear or setCurrentIndex(-1), so
    // a reload does not call ShowEntityColor.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    // Every change the user makes is watched for a change of the Surface.
    connect(TrackBar1, &QSlider::valueChanged, this,
            [this] { WatchSurface([this] { TrackBar1Change(); }); });
    connect(TrackBar2, &QSlider::valueChanged, this,
            [this] { WatchSurface([this] { TrackBar2Change(); }); });
    connect(TrackBar3, &QSlider::valueChanged, this,
            [this] { WatchSurface([this] { TrackBar3Change(); }); });
    connect(TrackBar4, &QSlider::valueChanged, this,
            [this] { WatchSurface([this] { TrackBar4Change(); }); });
    connect(TrackBar5, &QSlider::valueChanged, this,
            [this] { WatchSurface([this] { TrackBar5Change(); }); });
    // Without a box, the checkbox reaches the record only at close, through FormClose.
    if (m_setup.gradientRemovedBox != nullptr)
        connect(CheckBox1, &QCheckBox::toggled, this,
                [box = m_setup.gradientRemovedBox](bool checked) { *box = checked; });
    // OK closes instead of accepting, so this way out also goes through closeEvent and FormClose.
    connect(Button1, &QPushButton::clicked, this, [this] { close(); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { WatchSurface([this] { Button2Click(); }); });
    FormCreate();
    // toggled fires only if setChecked in FormCreate changed the state. This assignment also fills
    // the box when the state stayed unchecked.
    if (m_setup.gradientRemovedBox != nullptr)
        *m_setup.gradientRemovedBox = CheckBox1->isChecked();
}

void TgtColorSettingsForm::FormCreate()
{
    // The load fills `colors` before the option is read. With round-half-even, 0.5 gives 0 and 1.5
    // gives 2, so only an option that rounds to exactly 1 checks the box.
    m_setup.load();
    CheckBox1->setChecked(RoundEven(m_setup.colors->Background.Option) == 1);
}

void TgtColorSettingsForm::FormShow()
{
    // Start from the file: the other program may have changed the colours since.
    m_setup.load();
    // Refilled on every show with no entity selected. Until the user picks one, Selected returns
    // null and slider moves write nothing.
    ComboBox1->clear();
    ComboBox1->addItems({"Points", "Line", "Guides", "Background", "Surface"});
    ComboBox1->setCurrentIndex(-1);
}

void TgtColorSettingsForm::FormClose()
{
    // Only the checkbox decides Background.Option at close: 1 or 0, replacing any fraction the
    // file held.
    m_setup.colors->Background.Option = CheckBox1->isChecked() ? 1.0 : 0.0;
    m_setup.save();
}

void TgtColorSettingsForm::ComboBox1Change()
{
    ShowEntityColor();
}

ColorEntity* TgtColorSettingsForm::Selected()
{
    const int index = ComboBox1->currentIndex();
    // Surface is the last enum value, so this rejects -1 (nothing chosen) and anything past the
    // five items. The index goes straight into All(), whose order must match the combo items and
    // the Entity enum.
    if (index < 0 || index > Surface)
        return nullptr;
    return m_setup.colors->All()[static_cast<std::size_t>(index)];
}

void TgtColorSettingsForm::ShowEntityColor()
{
    const ColorEntity* entity = Selected();
    if (entity == nullptr) {
        // With no entity the sliders drop to 0. Their handlers still run but write nothing,
        // because Selected is null.
        for (QSlider* slider : {TrackBar1, TrackBar2, TrackBar3, TrackBar4, TrackBar5})
            slider->setValue(0);
        return;
    }
    // Copied first: each slider that moves writes back into the entity.
    const ColorEntity e = *entity;
    // Only the builder's Surface shows Level on the 0 to 127 scale and pins alpha at full. For
    // example, Level 24/127 shows as 24 on TrackBar5, while any other entity's Level is scaled by
    // 255. Moving TrackBar4 to 255 makes TrackBar4Change write Alpha 1.
    const bool surface = ComboBox1->currentIndex() == Surface && !m_setup.scannerLayout;
    TrackBar1->setValue(RoundEven(kColourSteps * e.Red));
    TrackBar2->setValue(RoundEven(kColourSteps * e.Green));
    TrackBar3->setValue(RoundEven(kColourSteps * e.Blue));
    TrackBar4->setValue(surface ? kColourSteps : RoundEven(kColourSteps * e.Alpha));
    TrackBar5->setValue(surface ? RoundEven(kLevelSteps * e.Level)
                                : RoundEven(kColourSteps * e.Level));
    // The box is checked once Option × 255 rounds to 1 or more. For example, 0.002 gives 0.51,
    // which rounds to 1 and checks it.
    if (ComboBox1->currentIndex() == Background)
        CheckBox1->setChecked(RoundEven(kColourSteps * e.Option) >= 1);
}

void TgtColorSettingsForm::TrackBar1Change()
{
    // Each colour handler shows the raw position, then writes position / 255 into the selected
    // entity: 128 gives 0.502.
    Label6->setText(QString::number(TrackBar1->value()));
    if (ColorEntity* e = Selected())
        e->Red = TrackBar1->value() / double(kColourSteps);
}

void TgtColorSettingsForm::TrackBar2Change()
{
    Label7->setText(QString::number(TrackBar2->value()));
    if (ColorEntity* e = Selected())
        e->Green = TrackBar2->value() / double(kColourSteps);
}

void TgtColorSettingsForm::TrackBar3Change()
{
    Label8->setText(QString::number(TrackBar3->value()));
    if (ColorEntity* e = Selected())
        e->Blue = TrackBar3->value() / double(kColourSteps);
}

void TgtColorSettingsForm::TrackBar4Change()
{
    Label9->setText(QString::number(TrackBar4->value()));
    ColorEntity* e = Selected();
    const int index = ComboBox1->currentIndex();
    if (e == nullptr)
        return;
    // Only Guides, and the scanner's Surface, take the slider's alpha. The builder's Surface is
    // forced opaque, and Points, Line and Background keep their alpha whatever the slider shows.
    if (index == Guides || (m_setup.scannerLayout && index == Surface))
        e->Alpha = TrackBar4->value() / double(kColourSteps);
    else if (index == Surface)
        e->Alpha = 1.0; // the builder draws the model opaque
}

void TgtColorSettingsForm::TrackBar5Change()
{
    Label10->setText(QString::number(TrackBar5->value()));
    // The scanner draws nothing with a level, and the Surface's level in the shared file is the
    // builder's specular level, so the scanner's hidden slider writes nothing.
    if (m_setup.scannerLayout || ComboBox1->currentIndex() != Surface)
        return;
    // Position 24 writes 24 / 127 ≈ 0.189, the level in the builder's Surface default.
    m_setup.colors->Surface.Level = TrackBar5->value() / double(kLevelSteps);
    if (m_setup.applySpecular)
        m_setup.applySpecular();
}

void TgtColorSettingsForm::Button2Click()
{
    const int index = ComboBox1->currentIndex();
    ColorEntity* e = Selected();
    if (e == nullptr)
        return;
    // Selected returned non-null, so the index is in 0 to 4 and the table lookup stays in range.
    // The scanner starts from the builder's row, swaps in its own Line or Surface, and always sets
    // the fifth slider to 127.
    Defaults d = kBuilderDefaults[index];
    if (m_setup.scannerLayout) {
        if (index == Line)
            d = kScannerLine;
        else if (index == Surface)
            d = kScannerSurface;
        d.sliders[4] = kLevelSteps;
    }
    *e = d.values;
    QSlider* sliders[5] = {TrackBar1, TrackBar2, TrackBar3, TrackBar4, TrackBar5};
    for (int i = 0; i < 5; ++i)
        sliders[i]->setValue(d.sliders[i]);
    if (index == Background)
        CheckBox1->setChecked(false);
    // The slider's handler applies the specular only when it moved; the level was written
    // above either way, so the material follows it here.
    if (index == Surface && !m_setup.scannerLayout && m_setup.applySpecular)
        m_setup.applySpecular();
}

template <class Change> void TgtColorSettingsForm::WatchSurface(Change&& change)
{
    // Copied before the change, so surfaceChanged can compare the old Surface with the record as
    // it is afterwards.
    const ColorEntity before = m_setup.colors->Surface;
    change();
    if (m_setup.surfaceChanged)
        m_setup.surfaceChanged(before);
}

void TgtColorSettingsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows the program asks for reload the file. Spontaneous shows from the window system
    // keep the edits in progress.
    if (!event->spontaneous())
        WatchSurface([this] { FormShow(); }); // the colour file may hold another Surface
}

void TgtColorSettingsForm::closeEvent(QCloseEvent* event)
{
    // FormClose runs on every close before the base handler, so OK, Escape and the title bar's
    // close box all save.
    FormClose();
    QWidget::closeEvent(event);
}

void TgtColorSettingsForm::reject()
{
    // QDialog::reject would only hide the dialog, and hiding skips closeEvent. Closing here makes
    // Escape save as well.
    close();
}

} // namespace shared
