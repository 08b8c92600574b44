/*
 * The "Soften Surfaces" tool window. Apply reads the five pass boxes, runs ApplySoften on the
 * model store while the progress bar follows it, and on success refreshes the draw data and marks
 * the model edited. Undo restores the grid normals once through RestoreGridNormals. Two flags
 * control this: SoftenApplied allows an undo and SoftenUndoDone blocks a second one, and FormShow
 * and ForgetUndo clear both. A shine slider writes the material shininess into the shared view
 * state and turns gloss off through the host. Errors inside guarded steps go to the host's
 * HandleAppException.
 */
#include "builder/app/smsSoftenModelSurfacesFormPM.h"

#include <cmath>
#include <string>
#include <utility>

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "builder/app/BuilderHost.h"
#include "builder/app/gtToolWindowParts.h"
#include "builder/commands/BuilderState.h"
#include "common/ProgressSink.h"
#include "common/RunGuarded.h"

using namespace common;

namespace builder {

namespace {

// Top of the shine slider's range, so the shininess this window writes stays within 0 .. 127.
constexpr int kMaxShininess = 127;

} // namespace

TsmsSoftenModelSurfacesForm::TsmsSoftenModelSurfacesForm(BuilderState& state, BuilderHost& host,
                                                         QWidget* parent)
    : TgtToolWindow(state, host, parent)
{
    setObjectName("smsSoftenModelSurfacesForm");
    setWindowTitle("Soften Surfaces");

    // The shared helper builds the pass group; the form keeps its labels and boxes so that Passes
    // can read the boxes later.
    const PassControls passes = MakePassControls(this, " Soften Surfaces ");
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
    // This layout has no parent of its own until the main layout adds it below; from left to right
    // the buttons are Undo, Apply and Close.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);

    auto* shine = new QGroupBox(" Shine ", this);
    shine->setObjectName("GroupBox2");
    TrackBar1 = new QSlider(Qt::Horizontal, shine);
    TrackBar1->setObjectName("TrackBar1");
    TrackBar1->setRange(0, kMaxShininess);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setTickInterval(10);
    // Connected only further down, so this position runs no handler; FormShow sets the real
    // shininess.
    TrackBar1->setValue(0);
    Label3 = new QLabel("Level", shine);
    Label3->setMinimumWidth(32);
    auto* shineRow = new QHBoxLayout(shine);
    shineRow->addWidget(TrackBar1);
    shineRow->addWidget(Label3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    layout->addWidget(shine);
    // The window takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    // Fires for positions set from code too, so a show that moves the slider also runs
    // TrackBar1Change and turns gloss off.
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    FormCreate();
}

void TsmsSoftenModelSurfacesForm::FormCreate() {}

void TsmsSoftenModelSurfacesForm::FormShow()
{
    SoftenUndoDone = false;
    // Every show comes with a fresh normal grid, whose backup is not the one an earlier apply
    // kept: there is nothing to undo until the next apply.
    SoftenApplied = false;
    setWindowTitle("Soften Surfaces");
    // Only a change of position runs TrackBar1Change.
    TrackBar1->setValue(static_cast<int>(std::nearbyint(m_state.gl.MaterialShininess)));
}

void TsmsSoftenModelSurfacesForm::TrackBar1Change()
{
    Label3->setText(QString::number(TrackBar1->value()));
    // The state always holds a whole number between 0 and 127 after this line.
    m_state.gl.MaterialShininess = static_cast<float>(TrackBar1->value());
    Guarded([this] {
        // In both branches gloss ends up off; when it is already off, a toggle would turn it on,
        // so ApplyGlossOff is called instead.
        if (m_state.gl.GlossEnabled) {
            // Gloss off through the main window, so its menu marks follow.
            m_host.ToggleGloss();
            return;
        }
        m_host.ApplyGlossOff();
    });
}

void TsmsSoftenModelSurfacesForm::FormClose()
{
    LeaveEditMode("Exiting Edit Mode...", m_state.SoftenToolOpen);
}

void TsmsSoftenModelSurfacesForm::Button1Click()
{
    close();
}

SoftenPasses TsmsSoftenModelSurfacesForm::Passes() const
{
    // Maps the five boxes, in order, onto the fields of SoftenPasses.
    return ChosenPasses(*CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox5);
}

void TsmsSoftenModelSurfacesForm::Button2Click()
{
    const SoftenPasses passes = Passes();
    // With no pass chosen nothing runs and both undo flags keep their values.
    if (!passes.horizontalLow && !passes.horizontalHigh && !passes.verticalLow &&
        !passes.verticalHigh && !passes.subtractData) {
        SetStatus(" Nothing To Apply");
        return;
    }
    Guarded([this, &passes] {
        // Reports ApplySoften's progress on ProgressBar1 while the apply runs.
        BarProgress progress(*ProgressBar1);
        const Result<bool> applied = ApplySoften(m_state.store, passes, progress);
        // A failed status resets the bar and goes to the host; an ok status with a false value
        // also resets the bar, without a message. In both cases the flags are untouched, so an
        // earlier apply stays undoable.
        if (!applied.status.ok || !applied.value) {
            ProgressBar1->setValue(0);
            ProgressBar1->repaint();
            if (!applied.status.ok)
                m_host.HandleAppException(applied.status.message);
            return;
        }
        // The new normals show at the next repaint, in every render mode.
        m_host.RefreshDrawData();
        // Only a completed apply makes Undo available again, and it clears the block left by an
        // earlier undo.
        SoftenApplied = true;
        SoftenUndoDone = false;
        // The history row travels with the model file; the close prompt protects it.
        m_host.MarkModelEdited();
    });
}

void TsmsSoftenModelSurfacesForm::Button3Click()
{
    SetStatus(" ");
    // Checked first, so a second Undo after one was done reports that instead of restoring again.
    if (SoftenUndoDone) {
        SetStatus(" Undo Already Performed ");
    } else if (SoftenApplied) {
        Guarded([this] {
            // The flags change only after the restore returns; if it throws, Guarded reports the
            // error and the flags keep their values.
            RestoreGridNormals(m_state.store);
            SoftenUndoDone = true;
            SoftenApplied = false;
            // The undone row leaves the history the model file keeps.
            m_host.MarkModelEdited();
            m_host.RefreshDrawData();
        });
    } else {
        SetStatus(" Nothing To Undo ");
    }
}

void TsmsSoftenModelSurfacesForm::ForgetUndo()
{
    // Both flags are cleared, so the next Undo reports that there is nothing to undo.
    SoftenApplied = false;
    SoftenUndoDone = false;
}

void TsmsSoftenModelSurfacesForm::SetStatus(const QString& text)
{
    ShowToolStatus(m_host, text);
}

} // namespace builder
