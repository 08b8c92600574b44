/*
 * The eraser window's controls write straight into `m_state.deleteBrush` and, through the host,
 * the isolation limits, so the main window's picking and drawing see each change at once. The
 * constructor builds the rebuild, brush-size and isolation groups, the progress bar and
 * Close/Undo, wires each control to its handler and ends with FormCreate, which puts the brush
 * size and the three check-box flags into the state. FormShow clears the undo list of an earlier
 * opening and refills the limit list. Undo restores the one listed stroke. FormClose resets brush
 * and limits, clears the tool flags and turns hidden triangles into deleted grid points.
 */
#include "builder/app/dsDeleteSurfacesFormPM.h"

#include <string>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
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
#include "builder/core/rmResourceManagerPM.h"
#include "common/RunGuarded.h"

using namespace common;

namespace builder {

namespace {

// The bounds of TrackBar1, and the size the brush returns to in FormCreate and FormClose.
constexpr int kSmallestBrush = 2; // pixels a side
constexpr int kLargestBrush = 32;

} // namespace

TdsDeleteSurfacesForm::TdsDeleteSurfacesForm(BuilderState& state, BuilderHost& host,
                                             QWidget* parent)
    : TgtToolWindow(state, host, parent)
{
    setObjectName("dsDeleteSurfacesForm");
    setWindowTitle("Delete Surfaces");

    auto* rebuildBox = new QGroupBox(" Rebuild ", this);
    rebuildBox->setObjectName("GroupBox1");
    CheckBox1 = new QCheckBox("Rebuild Brush", rebuildBox);
    (new QHBoxLayout(rebuildBox))->addWidget(CheckBox1);

    auto* brushBox = new QGroupBox(" Eraser Brush Size ", this);
    brushBox->setObjectName("GroupBox2");
    TrackBar1 = new QSlider(Qt::Horizontal, brushBox);
    TrackBar1->setObjectName("TrackBar1");
    TrackBar1->setRange(kSmallestBrush, kLargestBrush);
    Label1 = new QLabel(brushBox);
    Label1->setMinimumWidth(32);
    CheckBox3 = new QCheckBox("Delete All Through", brushBox);
    // FormCreate copies this into the state, so the brush erases all through until the box is
    // cleared.
    CheckBox3->setChecked(true);
    auto* brushLayout = new QVBoxLayout(brushBox);
    auto* brushRow = new QHBoxLayout;
    brushRow->addWidget(TrackBar1);
    brushRow->addWidget(Label1);
    brushLayout->addLayout(brushRow);
    brushLayout->addWidget(CheckBox3);

    auto* isolateBox = new QGroupBox(" Isolate Surface Area ", this);
    isolateBox->setObjectName("GroupBox3");
    ComboBox1 = new QComboBox(isolateBox);
    ComboBox1->setObjectName("ComboBox1");
    TrackBar2 = new QSlider(Qt::Horizontal, isolateBox);
    TrackBar2->setObjectName("TrackBar2");
    // An empty range holds the slider at 0 until a limit is picked; ComboBox1Change then hands the
    // slider to ShowIsolationLimit with the chosen item.
    TrackBar2->setRange(0, 0);
    Button4 = new QPushButton("Apply", isolateBox);
    Button3 = new QPushButton("Reset All", isolateBox);
    CheckBox2 = new QCheckBox("Display Bounding Box", isolateBox);
    auto* isolateLayout = new QVBoxLayout(isolateBox);
    isolateLayout->addWidget(ComboBox1);
    isolateLayout->addWidget(TrackBar2);
    auto* isolateButtons = new QHBoxLayout;
    isolateButtons->addWidget(Button3);
    isolateButtons->addWidget(Button4);
    isolateLayout->addLayout(isolateButtons);
    isolateLayout->addWidget(BevelLine(isolateBox));
    isolateLayout->addWidget(CheckBox2);

    ProgressBar1 = MakeToolProgressBar(this);

    Button1 = new QPushButton("Close", this);
    Button2 = new QPushButton("Undo", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rebuildBox);
    layout->addWidget(brushBox);
    layout->addWidget(isolateBox);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    // The window takes its layout's size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Enter in the window clicks nothing: a stroke or a limit is never applied by accident.
    for (QPushButton* button : {Button1, Button2, Button3, Button4})
        button->setAutoDefault(false);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    // The slider's handler runs for positions set from code too, when the position changes;
    // the list's only for the user's choice.
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });
    connect(CheckBox3, &QCheckBox::toggled, this, [this] { CheckBox3Click(); });
    // Runs once, after the connections, so the state matches what the controls show before the
    // window is first used.
    FormCreate();
}

void TdsDeleteSurfacesForm::FormCreate()
{
    m_state.deleteBrush.BrushSize = kSmallestBrush;
    // The slider already sits at its minimum of 2, so this emits no valueChanged; the label is
    // therefore set by hand.
    TrackBar1->setValue(kSmallestBrush);
    Label1->setText(QString::number(kSmallestBrush));
    // The pick reads the boxes from the shared state; it starts with what they show.
    CheckBox1Click();
    CheckBox2Click();
    CheckBox3Click();
    // The view starts with no isolation limits in force.
    m_host.ResetIsolationLimits();
}

void TdsDeleteSurfacesForm::FormShow()
{
    SetProgress(0);
    // A stroke of an earlier opening is deleted in the grid by now; Undo starts afresh.
    FreeIndexList(m_state.store);
    setWindowTitle("Delete Surfaces");
    // The list is refilled on each showing and the limit slider goes back to 0, so no earlier
    // choice carries over.
    FillIsolationList(*ComboBox1);
    TrackBar2->setValue(0);
}

void TdsDeleteSurfacesForm::FormClose()
{
    // An exception in any step goes to the host's HandleAppException instead of escaping the
    // close.
    Guarded([this] {
        TrackBar1->setValue(kSmallestBrush);
        Label1->setText(QString::number(kSmallestBrush));
        // Set directly as well, since setValue on a slider already at 2 does not run
        // TrackBar1Change.
        m_state.deleteBrush.BrushSize = kSmallestBrush;
        m_host.ShowStatus(1, " ");
        // Emits toggled when it was checked, so CheckBox2Click clears DisplayBoundingBox in the
        // state.
        CheckBox2->setChecked(false);
        // Shown while the grid is marked below; FormShow puts the normal title back.
        setWindowTitle("Exiting Edit Mode...");
        m_host.ResetIsolationLimits();
        // With these flags off, CloseToolWindows and the view no longer treat the eraser as open.
        m_state.DeleteToolOpen = false;
        m_state.gl.ToolActive = false;
        // Later rebuilds and the model file leave the erased points out; a model saved while
        // the window was open does not hold them yet.
        if (MarkDeletedGridPoints(m_state.store, m_state.measures.ModelOffsetY) > 0)
            m_host.MarkModelEdited();
        // Runs after the marking, so the redrawn model reflects the erased points.
        m_host.RefreshDrawData();
    });
}

void TdsDeleteSurfacesForm::TrackBar1Change()
{
    Label1->setText(QString::number(TrackBar1->value()));
    // No range check is needed: the slider keeps its value within 2 .. 32.
    m_state.deleteBrush.BrushSize = TrackBar1->value();
}

void TdsDeleteSurfacesForm::ComboBox1Change()
{
    // Only selects which limit TrackBar2 shows; nothing is applied until Apply.
    ShowIsolationLimit(*ComboBox1, *TrackBar2, m_state);
}

void TdsDeleteSurfacesForm::CheckBox1Click()
{
    // Connected to toggled, so this also runs when the box is set from code, not only on a click.
    m_state.deleteBrush.RebuildBrush = CheckBox1->isChecked();
}

void TdsDeleteSurfacesForm::CheckBox2Click()
{
    m_state.deleteBrush.DisplayBoundingBox = CheckBox2->isChecked();
}

void TdsDeleteSurfacesForm::CheckBox3Click()
{
    m_state.deleteBrush.DeleteAllThrough = CheckBox3->isChecked();
}

void TdsDeleteSurfacesForm::Button1Click()
{
    // Cleared before close; FormClose clears it again.
    m_state.DeleteToolOpen = false;
    close();
}

void TdsDeleteSurfacesForm::Button2Click()
{
    Guarded([this] {
        // The list holds what the brush hid since the last press on the view: one stroke.
        if (!ShowListedTriangles(m_state.store)) {
            ShowToolStatus(m_host, " Nothing to Undo ");
            return;
        }
        SetProgress(0);
        // Emptying the list gives a single level of undo: a second Undo finds nothing and says so.
        FreeIndexList(m_state.store);
        m_host.MarkModelEdited(); // the restored triangles are exported again
        m_host.RefreshDrawData();
        // SetProgress repaints at once, so the bar shows 0 and then 100 around the restore.
        SetProgress(100);
    });
}

void TdsDeleteSurfacesForm::Button3Click()
{
    // Puts every isolation limit back through the host.
    Guarded([this] { ResetAllIsolationLimits(m_host); });
}

void TdsDeleteSurfacesForm::Button4Click()
{
    // Writes TrackBar2's value into the limit chosen in ComboBox1.
    Guarded([this] { ApplyIsolationLimit(*ComboBox1, *TrackBar2, m_state, m_host); });
}

void TdsDeleteSurfacesForm::SetProgress(int percent)
{
    ProgressBar1->setValue(percent);
    // Paints at once rather than waiting for the event loop, which a long operation may keep busy.
    ProgressBar1->repaint();
}

} // namespace builder
