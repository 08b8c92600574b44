/*
 * Sets the conversion factor and the unit for measured distances, writes each measured distance
 * into its label, and fronts the shared isolation-limit editor. FormCreate loads the stored scale
 * and unit, falling back to factor 1 in points, and fills the unit list; FormShow puts the store's
 * values into the controls again. Keys typed into the factor box pass through eventFilter and
 * Edit1KeyPress, while the unit list and the factor's Apply change the store directly and mark the
 * model edited when a value differs. DistanceChanged records an edit so that FormClose writes the
 * settings file before it ends the picking mode and resets the isolation limits.
 */
#include "builder/app/dmDistanceMeasurementFormPM.h"

#include <string>
#include <utility>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "builder/app/BuilderHost.h"
#include "builder/app/gtToolWindowParts.h"
#include "builder/commands/BuilderState.h"
#include "builder/core/rmResourceManagerPM.h"
#include "common/MessageSink.h"
#include "common/NumberFormat.h"
#include "common/RunGuarded.h"
#include "common/qt/QtConvert.h"

using namespace common;

namespace builder {

namespace {

constexpr QChar kDecimalSeparator = u'.';
constexpr QChar kBackspace = u'\b';

// Unit codes as kept in DistanceUnit; ComboBox1's item index is the code minus 1.
constexpr int32_t kPoints = 1;
constexpr int32_t kMillimetres = 2;
constexpr int32_t kInches = 3;

// The scale and unit when "dm" cannot be read: model units as they are.
constexpr double kDefaultScale = 1.0;

// Only '0' to '9'; QChar::isDigit would also pass digits of other scripts.
bool IsAsciiDigit(QChar key)
{
    return key >= u'0' && key <= u'9';
}

} // namespace

QString UnitTextOf(int32_t unit)
{
    switch (unit) {
    case kPoints:
        return " Points";
    case kMillimetres:
        return " mm";
    case kInches:
        return " \"";
    default:
        return QString();
    }
}

TdmDistanceMeasurementForm::TdmDistanceMeasurementForm(BuilderState& state, BuilderHost& host,
                                                       MessageSink& messages, QWidget* parent)
    : TgtToolWindow(state, host, parent), m_messages(messages)
{
    setObjectName("dmDistanceMeasurementForm");
    setWindowTitle("Distance Measurement");

    auto* unitBox = new QGroupBox(" Unit Conversion ", this);
    unitBox->setObjectName("GroupBox1");
    Edit1 = new QLineEdit(unitBox);
    Edit1->setObjectName("Edit1");
    ComboBox1 = new QComboBox(unitBox);
    ComboBox1->setObjectName("ComboBox1");
    Button2 = new QPushButton("Apply", unitBox);
    auto* unitGrid = new QGridLayout(unitBox);
    unitGrid->addWidget(new QLabel("Conversion Factor", unitBox), 0, 0);
    unitGrid->addWidget(Edit1, 0, 1);
    unitGrid->addWidget(new QLabel("Unit", unitBox), 1, 0);
    unitGrid->addWidget(ComboBox1, 1, 1);
    unitGrid->addWidget(Button2, 2, 1);

    auto* distanceBox = new QGroupBox(" Distance ", this);
    distanceBox->setObjectName("GroupBox2");
    Label3 = new QLabel("Distance", distanceBox);
    Label3->setMinimumWidth(220);
    (new QHBoxLayout(distanceBox))->addWidget(Label3);

    auto* isolateBox = new QGroupBox(" Isolate Surface Area  ", this);
    isolateBox->setObjectName("GroupBox3");
    ComboBox2 = new QComboBox(isolateBox);
    ComboBox2->setObjectName("ComboBox2");
    TrackBar1 = new QSlider(Qt::Horizontal, isolateBox);
    TrackBar1->setObjectName("TrackBar1");
    TrackBar1->setRange(0, 0);
    Button3 = new QPushButton("Reset All", isolateBox);
    Button4 = new QPushButton("Apply", isolateBox);
    auto* isolateLayout = new QVBoxLayout(isolateBox);
    isolateLayout->addWidget(ComboBox2);
    isolateLayout->addWidget(TrackBar1);
    auto* isolateButtons = new QHBoxLayout;
    isolateButtons->addWidget(Button3);
    isolateButtons->addWidget(Button4);
    isolateLayout->addLayout(isolateButtons);

    Button1 = new QPushButton("Close", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(unitBox);
    layout->addWidget(distanceBox);
    layout->addWidget(isolateBox);
    layout->addWidget(Button1, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Enter in the factor box applies nothing and closes nothing.
    for (QPushButton* button : {Button1, Button2, Button3, Button4})
        button->setAutoDefault(false);

    // Lets eventFilter see each key before the line edit takes it.
    Edit1->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    // The lists' handlers run for the user's choices only, not for items set from code.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
    // FormCreate runs under Guarded, so a failure while loading goes to the host's
    // HandleAppException.
    Guarded([this] { FormCreate(); });
}

void TdmDistanceMeasurementForm::FormCreate()
{
    // Clears the isolation limits before the stored settings are read.
    m_host.ResetIsolationLimits();
    BuilderSettings& settings = m_state.store.settings;
    // Without a readable file lengths are shown in model units.
    if (const Status loaded = ShowBox(m_messages, LoadDistanceSettings(m_state.store));
        !loaded.ok) {
        // The reason goes to the status bar's slot 2, and the store falls back to factor 1 in
        // points.
        m_host.ShowStatus(2, QString::fromStdString(" " + loaded.message));
        settings.DistanceScale = kDefaultScale;
        settings.DistanceUnit = kPoints;
    }
    ComboBox1->clear();
    // Item order matches the unit codes 1..3, which ShowDistanceSettings and ComboBox1Change rely
    // on.
    ComboBox1->addItems({" Points", " mm", "\""});
    ShowDistanceSettings();
    // Loading and showing are not edits, so the file is written on close only after the user
    // changes the factor or the unit.
    DistanceChanged = false;
}

void TdmDistanceMeasurementForm::ShowDistanceSettings()
{
    const BuilderSettings& settings = m_state.store.settings;
    const int32_t unit = settings.DistanceUnit;
    // Unit 2 selects index 1, " mm"; a code outside 1..3 leaves the list with no item chosen.
    ComboBox1->setCurrentIndex(unit >= kPoints && unit <= kInches ? unit - 1 : -1);
    DistanceUnitText = UnitTextOf(unit);
    // The factor box is overwritten with the store's scale, dropping any text not yet applied.
    Edit1->setText(ToQString(FormatGeneral6(settings.DistanceScale)));
}

void TdmDistanceMeasurementForm::FormShow()
{
    setWindowTitle("Distance Measurement");
    // A model file brings its own scale and unit; the distance is shown in those.
    ShowDistanceSettings();
    // The isolation list is refilled on each show.
    FillIsolationList(*ComboBox2);
}

void TdmDistanceMeasurementForm::FormClose()
{
    Guarded([this] {
        // Both picks are cleared, so the next showing starts with no point picked.
        m_state.FirstPointPicked = false;
        m_state.SecondPointPicked = false;
        // The picking hints in the status bar end with the mode, as the delete brush's do.
        m_host.ShowStatus(1, " ");
        if (DistanceChanged)
            m_host.ReportSettingsSave(SaveDistanceSettings(m_state.store));
        DistanceChanged = false;
        setWindowTitle("Exiting Mode...");
        m_host.ResetIsolationLimits();
        m_state.DistanceMode = false;
        // The tool flags go off before RefreshDrawData, so the redraw no longer shows the picking
        // mode.
        m_state.gl.ToolActive = false;
        m_host.RefreshDrawData();
    });
}

bool TdmDistanceMeasurementForm::Edit1KeyPress(QChar key)
{
    const QString keyText(key);
    // The first check refuses everything but backspace, "." and ASCII digits, for example a minus
    // sign; the second refuses a second "." when the box already holds one.
    if (key != kBackspace && key != kDecimalSeparator && !IsAsciiDigit(key)) {
        m_messages.ShowMessage(ToStdString("Invalid Key:" + keyText + " is Not a Number"),
                               MessageIcon::Warning);
        return false;
    }
    if (key == kDecimalSeparator && Edit1->text().contains(kDecimalSeparator)) {
        m_messages.ShowMessage(ToStdString("Invalid Key: Decimal Separator Used Twice:" + keyText),
                               MessageIcon::Warning);
        return false;
    }
    // Any accepted key counts as an edit, backspace included, even if Apply is never pressed.
    DistanceChanged = true;
    return true;
}

void TdmDistanceMeasurementForm::ComboBox1Change()
{
    BuilderSettings& settings = m_state.store.settings;
    // The old scale and unit, so NoteModelEdit can tell whether anything changed.
    const DistanceSetting before{settings.DistanceScale, settings.DistanceUnit};
    switch (ComboBox1->currentIndex()) {
    case 0:
        // Points are model units: the factor box keeps its text until the next Apply.
        settings.DistanceUnit = kPoints;
        settings.DistanceScale = 1.0;
        break;
    case 1:
        // Millimetres and inches keep the current scale; only the factor box's Apply sets it.
        settings.DistanceUnit = kMillimetres;
        break;
    case 2:
        settings.DistanceUnit = kInches;
        break;
    // Index -1, no item chosen, changes nothing and marks nothing.
    default:
        return;
    }
    DistanceUnitText = UnitTextOf(settings.DistanceUnit);
    DistanceChanged = true;
    NoteModelEdit(before);
}

void TdmDistanceMeasurementForm::Button2Click()
{
    // The key filter does not see pasted text, so the whole text is parsed here before use.
    const QString text = Edit1->text();
    double scale = 0;
    if (!ParseReal(ToStdString(text), scale)) {
        // Refused: the scale in use stays.
        m_messages.ShowMessage(ToStdString("'" + text + "' is not a valid floating point value"),
                               MessageIcon::Warning);
        return;
    }
    if (!DistanceScaleUsable(scale)) {
        // The model file keeps the scale; one it would refuse to open again is not taken.
        m_messages.ShowMessage(
            ToStdString("'" + text + "' is too large a distance scale: it must not exceed ") +
                FormatGeneral15(kMaxDistanceScale),
            MessageIcon::Warning);
        return;
    }
    const DistanceSetting before{m_state.store.settings.DistanceScale,
                                 m_state.store.settings.DistanceUnit};
    // Only the scale changes; the unit, DistanceUnitText and DistanceChanged stay as they are.
    m_state.store.settings.DistanceScale = scale;
    NoteModelEdit(before);
}

void TdmDistanceMeasurementForm::NoteModelEdit(const DistanceSetting& before)
{
    // The model file keeps the scale and the unit: the close prompt protects a change.
    const BuilderSettings& settings = m_state.store.settings;
    // Exact comparison: applying "1.0" to a scale of 1 marks nothing.
    if (settings.DistanceScale != before.scale || settings.DistanceUnit != before.unit)
        m_host.MarkModelEdited();
}

void TdmDistanceMeasurementForm::ComboBox2Change()
{
    // Shows the chosen limit on TrackBar1 through the shared helper; nothing is applied until
    // Button4.
    ShowIsolationLimit(*ComboBox2, *TrackBar1, m_state);
}

void TdmDistanceMeasurementForm::Button4Click()
{
    Guarded([this] { ApplyIsolationLimit(*ComboBox2, *TrackBar1, m_state, m_host); });
}

void TdmDistanceMeasurementForm::Button3Click()
{
    // Clears every isolation limit through the host, under Guarded like the limit's Apply.
    Guarded([this] { ResetAllIsolationLimits(m_host); });
}

void TdmDistanceMeasurementForm::Button1Click()
{
    close();
}

void TdmDistanceMeasurementForm::ShowDistance(double distance)
{
    // The unit text brings its own leading blank, so millimetres show as "Distance 12.5  mm" with
    // two blanks.
    Label3->setText("Distance " + ToQString(FormatGeneral6(distance)) + " " + DistanceUnitText);
}

bool TdmDistanceMeasurementForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        // Characters typed into the box are filtered; editing keys (arrows, Delete, Enter,
        // the clipboard shortcuts) carry no printable text and pass. Pasted text is not
        // filtered.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Returning true swallows the key, so a refused key never reaches the box; an accepted one
        // goes on to the line edit.
        if (text.size() == 1 && (text[0] == kBackspace || text[0].isPrint()))
            return !Edit1KeyPress(text[0]);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace builder
