/*
 * Moves the near depth plane through the model with a slider whose range is set from the scan's
 * row count each time the program shows the window. Every position change, from the user or from
 * code, passes the position minus RowCount, and RowCount, to the host's SetDepthRange; Reset moves
 * the slider back to 0.
 */
#include "builder/app/ctvCutTroughViewFormPM.h"

#include <algorithm>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

#include "builder/app/BuilderHost.h"
#include "builder/commands/BuilderState.h"
#include "common/qt/WindowFlags.h"

namespace builder {

TctvCutThroughViewForm::TctvCutThroughViewForm(BuilderState& state, BuilderHost& host,
                                               QWidget* parent)
    : QDialog(parent, common::kFixedToolWindowFlags), m_state(state), m_host(host)
{
    setObjectName("ctvCutThroughViewForm");
    setWindowTitle("Cut Through View");

    auto* group = new QGroupBox(" Model Cut Through ", this);
    group->setObjectName("GroupBox1");
    TrackBar1 = new QSlider(Qt::Horizontal, group);
    TrackBar1->setObjectName("TrackBar1");
    TrackBar1->setRange(0, 0);
    TrackBar1->setMinimumWidth(260);
    Label1 = new QLabel("Level", group);
    Label1->setMinimumWidth(48);
    Button2 = new QPushButton("Reset", group);
    Button2->setAutoDefault(false);
    auto* row = new QHBoxLayout(group);
    row->addWidget(TrackBar1);
    row->addWidget(Label1);
    row->addWidget(Button2);

    Button1 = new QPushButton("OK", this);
    Button1->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(Button1, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Runs for positions set from code too, when the position changes.
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    FormCreate();
}

void TctvCutThroughViewForm::FormCreate()
{
    // The range is still 0..0 here, so the position does not change and the depth range is left as
    // it is.
    TrackBar1->setValue(0);
}

// For 50 rows the range becomes 0..99; with no rows std::max keeps it at 0..0 instead of 0..-1.
void TctvCutThroughViewForm::FormShow()
{
    // A position beyond the new range moves to its end, which cuts at once.
    TrackBar1->setRange(0, std::max(2 * m_state.store.header.RowCount - 1, 0));
}

void TctvCutThroughViewForm::TrackBar1Change()
{
    const int32_t position = TrackBar1->value();
    const int32_t rows = m_state.store.header.RowCount;
    Label1->setText(QString::number(position));
    // With 50 rows, position 0 passes -50 and position 99 passes 49, with 50 as the second
    // argument in both cases.
    m_host.SetDepthRange(position - rows, rows);
}

void TctvCutThroughViewForm::Button1Click()
{
    close();
}

void TctvCutThroughViewForm::Button2Click()
{
    // Moves the plane only when the slider is not already at 0, since an unchanged value emits no
    // signal.
    TrackBar1->setValue(0);
}

void TctvCutThroughViewForm::showEvent(QShowEvent* event)
{
    // Spontaneous shows come from the window system, such as a restore from minimized; only shows
    // the program asks for reset the range.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

} // namespace builder
