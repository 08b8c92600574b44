/*
 * Rebuilds the scan-built model from the point grid's raw values after the camera angle, centre
 * mark, patch or reverse setting is changed, and undoes the applies back to the state at show.
 * FormShow loads the header into the sliders, remembers the controls and clears both flags; any
 * control change sets AdjustPending, Apply writes the sliders into the header and asks the host to
 * rebuild, and Undo restores the remembered controls, header values and raw grid and rebuilds
 * again. The raw grid is copied only on the first apply after a show, so later applies and the
 * undo all work from the grid at show. m_rebuilding marks the span in which the host's rebuild
 * progress belongs to this window's bar.
 */
#include "builder/app/afAdjustmentsFormPM.h"

#include <string>
#include <utility>

#include <QCheckBox>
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

constexpr int kMinCameraAngle = 1;
constexpr int kMaxSliderCameraAngle = 89;
constexpr int kCenterMarkSpan = 100; // the centre slider reaches this far past the shown centre

// Makes a named horizontal slider without tick marks; the caller sets its range and value.
QSlider* Slider(QWidget* parent, const char* name)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setTickPosition(QSlider::NoTicks);
    return slider;
}

} // namespace

TafAdjustmentsForm::TafAdjustmentsForm(BuilderState& state, BuilderHost& host, QWidget* parent)
    : TgtToolWindow(state, host, parent)
{
    setObjectName("afAdjustmentsForm");
    setWindowTitle("Adjustments");

    GroupBox1 = new QGroupBox(" Camera Angle ", this);
    GroupBox1->setObjectName("GroupBox1");
    TrackBar1 = Slider(GroupBox1, "TrackBar1");
    // The range stays 1..89, so a header angle of 90 shows as 89 and one below 1 shows as 1.
    TrackBar1->setRange(kMinCameraAngle, kMaxSliderCameraAngle);
    TrackBar1->setValue(kMinCameraAngle);
    Label1 = new QLabel("Level", GroupBox1);
    Label1->setMinimumWidth(48);
    auto* angleRow = new QHBoxLayout(GroupBox1);
    angleRow->addWidget(TrackBar1);
    angleRow->addWidget(Label1);

    GroupBox2 = new QGroupBox(" Center Mark ", this);
    GroupBox2->setObjectName("GroupBox2");
    TrackBar2 = Slider(GroupBox2, "TrackBar2");
    // Range 1..1 until FormShow raises the maximum to the header's centre mark plus
    // kCenterMarkSpan.
    TrackBar2->setRange(1, 1);
    TrackBar2->setValue(1);
    Label2 = new QLabel("Level", GroupBox2);
    Label2->setMinimumWidth(48);
    auto* centerRow = new QHBoxLayout(GroupBox2);
    centerRow->addWidget(TrackBar2);
    centerRow->addWidget(Label2);

    GroupBox3 = new QGroupBox(" Patch Data  ", this);
    GroupBox3->setObjectName("GroupBox3");
    CheckBox1 = new QCheckBox("Patch Data", GroupBox3);
    CheckBox1->setChecked(true);
    (new QHBoxLayout(GroupBox3))->addWidget(CheckBox1);

    GroupBox4 = new QGroupBox(" Reverse Data ", this);
    GroupBox4->setObjectName("GroupBox4");
    CheckBox2 = new QCheckBox("Reverse Data", GroupBox4);
    CheckBox2->setChecked(false);
    (new QHBoxLayout(GroupBox4))->addWidget(CheckBox2);

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(GroupBox3);
    boxes->addWidget(GroupBox4);

    ProgressBar1 = MakeToolProgressBar(this);

    Button1 = new QPushButton("Close", this);
    Button2 = new QPushButton("Apply", this);
    Button3 = new QPushButton("Undo", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addLayout(boxes);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    // Setting a position or a state from code runs the handler too, when the value changes.
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    connect(TrackBar2, &QSlider::valueChanged, this, [this] { TrackBar2Change(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });
    FormCreate();
}

void TafAdjustmentsForm::FormCreate() {}

void TafAdjustmentsForm::FormShow()
{
    setWindowTitle("Adjustments");
    const ScanHeader& header = m_state.store.header;
    // Kept apart from the sliders, whose clamped positions may differ from the header; Undo writes
    // these back.
    m_shownCameraAngle = header.CameraAngle;
    m_shownCenterMark = header.CenterMark;
    // A value the slider cannot show is shown at its nearest end.
    TrackBar1->setValue(header.CameraAngle);
    // The maximum is raised before the value is set, so a centre mark above the old maximum is not
    // cut down: a mark of 200 gives the range 1..300 and the position 200. A mark of 0 still shows
    // as 1.
    TrackBar2->setMaximum(header.CenterMark + kCenterMarkSpan);
    TrackBar2->setValue(header.CenterMark);
    // Remembers the control states now shown, which RestoreAdjustments puts back on Undo.
    SaveAdjustments();
    // Cleared after the setValue calls above, whose change handlers set it; otherwise Apply would
    // rebuild right after a show with nothing changed.
    AdjustPending = false;
    AdjustApplied = false;
    // A raw copy from an earlier showing belongs to a model state that may have changed since;
    // shrink_to_fit also frees its memory.
    m_rawAtShow.clear();
    m_rawAtShow.shrink_to_fit();
}

void TafAdjustmentsForm::SaveAdjustments()
{
    SavedCameraAngle = TrackBar1->value();
    SavedCenterMark = TrackBar2->value();
    SavedPatchData = CheckBox1->isChecked();
    SavedReverseData = CheckBox2->isChecked();
}

void TafAdjustmentsForm::RestoreAdjustments()
{
    TrackBar1->setValue(SavedCameraAngle);
    TrackBar2->setMaximum(SavedCenterMark + kCenterMarkSpan);
    TrackBar2->setValue(SavedCenterMark);
    CheckBox1->setChecked(SavedPatchData);
    CheckBox2->setChecked(SavedReverseData);
}

void TafAdjustmentsForm::TrackBar1Change()
{
    // Shows the slider's position, so a clamped header angle appears here as the slider's end
    // value.
    Label1->setText(QString::number(TrackBar1->value()) + " Deg");
    AdjustPending = true;
}

void TafAdjustmentsForm::TrackBar2Change()
{
    Label2->setText(QString::number(TrackBar2->value()));
    AdjustPending = true;
}

void TafAdjustmentsForm::CheckBox1Click()
{
    AdjustPending = true;
}

void TafAdjustmentsForm::CheckBox2Click()
{
    AdjustPending = true;
}

void TafAdjustmentsForm::FormClose()
{
    LeaveEditMode("Exiting Mode...", m_state.AdjustToolOpen);
}

void TafAdjustmentsForm::Button1Click()
{
    close();
}

void TafAdjustmentsForm::Button2Click()
{
    // With nothing changed since the last apply or undo, the bar is reset to 0 and only a status
    // text is shown; the header and grid are left alone.
    if (!AdjustPending) {
        ProgressBar1->setValue(0);
        ProgressBar1->repaint();
        SetStatus(" Nothing To Apply ");
        return;
    }
    Guarded([this] {
        ScanHeader& header = m_state.store.header;
        header.CameraAngle = TrackBar1->value();
        header.CenterMark = TrackBar2->value();
        // Only the first apply since the show copies the raw grid, so repeated applies keep the
        // copy from before any of them and Undo returns to the model at show.
        if (!AdjustApplied)
            KeepRawValues();
        // The grid is rebuilt from its raw values with the Reverse box's state; the header's new
        // angle and centre mark are written above first.
        RestoreRawGrid(m_state.store, CheckBox2->isChecked());
        Rebuild();
        // Set only after the rebuild returns; when Guarded's handler runs instead these keep their
        // values and Apply can be tried again.
        AdjustPending = false;
        AdjustApplied = true;
    });
}

void TafAdjustmentsForm::Button3Click()
{
    if (!AdjustApplied) {
        SetStatus(" Nothing To Undo ");
        return;
    }
    Guarded([this] {
        // Setting the controls fires their change handlers, which set AdjustPending; it is cleared
        // again below.
        RestoreAdjustments();
        // The header's own values at show, also those the sliders could not show.
        ScanHeader& header = m_state.store.header;
        header.CameraAngle = m_shownCameraAngle;
        header.CenterMark = m_shownCenterMark;
        AdjustPending = false;
        // The show's raw values go back before the grid is rebuilt from them, using the Reverse
        // box as restored to its state at show.
        PutBackRawValues();
        RestoreRawGrid(m_state.store, CheckBox2->isChecked());
        Rebuild();
        AdjustApplied = false;
    });
}

void TafAdjustmentsForm::ForgetUndo()
{
    // Both flags are cleared so Apply and Undo report nothing to do until a control changes, and
    // the raw copy is released.
    AdjustApplied = false;
    AdjustPending = false;
    m_rawAtShow.clear();
    m_rawAtShow.shrink_to_fit();
}

void TafAdjustmentsForm::ShowRebuildProgress(int percent)
{
    // Only progress reported while Rebuild waits on the host reaches the bar; m_rebuilding is
    // false at all other times.
    if (!m_rebuilding)
        return;
    ProgressBar1->setValue(percent);
    ProgressBar1->repaint();
}

void TafAdjustmentsForm::KeepRawValues()
{
    const PointGrid& grid = m_state.store.grid;
    m_rawAtShow.clear();
    // One RawCell per grid point, in grid order, so PutBackRawValues can match them by index.
    m_rawAtShow.reserve(grid.points.size());
    for (const ScanPoint& p : grid.points)
        m_rawAtShow.push_back(
            RawCell{p.Raw, p.RawFilledInFrame, p.RawFilledAcrossFrames, p.PatchedValue});
}

void TafAdjustmentsForm::PutBackRawValues()
{
    PointGrid& grid = m_state.store.grid;
    // When the grid no longer has as many points as at the copy, nothing is written back; the copy
    // is released either way.
    if (m_rawAtShow.size() == grid.points.size()) {
        for (std::size_t i = 0; i < m_rawAtShow.size(); ++i) {
            ScanPoint& p = grid.points[i];
            const RawCell& kept = m_rawAtShow[i];
            p.Raw = kept.Raw;
            p.RawFilledInFrame = kept.RawFilledInFrame;
            p.RawFilledAcrossFrames = kept.RawFilledAcrossFrames;
            p.PatchedValue = kept.PatchedValue;
        }
    }
    m_rawAtShow.clear();
    m_rawAtShow.shrink_to_fit();
}

void TafAdjustmentsForm::Rebuild()
{
    // The rebuild reads the "Patch Data" box from the shared state.
    m_state.AdjustPatchData = CheckBox1->isChecked();
    // Set for exactly the host call, so ShowRebuildProgress takes this rebuild's progress;
    // Guarded's handler clears it when the call does not return.
    m_rebuilding = true;
    m_host.RebuildAfterAdjustments();
    m_rebuilding = false;
    // The shape changed; the close prompt protects it until it is saved.
    m_host.MarkModelEdited();
}

void TafAdjustmentsForm::SetStatus(const QString& text)
{
    ShowToolStatus(m_host, text);
}

} // namespace builder
