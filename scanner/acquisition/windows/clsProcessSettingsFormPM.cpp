/*
 * Builds the Process Settings dialog and keeps the caller's ProcessSettings record in step with
 * its controls and with the settings/ps file under the data root. The constructor lays out the
 * groups, widens them to fit the scan-kind row, and wires every signal through Guard, so failures
 * become error messages. It then runs FormCreate, which fills the lists, sizes the memory slider
 * from physical memory and loads the file. Control handlers copy single values into the record as
 * they change, and closing saves them all back from the controls. Showing the window refreshes the
 * free memory. The laser and lamp boxes change only after the rig and the PC Control form's device
 * commands accept the switch.
 */
#include "scanner/acquisition/windows/clsProcessSettingsFormPM.h"

#include <algorithm>
#include <initializer_list>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include "common/MessageSink.h"
#include "common/NumberFormat.h"
#include "common/RunGuarded.h"
#include "common/qt/QtConvert.h"
#include "common/qt/QtDataRoot.h"
#include "common/qt/WindowFlags.h"
#include "platform/system/SystemProbes.h"
#include "scanner/acquisition/rig/pciDeviceControl.h"
#include "scanner/acquisition/windows/clsSettingsWidgets.h"
#include "scanner/acquisition/windows/pciPCControlSettingsFormPM.h"

using namespace common;

namespace scanner {

namespace {

// The number of bytes in one MB, used to turn the memory probes' bytes into the megabytes the
// slider counts.
constexpr int64_t kBytesPerMB = 1048576;
// The label turns red when the slider asks for more than 90% of the memory free now.
constexpr double kComfortableShare = 0.9;
// Each resolution list entry is a multiple of this: index 0 is 200 steps and index 9 is 2000.
constexpr int kResolutionStep = 200;
// Stack filter by ComboBox2 index, where -1 means no filter; index 2 gives 5 frames.
constexpr int kStackFilters[] = {-1, 3, 5, 7, 9};
constexpr int kRowGap = 4;
constexpr int kGroupRightMargin = 12;

// Widens each button of a row to its text and moves the ones after it on, so that no caption
// is cut and none overlaps the next.
void FitRowToTexts(std::initializer_list<QAbstractButton*> row)
{
    int right = 0;
    for (QAbstractButton* button : row) {
        FitWidthToText(*button);
        // A button keeps its designed x only if it clears the previous right edge by 4. For
        // example, a button at x 96 after one ending at 110 moves to 114.
        button->move(std::max(button->x(), right + kRowGap), button->y());
        right = button->x() + button->width();
    }
}

// Widens every group of the window alike when `last`, the end of a row in one of them, needs
// more room than the design gives; the window grows with them and its OK button stays centred.
void WidenGroupsToHold(QDialog& window, const QWidget& last)
{
    // last must have a parent widget, because the overflow is measured against that group's width.
    const QWidget& group = *last.parentWidget();
    // For example, last at x 166, fitted to 70 wide, in a 226-wide group gives 166 + 70 + 12 - 226
    // = 22 pixels added.
    const int added = last.x() + last.width() + kGroupRightMargin - group.width();
    if (added <= 0)
        return;
    for (QGroupBox* each : window.findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
        each->resize(each->width() + added, each->height());
    // Only the window's own buttons, such as OK, move, by half the added width so that they stay
    // centred: adding 22 moves OK 11 to the right.
    for (QPushButton* button : window.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        button->move(button->x() + added / 2, button->y());
    // The fixed width has to be raised as well, because the constructor's setFixedSize locked it.
    window.setFixedWidth(window.width() + added);
}

void AddSeparator(QWidget* parent, const QRect& place)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(place);
}

} // namespace

TclsProcessSettingsForm::TclsProcessSettingsForm(ProcessSettings& settings, RigState& rig,
                                                 const ProcessSettingsServices& services,
                                                 TpciPCControlSettingsForm* deviceForm,
                                                 QWidget* parent)
    : QDialog(parent, common::kFixedToolWindowFlags), m_settings(settings), m_rig(rig),
      m_messages(*services.messages), m_memory(services.memory), m_showStatus(services.showStatus),
      m_withdrawStatus(services.withdrawStatus), m_loadFailed(services.loadFailed),
      m_saveFailed(services.saveFailed), m_holdOutputSwitch(services.holdOutputSwitch),
      m_deviceForm(deviceForm)
{
    setObjectName("clsProcessSettingsForm");
    setWindowTitle("Process Settings");
    setFont(QFont("Tahoma", 8));
    setFixedSize(242, 567);
    DataRoot = services.dataRoot;
    // Memory probes the caller left empty fall back to the platform's own, so the later probe
    // calls always have a function to run.
    if (!m_memory.physicalBytes)
        m_memory.physicalBytes = platform::TotalMemoryBytes;
    if (!m_memory.availableBytes)
        m_memory.availableBytes = platform::AvailableMemoryBytes;

    QGroupBox* method = MakeGroup(this, " Process Method ", QRect(8, 4, 226, 110));
    CheckBox1 = Place(new QCheckBox("PC Control", method), "CheckBox1", QRect(12, 20, 120, 20));
    AddSeparator(method, QRect(12, 44, 202, 2));
    RadioButton1 =
        Place(new QRadioButton("Parallel Port", method), "RadioButton1", QRect(12, 52, 110, 20));
    RadioButton2 =
        Place(new QRadioButton("USB Port", method), "RadioButton2", QRect(12, 76, 110, 20));
    Button2 = Place(new QPushButton("Configure", method), "Button2", QRect(134, 62, 80, 25));

    QGroupBox* buffer = MakeGroup(this, "Frame Buffer Allocation ", QRect(8, 118, 226, 144));
    RadioButton3 =
        Place(new QRadioButton("Hard Disc", buffer), "RadioButton3", QRect(12, 20, 120, 20));
    RadioButton4 =
        Place(new QRadioButton("System Memory", buffer), "RadioButton4", QRect(12, 42, 130, 20));
    AddSeparator(buffer, QRect(12, 66, 202, 2));
    Label1 = Place(new QLabel("Memory Size", buffer), "Label1", QRect(12, 74, 202, 17));
    TrackBar1 = Place(new QSlider(Qt::Horizontal, buffer), "TrackBar1", QRect(12, 92, 202, 24));
    // The slider starts pinned at the minimum; SetMemorySizeRange in FormCreate gives it its real
    // range.
    TrackBar1->setRange(kMinimumMemorySizeMB, kMinimumMemorySizeMB);
    TrackBar1->setValue(kMinimumMemorySizeMB);
    TrackBar1->setTickInterval(25);
    TrackBar1->setTickPosition(QSlider::NoTicks);
    Label2 = Place(new QLabel("Available Memory", buffer), "Label2", QRect(12, 120, 202, 17));

    QGroupBox* resolution =
        MakeGroup(this, " Circumference Scan Resolution ", QRect(8, 266, 226, 54));
    ComboBox1 = Place(new QComboBox(resolution), "ComboBox1", QRect(12, 20, 202, 22));
    QGroupBox* stack = MakeGroup(this, " Frame Stack Filter ", QRect(8, 324, 226, 54));
    ComboBox2 = Place(new QComboBox(stack), "ComboBox2", QRect(12, 20, 202, 22));
    QGroupBox* format = MakeGroup(this, " Frame Format", QRect(8, 382, 226, 54));
    ComboBox3 = Place(new QComboBox(format), "ComboBox3", QRect(12, 20, 202, 22));

    QGroupBox* scan = MakeGroup(this, " Scan ", QRect(8, 440, 226, 50));
    RadioButton7 = Place(new QRadioButton("Geometry", scan), "RadioButton7", QRect(12, 22, 80, 20));
    RadioButton8 = Place(new QRadioButton("Texture", scan), "RadioButton8", QRect(96, 22, 66, 20));
    RadioButton5 = Place(new QRadioButton("Contour", scan), "RadioButton5", QRect(166, 22, 56, 20));
    // The Contour button stays hidden, but it still takes part in the row fitting and in
    // WidenGroupsToHold, so the window is sized as though it were shown.
    RadioButton5->hide();
    FitRowToTexts({RadioButton7, RadioButton8, RadioButton5});

    QGroupBox* control = MakeGroup(this, " Control ", QRect(8, 494, 226, 44));
    CheckBox2 = Place(new QCheckBox("Laser On", control), "CheckBox2", QRect(12, 20, 90, 20));
    CheckBox3 = Place(new QCheckBox("Lamp On", control), "CheckBox3", QRect(120, 20, 90, 20));

    Button1 = Place(new QPushButton("OK", this), "Button1", QRect(84, 540, 75, 25));
    // The scan row's last button, after FitRowToTexts has moved it, is the one measured against
    // its group.
    WidenGroupsToHold(*this, *RadioButton5);

    ComboBox1->setPlaceholderText("Scan Resolution");
    ComboBox2->setPlaceholderText("Frames");
    ComboBox3->setPlaceholderText("Format");

    // Radio buttons use toggled, which also fires for the button being cleared and for setChecked
    // during loading. Each record field therefore follows the group's current choice.
    connect(CheckBox1, &QCheckBox::toggled, this, Guard(&TclsProcessSettingsForm::CheckBox1Click));
    connect(RadioButton1, &QRadioButton::toggled, this,
            Guard(&TclsProcessSettingsForm::RadioButton1Click));
    connect(RadioButton2, &QRadioButton::toggled, this,
            Guard(&TclsProcessSettingsForm::RadioButton2Click));
    connect(RadioButton3, &QRadioButton::toggled, this,
            Guard(&TclsProcessSettingsForm::RadioButton3Click));
    connect(RadioButton4, &QRadioButton::toggled, this,
            Guard(&TclsProcessSettingsForm::RadioButton4Click));
    // valueChanged fires on programmatic moves as well, unless signals are blocked, as
    // SetMemorySizeRange and LoadProcessSettings do.
    connect(TrackBar1, &QSlider::valueChanged, this,
            Guard(&TclsProcessSettingsForm::TrackBar1Change));
    connect(ComboBox1, &QComboBox::activated, this,
            Guard(&TclsProcessSettingsForm::ComboBox1Change));
    connect(ComboBox2, &QComboBox::activated, this,
            Guard(&TclsProcessSettingsForm::ComboBox2Change));
    connect(ComboBox3, &QComboBox::activated, this,
            Guard(&TclsProcessSettingsForm::ComboBox3Change));
    // Scan-kind buttons use clicked, so only a user's choice runs these handlers; loading takes
    // the kind from the file's record.
    connect(RadioButton7, &QRadioButton::clicked, this,
            Guard(&TclsProcessSettingsForm::RadioButton7Click));
    connect(RadioButton8, &QRadioButton::clicked, this,
            Guard(&TclsProcessSettingsForm::RadioButton8Click));
    connect(RadioButton5, &QRadioButton::clicked, this,
            Guard(&TclsProcessSettingsForm::RadioButton5Click));
    // clicked rather than toggled, because SwitchOutput calls setChecked on the same box and must
    // not run again from it.
    connect(CheckBox2, &QCheckBox::clicked, this, Guard(&TclsProcessSettingsForm::CheckBox2Click));
    connect(CheckBox3, &QCheckBox::clicked, this, Guard(&TclsProcessSettingsForm::CheckBox3Click));
    connect(Button2, &QPushButton::clicked, this, Guard(&TclsProcessSettingsForm::Button2Click));
    connect(Button1, &QPushButton::clicked, this, Guard(&TclsProcessSettingsForm::Button1Click));

    FitWidthToTitle(*this);
    // FormCreate is called directly, not through Guard like the handlers.
    FormCreate();
}

// Turns a member handler into a slot that runs it through RunGuarded and shows any reported
// failure as an error message. Signal arguments are dropped, so handlers read their controls
// instead.
std::function<void()> TclsProcessSettingsForm::Guard(void (TclsProcessSettingsForm::*handler)())
{
    return [this, handler] {
        RunGuarded(
            [this, handler] { (this->*handler)(); },
            [this](const std::string& text) { m_messages.ShowMessage(text, MessageIcon::Error); });
    };
}

// Unknown free memory counts as none: the label then warns rather than reassures.
int64_t TclsProcessSettingsForm::AvailableMemoryMB() const
{
    const Result<uint64_t> available = m_memory.availableBytes();
    // For example, 3,221,225,472 bytes free gives 3072 MB; the integer division drops any part of
    // an MB.
    return available.status.ok ? static_cast<int64_t>(available.value / kBytesPerMB) : 0;
}

// Unknown physical memory offers the smallest buffer alone.
void TclsProcessSettingsForm::SetMemorySizeRange()
{
    const Result<uint64_t> physical = m_memory.physicalBytes();
    // MemorySizeRangeFor decides the range from the total, with 0 standing for unknown.
    const MemorySizeRange range = MemorySizeRangeFor(physical.status.ok ? physical.value : 0);
    // Blocked so that the new range, which can clamp the position, does not run TrackBar1Change
    // before the record is reset.
    const QSignalBlocker quiet(TrackBar1);
    TrackBar1->setRange(range.minimumMB, range.maximumMB);
}

void TclsProcessSettingsForm::FormCreate()
{
    if (DataRoot.empty())
        DataRoot = ChooseDataRootForThisProgram();
    // This gives ten entries, 200 to 2000 Steps, matching kResolutionStep * (index + 1) in
    // ComboBox1Change.
    for (int frames = kResolutionStep; frames <= 10 * kResolutionStep; frames += kResolutionStep)
        ComboBox1->addItem(QString("%1 Steps").arg(frames));
    // The order matches kStackFilters, so entry i maps to kStackFilters[i].
    ComboBox2->addItems({"No Filter", "3 Frames", "5 Frames", "7 Frames", "9 Frames"});
    // Entry i is frame format i + 1.
    ComboBox3->addItems({"Uncompressed", "Compressed", "Clipped"});
    for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3})
        PrepareComboBox(*box);
    SetMemorySizeRange();
    // The window's values are its controls' and the file's: without a readable file every value
    // stays 0 or false (Initialize then refuses), whatever the record held before. Even then
    // the session reads the size the slider shows.
    m_settings = ProcessSettings{};
    // The slider's value, already clamped into the range just set, becomes the record's size.
    m_settings.MemorySizeMB = TrackBar1->value();
    LoadProcessSettings();
}

void TclsProcessSettingsForm::FormShow()
{
    // Unlike TrackBar1Change, this shows the free memory without the MB unit and without
    // recolouring the label.
    Label2->setText(QString("%1 Available").arg(AvailableMemoryMB()));
}

void TclsProcessSettingsForm::FormClose()
{
    SaveProcessSettings();
}

void TclsProcessSettingsForm::CheckBox1Click()
{
    m_settings.PcControl = CheckBox1->isChecked();
}

void TclsProcessSettingsForm::RadioButton1Click()
{
    m_settings.UseParallelPort = RadioButton1->isChecked();
}

void TclsProcessSettingsForm::RadioButton2Click()
{
    // Reads RadioButton1, so the field is right whichever button of the pair toggled.
    m_settings.UseParallelPort = RadioButton1->isChecked();
}

void TclsProcessSettingsForm::RadioButton3Click()
{
    m_settings.BufferOnDisc = RadioButton3->isChecked();
}

void TclsProcessSettingsForm::RadioButton4Click()
{
    // Reads RadioButton3, so either toggle of the pair leaves the field right.
    m_settings.BufferOnDisc = RadioButton3->isChecked();
}

void TclsProcessSettingsForm::TrackBar1Change()
{
    // Free memory is probed anew on every move of the slider.
    const int64_t available = AvailableMemoryMB();
    Label2->setText(QString("%1 MB Available").arg(available));
    QPalette palette = Label2->palette();
    // For example, with 1000 MB free, a 950 MB request turns the label red because 900 < 950; at
    // 900 MB the colour stays normal.
    palette.setColor(QPalette::WindowText, available * kComfortableShare >= TrackBar1->value()
                                               ? this->palette().color(QPalette::WindowText)
                                               : QColor(Qt::red));
    Label2->setPalette(palette);
    // The label is repainted at once rather than at the next paint event.
    Label2->repaint();
    // When even the slider's minimum exceeds the free memory, the warning replaces the figure, but
    // the size below is still stored.
    if (available < TrackBar1->minimum())
        Label2->setText("Insufficiant Memory");
    m_settings.MemorySizeMB = TrackBar1->value();
    Label1->setText(QString("%1 MB").arg(TrackBar1->value()));
}

void TclsProcessSettingsForm::ComboBox1Change()
{
    const int index = ComboBox1->currentIndex();
    // -1 means no entry is chosen, and the record keeps its resolution.
    if (index < 0)
        return;
    m_settings.ScanResolution = kResolutionStep * (index + 1);
    // The motor check runs only with PC Control on. It warns but keeps the chosen resolution.
    if (m_settings.PcControl)
        ValidateScanResolution();
}

void TclsProcessSettingsForm::ComboBox2Change()
{
    if (const int index = ComboBox2->currentIndex(); index >= 0 && index < 5)
        m_settings.StackFilter = kStackFilters[index];
}

void TclsProcessSettingsForm::ComboBox3Change()
{
    // Indices past the three formats cannot occur, since the list holds exactly three entries.
    if (const int index = ComboBox3->currentIndex(); index >= 0)
        m_settings.FrameFormat = index + 1;
}

void TclsProcessSettingsForm::RadioButton7Click()
{
    m_settings.ScanKind = 1;
}

void TclsProcessSettingsForm::RadioButton8Click()
{
    m_settings.ScanKind = 2;
}

void TclsProcessSettingsForm::RadioButton5Click()
{
    m_settings.ScanKind = 3;
}

void TclsProcessSettingsForm::CheckBox2Click()
{
    SwitchOutput(RigOutput::Laser);
}

void TclsProcessSettingsForm::CheckBox3Click()
{
    SwitchOutput(RigOutput::Lamp);
}

QCheckBox* TclsProcessSettingsForm::OutputBox(RigOutput output) const
{
    return output == RigOutput::Laser ? CheckBox2 : CheckBox3;
}

void TclsProcessSettingsForm::SwitchOutput(RigOutput output)
{
    QCheckBox* box = OutputBox(output);
    // wanted is the state the user's click asked for.
    const bool wanted = box->isChecked();
    // The click has already moved the box; it shows the new state only once the board has it.
    box->setChecked(!wanted);
    RigState& rig = m_rig;
    OutputReach reach = OutputsReach(rig);
    // A hold callback that returns true ends the switch here, leaving both the box and the rig
    // flag as they were.
    if (reach == OutputReach::Reachable && m_holdOutputSwitch && m_holdOutputSwitch(output, wanted))
        return;
    if (reach == OutputReach::Reachable) {
        uint8_t& flag = output == RigOutput::Laser ? rig.LaserOn : rig.LampOn;
        const uint8_t before = flag;
        flag = wanted ? 1 : 0;
        // m_deviceForm must be non-null whenever the outputs are reachable.
        const Status sent = output == RigOutput::Laser ? m_deviceForm->SetLaserOutput()
                                                       : m_deviceForm->SetLampOutput();
        if (sent.ok) {
            box->setChecked(wanted);
            WithdrawNotSwitched(output);
            return;
        }
        // The step command carries the laser flag too; it must not switch what this did not.
        flag = before;
        // A failed send is then reported as the board not answering.
        reach = OutputReach::NotAnswering;
    }
    // Status panel 2 shows why the output did not switch, for the reach found or for the failed
    // send.
    if (m_showStatus)
        m_showStatus(2, OutputNotSwitchedText(output, reach));
}

// Shows an output switched elsewhere without sending anything, and clears that output's
// not-switched notes.
void TclsProcessSettingsForm::ShowOutput(RigOutput output, bool on)
{
    OutputBox(output)->setChecked(on);
    WithdrawNotSwitched(output);
}

void TclsProcessSettingsForm::WithdrawNotSwitched(RigOutput output)
{
    if (!m_withdrawStatus)
        return;
    // All three not-switched texts for the output are withdrawn, because which one was shown is
    // not recorded.
    for (const OutputReach reach :
         {OutputReach::BoardNotDetected, OutputReach::NoOutputs, OutputReach::NotAnswering})
        m_withdrawStatus(2, OutputNotSwitchedText(output, reach));
}

void TclsProcessSettingsForm::Button2Click()
{
    m_deviceForm->show();
    m_deviceForm->raise();
}

void TclsProcessSettingsForm::Button1Click()
{
    close();
}

void TclsProcessSettingsForm::ValidateScanResolution()
{
    // Only the parallel port choice is checked.
    if (!RadioButton1->isChecked())
        return;
    const RigState& rig = m_rig;
    // For example, StepMode 8, StepAngleSteps 200 and DriveRatio 1.5 give 2400 pulses. A
    // resolution of 2000 passes, while 2400 or more warns.
    const int pulsesPerTurn =
        RoundHalfEven(static_cast<double>(rig.StepMode) * rig.StepAngleSteps * rig.DriveRatio);
    if (m_settings.ScanResolution < pulsesPerTurn)
        return;
    m_messages.ShowMessage("Validation Failed. Selected Scan Resolution Exceeds Configured Motor "
                           "Step Resolution. Make Sure that PC Control Settings for Motor and "
                           "Driver are Correct",
                           MessageIcon::Warning);
}

void TclsProcessSettingsForm::LoadProcessSettings()
{
    ProcessSettings s;
    // The file is read into a fresh record, so a failed read leaves m_settings and the controls as
    // FormCreate set them.
    if (const Status read = ReadProcessSettingsFile(DataRoot + "settings/ps", s); !read.ok) {
        m_messages.ShowMessage("Process Settings File Loading Failed", MessageIcon::Warning);
        if (m_loadFailed)
            m_loadFailed(read.message);
        return;
    }
    m_settings = s;
    // These setChecked calls fire the toggled handlers, which write the same values back into the
    // record.
    CheckBox1->setChecked(s.PcControl);
    (s.UseParallelPort ? RadioButton1 : RadioButton2)->setChecked(true);
    (s.BufferOnDisc ? RadioButton3 : RadioButton4)->setChecked(true);
    {
        // The slider takes the size into its range whether or not its position moves; the
        // handler then tells the size and keeps the record at it.
        const QSignalBlocker quiet(TrackBar1);
        TrackBar1->setValue(s.MemorySizeMB);
    }
    // For example, a file size of 8000 MB on a slider topped at 4000 leaves both the slider and
    // the record at 4000.
    TrackBar1Change();
    ShowUnselected(*ComboBox1, QString::number(s.ScanResolution));
    ShowUnselected(*ComboBox2, s.StackFilter == -1 ? QString("No Filter")
                                                   : QString("%1 Frames").arg(s.StackFilter));
    // Formats outside 1..3 leave the box as it was.
    if (s.FrameFormat >= 1 && s.FrameFormat <= 3)
        ShowUnselected(*ComboBox3, ComboBox3->itemText(s.FrameFormat - 1));
    QRadioButton* kinds[] = {RadioButton7, RadioButton8, RadioButton5};
    // The kind is checked without a clicked signal; the record already holds it from s.
    if (s.ScanKind >= 1 && s.ScanKind <= 3)
        kinds[s.ScanKind - 1]->setChecked(true);
}

void TclsProcessSettingsForm::SaveProcessSettings()
{
    // Starting from the record keeps fields that have no control, and fields whose box has no
    // current entry, at their values.
    ProcessSettings s = m_settings;
    s.PcControl = CheckBox1->isChecked();
    s.UseParallelPort = RadioButton1->isChecked();
    s.BufferOnDisc = RadioButton3->isChecked();
    s.MemorySizeMB = TrackBar1->value();
    if (const int index = ComboBox1->currentIndex(); index >= 0)
        s.ScanResolution = kResolutionStep * (index + 1);
    if (const int index = ComboBox2->currentIndex(); index >= 0 && index < 5)
        s.StackFilter = kStackFilters[index];
    if (const int index = ComboBox3->currentIndex(); index >= 0)
        s.FrameFormat = index + 1;
    if (RadioButton7->isChecked())
        s.ScanKind = 1;
    else if (RadioButton8->isChecked())
        s.ScanKind = 2;
    else if (RadioButton5->isChecked())
        s.ScanKind = 3;
    // The record is updated before writing, so a failed save still leaves the session with the
    // controls' values.
    m_settings = s;
    if (const Status written = WriteProcessSettingsFile(DataRoot + "settings/ps", s); !written.ok) {
        m_messages.ShowMessage("Process Settings File Saving Failed", MessageIcon::Warning);
        if (m_saveFailed)
            m_saveFailed(written.message);
    }
}

void TclsProcessSettingsForm::closeEvent(QCloseEvent* event)
{
    // Saving runs guarded, and the base handler then accepts the close.
    Guard (&TclsProcessSettingsForm::FormClose)();
    QDialog::closeEvent(event);
}

void TclsProcessSettingsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs after the base handling, each time the window is shown, so the free-memory label is
    // current on every showing.
    Guard (&TclsProcessSettingsForm::FormShow)();
}

void TclsProcessSettingsForm::keyPressEvent(QKeyEvent* event)
{
    // Escape would hide the window without the close that saves the settings.
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    // All other keys keep the dialog's usual handling.
    QDialog::keyPressEvent(event);
}

} // namespace scanner
