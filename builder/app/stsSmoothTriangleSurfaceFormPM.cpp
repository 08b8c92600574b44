/*
 * The "Smooth Surfaces" tool window. Apply runs ApplySmooth on the store with the passes the five
 * boxes select, then rebuilds the model through the host. Undo restores the grid values once with
 * RestoreGridValues and rebuilds again. m_rebuilding is set only around the host's
 * RebuildAfterSmoothing, so ShowRebuildProgress moves the bar only during this window's own
 * rebuilds. The Guarded error handler also clears it, so a throw does not leave it set.
 */
#include "builder/app/stsSmoothTriangleSurfaceFormPM.h"

#include <string>
#include <utility>

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "builder/app/BuilderHost.h"
#include "builder/app/gtToolWindowParts.h"
#include "builder/commands/BuilderState.h"
#include "common/ProgressSink.h"
#include "common/RunGuarded.h"

using namespace common;

namespace builder {

TstsSmoothTriangleSurfaceForm::TstsSmoothTriangleSurfaceForm(BuilderState& state, BuilderHost& host,
                                                             QWidget* parent)
    : TgtToolWindow(state, host, parent)
{
    setObjectName("stsSmoothTriangleSurfaceForm");
    setWindowTitle("Smooth Surfaces");

    // The same shared helper as the soften window builds this group; the form keeps its labels and
    // boxes so that Passes can read them.
    const PassControls passes = MakePassControls(this, " Smooth Surfaces ");
    QGroupBox* group = passes.group;
    Label1 = passes.Label1;
    Label2 = passes.Label2;
    CheckBox1 = passes.CheckBox1;
    CheckBox2 = passes.CheckBox2;
    CheckBox3 = passes.CheckBox3;
    CheckBox4 = passes.CheckBox4;
    CheckBox5 = passes.CheckBox5;

    ProgressBar1 = MakeToolProgressBar(this);

    Button1 = new QPushButton("Close", this);
    Button2 = new QPushButton("Apply", this);
    Button3 = new QPushButton("Undo", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    FormCreate();
}

void TstsSmoothTriangleSurfaceForm::FormCreate() {}

void TstsSmoothTriangleSurfaceForm::FormShow()
{
    // Only SmoothUndoDone is cleared, unlike in the soften window; an apply made before the window
    // was hidden stays undoable until ForgetUndo.
    SmoothUndoDone = false;
    setWindowTitle("Smooth Surfaces");
}

void TstsSmoothTriangleSurfaceForm::FormClose()
{
    LeaveEditMode("Exiting Edit Mode...", m_state.SmoothToolOpen);
}

void TstsSmoothTriangleSurfaceForm::Button1Click()
{
    close();
}

SmoothPasses TstsSmoothTriangleSurfaceForm::Passes() const
{
    return ChosenPasses(*CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox5);
}

void TstsSmoothTriangleSurfaceForm::Button2Click()
{
    SetStatus(" ");
    const SmoothPasses passes = Passes();
    // With no pass chosen the status is left blank and neither the grid nor the flags change.
    if (!passes.horizontalLow && !passes.horizontalHigh && !passes.verticalLow &&
        !passes.verticalHigh && !passes.subtractData) {
        SetStatus(" ");
        return;
    }
    Guarded([this, &passes] {
        BarProgress progress(*ProgressBar1);
        // A false result resets the bar and skips the rebuild, leaving both flags as they were;
        // anything thrown goes to Guarded.
        if (!ApplySmooth(m_state.store, passes, progress)) {
            ProgressBar1->setValue(0);
            ProgressBar1->repaint();
            return;
        }
        // SmoothApplied is set only after Rebuild returns; if Rebuild throws, it keeps its earlier
        // value.
        SmoothUndoDone = false;
        Rebuild();
        SmoothApplied = true;
    });
}

void TstsSmoothTriangleSurfaceForm::Button3Click()
{
    SetStatus(" ");
    if (SmoothUndoDone) {
        SetStatus(" Undo Already Performed ");
    } else if (SmoothApplied) {
        Guarded([this] {
            // The rebuild shows the restored values; SmoothApplied stays true, and SmoothUndoDone
            // blocks a second undo until the next apply.
            RestoreGridValues(m_state.store);
            Rebuild();
            SmoothUndoDone = true;
        });
    } else {
        SetStatus(" Nothing To Undo ");
    }
}

void TstsSmoothTriangleSurfaceForm::ForgetUndo()
{
    SmoothApplied = false;
    SmoothUndoDone = false;
}

void TstsSmoothTriangleSurfaceForm::ShowRebuildProgress(int percent)
{
    // Progress from rebuilds that another window asked for is ignored.
    if (!m_rebuilding)
        return;
    ProgressBar1->setValue(percent);
    // repaint paints at once instead of waiting for the event loop, so the bar moves while the
    // rebuild call is still running.
    ProgressBar1->repaint();
}

void TstsSmoothTriangleSurfaceForm::Rebuild()
{
    // The flag brackets only the host call; MarkModelEdited runs after it is cleared.
    m_rebuilding = true;
    m_host.RebuildAfterSmoothing();
    m_rebuilding = false;
    // The shape changed; the close prompt protects it until it is saved.
    m_host.MarkModelEdited();
}

void TstsSmoothTriangleSurfaceForm::SetStatus(const QString& text)
{
    ShowToolStatus(m_host, text);
}

} // namespace builder
