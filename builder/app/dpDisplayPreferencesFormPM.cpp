/*
 * Lets the user set the repaint interval and choose a render mode, with every read and write going
 * through optional hooks handed over in Attach. The slider runs opposite to the interval, which is
 * 1001 minus the position, so a higher position repaints more often. Attach fills the controls
 * before the mode list is connected, and closing the window saves the render mode through its
 * hook.
 */
#include "builder/app/dpDisplayPreferencesFormPM.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "common/qt/WindowClosed.h"
#include "common/qt/WindowFlags.h"

namespace builder {

TdpDisplayPreferencesForm::TdpDisplayPreferencesForm(QWidget* parent)
    : QDialog(parent, common::kFixedToolWindowFlags)
{
    setObjectName("dpDisplayPreferencesForm");
    setWindowTitle("Rendering Preferences");
    auto* layout = new QVBoxLayout(this);
    auto* rateBox = new QGroupBox(" Frame Rate ", this);
    auto* rateLayout = new QVBoxLayout(rateBox);
    Label1 = new QLabel("FPS", rateBox);
    rateLayout->addWidget(Label1);
    layout->addWidget(rateBox);
    auto* setBox = new QGroupBox("Set Frame Rate ", this);
    auto* setLayout = new QVBoxLayout(setBox);
    TrackBar1 = new QSlider(Qt::Horizontal, setBox);
    // Positions 1..1000 stand for intervals 1000 down to 1.
    TrackBar1->setRange(1, 1000);
    Label2 = new QLabel(setBox);
    setLayout->addWidget(TrackBar1);
    setLayout->addWidget(Label2);
    layout->addWidget(setBox);
    auto* modeBox = new QGroupBox(" Set Render Mode ", this);
    auto* modeLayout = new QVBoxLayout(modeBox);
    ComboBox1 = new QComboBox(modeBox);
    modeLayout->addWidget(ComboBox1);
    layout->addWidget(modeBox);
    Button1 = new QPushButton("OK", this);
    layout->addWidget(Button1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    // Closing by any means, the OK button included, runs FormClose and its save hook.
    common::OnWindowClosed(*this, *this, [this] { FormClose(); });
}

void TdpDisplayPreferencesForm::Attach(Hooks hooks)
{
    m_hooks = std::move(hooks);
    FormCreate();
    // Connected after the items are in, so filling the combo applies nothing.
    connect(ComboBox1, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { ComboBox1Change(); });
}

void TdpDisplayPreferencesForm::FormCreate()
{
    // Without a hook the interval is 25, which puts the slider at 976.
    const int interval = m_hooks.repaintInterval ? m_hooks.repaintInterval() : 25;
    // This setValue fires TrackBar1Change whenever the position changes, which passes the same
    // interval back to setRepaintInterval.
    TrackBar1->setValue(1001 - interval);
    Label2->setText(QString::number(TrackBar1->value()));
    ComboBox1->clear();
    ComboBox1->setPlaceholderText("Select Item");
    ComboBox1->addItems({"Immidiate (Safe Mode)", "Dynamic", "Pre-Compile (Client-Side)",
                         "Pre-Compile (Server-Side)"});
    // Without a hook the first mode is chosen.
    const int mode = m_hooks.loadRenderMode ? m_hooks.loadRenderMode() : 0;
    ComboBox1->setCurrentIndex(mode);
    LastRenderItem = 0;
}

void TdpDisplayPreferencesForm::TrackBar1Change()
{
    Label2->setText(QString::number(TrackBar1->value()));
    // Each hook is checked before use, so a missing one leaves that setting unchanged.
    if (m_hooks.setRepaintInterval)
        m_hooks.setRepaintInterval(1001 - TrackBar1->value());
}

void TdpDisplayPreferencesForm::ComboBox1Change()
{
    if (m_hooks.applyRenderMode)
        m_hooks.applyRenderMode();
}

int TdpDisplayPreferencesForm::ChosenRenderItem() const
{
    return ComboBox1->currentIndex();
}

void TdpDisplayPreferencesForm::RenderItemApplied(int item)
{
    LastRenderItem = item;
}

void TdpDisplayPreferencesForm::ShowLastRenderItem()
{
    // Blocking signals keeps this reset from calling applyRenderMode again.
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->setCurrentIndex(LastRenderItem);
}

void TdpDisplayPreferencesForm::FormClose()
{
    if (m_hooks.saveRenderMode)
        m_hooks.saveRenderMode();
}

} // namespace builder
