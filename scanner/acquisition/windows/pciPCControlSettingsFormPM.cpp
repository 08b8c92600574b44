/*
 * Builds the Device Interface Settings dialog, which edits the scanner's shared rig record in
 * place and keeps it in "settings/mc" under the data root. The constructor lays out three tab
 * pages and connects every control to a handler wrapped by Guard, then calls FormCreate, which
 * fills the combo boxes and loads the file. Each handler writes its control's value straight into
 * m_settings or its Rig(), so the scan session sees the change at once. The rig routines get this
 * dialog as their RigDisplay through Services(), and closing the dialog always runs FormClose,
 * which writes the file.
 */
#include "scanner/acquisition/windows/pciPCControlSettingsFormPM.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

#include "common/MessageSink.h"
#include "common/RunGuarded.h"
#include "common/qt/QtConvert.h"
#include "common/qt/QtDataRoot.h"
#include "common/qt/WindowFlags.h"
#include "scanner/acquisition/rig/pciMotorSettingsFile.h"
#include "scanner/acquisition/windows/clsSettingsWidgets.h"

using namespace common;

namespace scanner {

namespace {

// Each combo box item stands for one value.
constexpr int kPortAddresses[] = {888, 632, 956};
// Item order of ComboBox3 as filled in FormCreate: index 4 "Sixteenth Step" gives 16 and index 5
// "Tenth Step" gives 10.
constexpr int kStepModes[] = {1, 2, 4, 8, 16, 10};
// Item order of ComboBox4: index 0 "0.9 Deg." gives 400 steps and index 1 "1.8 Deg." gives 200.
constexpr int kStepAngles[] = {400, 200};

// Shown in Label1, the Parallel Port page's status, when reading or writing the file fails.
constexpr const char* kLoadFailed = "Settings File Loading Failed";
constexpr const char* kSaveFailed = "Settings File Saving Failed";

// The motor settings file's values of the record; the step rates are the sliders' positions.
MotorSettings MotorValuesOf(const DeviceInterfaceSettings& settings, int parallelStepRate,
                            int usbStepRate)
{
    const RigState& rig = settings.Rig;
    MotorSettings values;
    values.PortAddress = rig.PortAddress;
    values.DriveRatio = rig.DriveRatio;
    values.StepMode = rig.StepMode;
    values.StepAngleSteps = rig.StepAngleSteps;
    values.ParallelStepRate = parallelStepRate;
    values.ParallelClockwise = rig.ParallelClockwise;
    values.UsbStepRate = usbStepRate;
    values.UsbClockwise = rig.UsbClockwise;
    values.SettleTimeMs = settings.SettleTimeMs;
    return values;
}

// The file's (or the defaults') values into the record; the step rates go to the sliders, whose
// change handlers set the rig's delays.
void TakeMotorValues(const MotorSettings& values, DeviceInterfaceSettings& settings)
{
    // The step rates are left out here because they live only as slider positions, not in the rig.
    RigState& rig = settings.Rig;
    rig.PortAddress = values.PortAddress;
    rig.DriveRatio = values.DriveRatio;
    rig.StepMode = values.StepMode;
    rig.StepAngleSteps = values.StepAngleSteps;
    rig.ParallelClockwise = values.ParallelClockwise;
    rig.UsbClockwise = values.UsbClockwise;
    settings.SettleTimeMs = values.SettleTimeMs;
}

// The range starts at 1, so no rate or settle time can be 0. The slider starts at 1 until the file
// or Default moves it.
QSlider* MakeSlider(QWidget* parent, const char* name, int maximum, const QRect& place)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(1, maximum);
    slider->setValue(1);
    slider->setTickPosition(QSlider::NoTicks);
    slider->setGeometry(place);
    return slider;
}

// Returns nullptr for a mode with no combo text, and the caller then leaves ComboBox3 as it is.
const char* StepModeText(int StepMode)
{
    switch (StepMode) {
    case 1:
        return "Full Step";
    case 2:
        return "Half Step";
    case 4:
        return "Quarter Step";
    case 8:
        return "Eighth Step";
    case 10:
        return "Tenth Step";
    case 16:
        return "Sixteenth Step";
    default:
        return nullptr;
    }
}

// Gives nullptr for any other step count, so LoadMotorSettings then leaves ComboBox4 untouched.
const char* StepAngleText(int StepAngleSteps)
{
    switch (StepAngleSteps) {
    case 400:
        return "0.9 Deg.";
    case 200:
        return "1.8 Deg.";
    case 48:
        return "7.5 Deg.";
    default:
        return nullptr;
    }
}

} // namespace

// The widgets are parented to the dialog or its pages, so Qt deletes them with it. The references
// taken from services must outlive the dialog.
TpciPCControlSettingsForm::TpciPCControlSettingsForm(DeviceInterfaceSettings& settings,
                                                     const DeviceInterfaceServices& services,
                                                     QWidget* parent)
    : QDialog(parent, common::kFixedToolWindowFlags), m_settings(settings),
      m_messages(*services.messages), m_loadFailed(services.loadFailed),
      m_saveFailed(services.saveFailed), m_refuseWhileScanning(services.refuseWhileScanning),
      m_board(*services.board), m_port(*services.port), m_clock(*services.clock)
{
    setObjectName("pciPCControlSettingsForm");
    setWindowTitle("Device Interface Settings");
    setFont(QFont("Tahoma", 8));
    setFixedSize(257, 406);
    DataRoot = services.dataRoot;

    PageControl1 = Place(new QTabWidget(this), "PageControl1", QRect(8, 8, 241, 352));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName("TabSheet2");
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName("TabSheet3");
    PageControl1->addTab(TabSheet1, "Parallel Port");
    PageControl1->addTab(TabSheet2, "USB Port");
    PageControl1->addTab(TabSheet3, "Motor");
    // The USB page opens first. FormCreate hides the Parallel Port page.
    PageControl1->setCurrentWidget(TabSheet2);

    // Parallel Port page.
    QGroupBox* portGroup = MakeGroup(TabSheet1, " Port Address ", QRect(8, 8, 221, 76));
    ComboBox1 = Place(new QComboBox(portGroup), "ComboBox1", QRect(12, 20, 197, 22));
    Label1 = Place(new QLabel("Status", portGroup), "Label1", QRect(12, 50, 205, 17));
    QGroupBox* parallelControl = MakeGroup(TabSheet1, " Control ", QRect(8, 92, 221, 100));
    Label2 = Place(new QLabel("Step Rate", parallelControl), "Label2", QRect(12, 20, 197, 17));
    TrackBar1 = MakeSlider(parallelControl, "TrackBar1", 250, QRect(12, 40, 197, 24));
    RadioButton1 =
        Place(new QRadioButton("CW", parallelControl), "RadioButton1", QRect(12, 70, 60, 20));
    RadioButton2 =
        Place(new QRadioButton("CCW", parallelControl), "RadioButton2", QRect(80, 70, 60, 20));
    // This is set before the signals are connected, so no handler runs for the initial check.
    RadioButton1->setChecked(true);
    QGroupBox* warning = MakeGroup(TabSheet1, " Warning ", QRect(8, 200, 221, 84));
    Memo1 = Place(new QPlainTextEdit(warning), "Memo1", QRect(8, 18, 205, 60));
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setPlainText("Consult manual before using this \ncontrol. Incorrect use may lead to "
                        "system \nfailure.");

    // USB Port page.
    QGroupBox* detect = MakeGroup(TabSheet2, " Detect Device ", QRect(8, 8, 221, 60));
    Button3 = Place(new QPushButton("Detect", detect), "Button3", QRect(12, 22, 75, 25));
    Label3 = Place(new QLabel("Status", detect), "Label3", QRect(96, 26, 120, 17));
    QGroupBox* usbControl = MakeGroup(TabSheet2, " Control ", QRect(8, 76, 221, 104));
    Label4 = Place(new QLabel("Step Rate", usbControl), "Label4", QRect(12, 20, 120, 17));
    Label6 = Place(new QLabel(usbControl), "Label6", QRect(136, 20, 80, 17));
    TrackBar2 = MakeSlider(usbControl, "TrackBar2", 254, QRect(12, 40, 197, 24));
    RadioButton3 = Place(new QRadioButton("CW", usbControl), "RadioButton3", QRect(12, 72, 50, 20));
    RadioButton4 =
        Place(new QRadioButton("CCW", usbControl), "RadioButton4", QRect(64, 72, 56, 20));
    RadioButton3->setChecked(true);
    Button4 = Place(new QPushButton("Run", usbControl), "Button4", QRect(134, 70, 75, 25));
    Memo2 = Place(new QPlainTextEdit(TabSheet2), "Memo2", QRect(8, 188, 221, 130));
    Memo2->setReadOnly(true);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Motor page.
    QGroupBox* ratio = MakeGroup(TabSheet3, " Drive Ratio ", QRect(8, 8, 221, 56));
    Edit1 = Place(new QLineEdit(ratio), "Edit1", QRect(12, 22, 80, 22));
    CheckBox1 = Place(new QCheckBox("Direct Drive", ratio), "CheckBox1", QRect(104, 24, 110, 20));
    CheckBox1->setChecked(true);
    QGroupBox* mode = MakeGroup(TabSheet3, " Driver Step Mode ", QRect(8, 72, 221, 54));
    ComboBox3 = Place(new QComboBox(mode), "ComboBox3", QRect(12, 20, 197, 22));
    QGroupBox* angle = MakeGroup(TabSheet3, " Step Angle ", QRect(8, 134, 221, 54));
    ComboBox4 = Place(new QComboBox(angle), "ComboBox4", QRect(12, 20, 197, 22));
    QGroupBox* settle = MakeGroup(TabSheet3, " Settle Time ", QRect(8, 196, 221, 72));
    TrackBar3 = MakeSlider(settle, "TrackBar3", 1000, QRect(12, 20, 197, 24));
    Label5 = Place(new QLabel("ms", settle), "Label5", QRect(12, 48, 197, 17));

    Button5 = Place(new QPushButton("Default", this), "Button5", QRect(8, 370, 75, 25));
    Button1 = Place(new QPushButton("OK", this), "Button1", QRect(174, 370, 75, 25));

    // The connections come before FormCreate so the values set during loading run the same
    // handlers a user's change would.
    connect(Button1, &QPushButton::clicked, this, Guard(&TpciPCControlSettingsForm::Button1Click));
    connect(Button5, &QPushButton::clicked, this, Guard(&TpciPCControlSettingsForm::Button5Click));
    connect(ComboBox1, &QComboBox::activated, this,
            Guard(&TpciPCControlSettingsForm::ComboBox1Change));
    connect(TrackBar1, &QSlider::valueChanged, this,
            Guard(&TpciPCControlSettingsForm::TrackBar1Change));
    connect(RadioButton1, &QRadioButton::toggled, this,
            Guard(&TpciPCControlSettingsForm::RadioButton1Click));
    connect(RadioButton2, &QRadioButton::toggled, this,
            Guard(&TpciPCControlSettingsForm::RadioButton2Click));
    connect(Button3, &QPushButton::clicked, this, Guard(&TpciPCControlSettingsForm::Button3Click));
    connect(TrackBar2, &QSlider::valueChanged, this,
            Guard(&TpciPCControlSettingsForm::TrackBar2Change));
    connect(RadioButton3, &QRadioButton::toggled, this,
            Guard(&TpciPCControlSettingsForm::RadioButton3Click));
    connect(RadioButton4, &QRadioButton::toggled, this,
            Guard(&TpciPCControlSettingsForm::RadioButton4Click));
    connect(Button4, &QPushButton::clicked, this, Guard(&TpciPCControlSettingsForm::Button4Click));
    connect(ComboBox3, &QComboBox::activated, this,
            Guard(&TpciPCControlSettingsForm::ComboBox3Change));
    connect(ComboBox4, &QComboBox::activated, this,
            Guard(&TpciPCControlSettingsForm::ComboBox4Change));
    connect(TrackBar3, &QSlider::valueChanged, this,
            Guard(&TpciPCControlSettingsForm::TrackBar3Change));
    connect(Edit1, &QLineEdit::textChanged, this, Guard(&TpciPCControlSettingsForm::Edit1Change));
    connect(CheckBox1, &QCheckBox::toggled, this,
            Guard(&TpciPCControlSettingsForm::CheckBox1Click));
    // eventFilter watches Edit1's focus-out to run Edit1Exit.
    Edit1->installEventFilter(this);

    FitWidthToTitle(*this);
    // Must run last, because loading sets controls that all now exist and are connected.
    FormCreate();
}

// Captures this and the member pointer. A failure inside the handler comes back as text and is
// shown as an error box rather than passing on to the caller.
std::function<void()> TpciPCControlSettingsForm::Guard(void (TpciPCControlSettingsForm::*handler)())
{
    return [this, handler] {
        RunGuarded(
            [this, handler] { (this->*handler)(); },
            [this](const std::string& text) { m_messages.ShowMessage(text, MessageIcon::Error); });
    };
}

// The pointers refer to the dialog's own references, so they stay valid only while the dialog
// lives.
RigServices TpciPCControlSettingsForm::Services()
{
    RigServices services;
    services.board = &m_board;
    services.port = &m_port;
    services.clock = &m_clock;
    services.display = this;
    services.messages = &m_messages;
    return services;
}

void TpciPCControlSettingsForm::FormCreate()
{
    // Both outputs start recorded as off whenever the dialog is created.
    Rig().LaserOn = 0;
    Rig().LampOn = 0;
    // The parallel port is for hand-built rigs: its settings come from the file and Default.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet1), false);
    // An empty root from the services means the program's usual choice. The file path is DataRoot
    // + "settings/mc", so the root needs its trailing '/'.
    if (DataRoot.empty())
        DataRoot = ChooseDataRootForThisProgram();
    // Items are added before loading so ShowUnselected and ShowText have the texts to find.
    ComboBox1->addItems({"LPT1 <378>", "LPT2 <278>", "LPT3 <3BC>"});
    ComboBox3->addItems(
        {"Full Step", "Half Step", "Quarter Step", "Eighth Step", "Sixteenth Step", "Tenth Step"});
    ComboBox4->addItems({"0.9 Deg.", "1.8 Deg."});
    for (QComboBox* box : {ComboBox1, ComboBox3, ComboBox4})
        PrepareComboBox(*box);
    // Records the box's text before loading. Each later setText on Edit1 updates it again through
    // Edit1Change.
    m_settings.DriveRatioEntry = ToStdString(Edit1->text());
    LoadMotorSettings();
}

void TpciPCControlSettingsForm::FormShow()
{
    // Kept out of sight, though the rig routines still write to them.
    Memo2->hide();
    Label6->hide();
}

void TpciPCControlSettingsForm::FormClose()
{
    if (Rig().UsbPortInitialized) {
        Rig().UsbTestRunning = false;
        Button4->setText("Run");
    }
    SaveMotorSettings();
}

void TpciPCControlSettingsForm::Button1Click()
{
    close();
}

void TpciPCControlSettingsForm::Button5Click()
{
    DefaultMotorSettings();
}

void TpciPCControlSettingsForm::ComboBox1Change()
{
    // An index outside 0..2, such as -1 with nothing picked, changes nothing.
    const int index = ComboBox1->currentIndex();
    if (index < 0 || index > 2)
        return;
    // Index 2 probes LPT3 and then records kPortAddresses[2] as the port address.
    ProbeParallelPort(Rig(), index + 1, true, Services());
    Rig().PortAddress = kPortAddresses[index];
}

void TpciPCControlSettingsForm::TrackBar1Change()
{
    Label2->setText(QString("Step Rate %1").arg(TrackBar1->value()));
    // The slider shows the rate. The rig stores the delay derived from it, so the delay changes
    // with every slider move.
    Rig().ParallelStepDelay = ParallelDelayForRate(TrackBar1->value());
}

void TpciPCControlSettingsForm::RadioButton1Click()
{
    Rig().ParallelClockwise = RadioButton1->isChecked();
}

void TpciPCControlSettingsForm::RadioButton2Click()
{
    // Reads RadioButton1 on purpose: the two buttons are exclusive, so both toggles agree that
    // unchecked means counter-clockwise.
    Rig().ParallelClockwise = RadioButton1->isChecked();
}

void TpciPCControlSettingsForm::Button3Click()
{
    if (!RefusedWhileScanning("Detect Device"))
        DetectUsbDevice();
}

bool TpciPCControlSettingsForm::RefusedWhileScanning(const std::string& command)
{
    // With no callback set, nothing is refused.
    return m_refuseWhileScanning && m_refuseWhileScanning(command);
}

void TpciPCControlSettingsForm::TrackBar2Change()
{
    Label4->setText(QString("Step Rate %1").arg(TrackBar2->value()));
    // Same scheme as TrackBar1Change, but with the USB rate range of 1..254.
    Rig().UsbStepDelay = UsbDelayForRate(TrackBar2->value());
}

void TpciPCControlSettingsForm::RadioButton3Click()
{
    Rig().UsbClockwise = RadioButton3->isChecked();
}

void TpciPCControlSettingsForm::RadioButton4Click()
{
    // Like RadioButton2Click, reads the CW button of the exclusive pair.
    Rig().UsbClockwise = RadioButton3->isChecked();
}

void TpciPCControlSettingsForm::Button4Click()
{
    // The test needs a board found by Detect.
    if (!Rig().UsbPortInitialized) {
        m_messages.ShowMessage("USB Port Not Initialized", MessageIcon::Warning);
        return;
    }
    if (Rig().UsbTestRunning) {
        // The stepping loop below this click's caller sees the flag at its next round and ends.
        Rig().UsbTestRunning = false;
        Button4->setText("Run");
        return;
    }
    // The test's steps would go between a scan session's.
    if (RefusedWhileScanning("USB Test"))
        return;
    Rig().UsbTestRunning = true;
    Button4->setText("Stop");
    RigServices services = Services();
    // Lets SendUsbStop end the loop through m_boardStopped even after the Stop button is gone.
    services.endStepping = &m_boardStopped;
    // StepUsb returns only when the test ends, and meanwhile PumpEvents keeps the dialog
    // answering, which is how Stop reaches the branch above.
    const Status stepped = StepUsb(Rig(), true, 8, services);
    // The test is over, however it ended.
    Button4->setText("Run");
    if (!stepped.ok)
        m_messages.ShowMessage(stepped.message, MessageIcon::Warning);
}

void TpciPCControlSettingsForm::ComboBox3Change()
{
    const int index = ComboBox3->currentIndex();
    // Index -1 leaves the mode unchanged, but the notice below is shown for every pick.
    if (index >= 0 && index < 6)
        Rig().StepMode = kStepModes[index];
    m_messages.ShowMessage("Step Mode of Supplied Motor Driver Cannot be Changed. 3rd Party Motor "
                           "Drivers will Need to be be Set to New Step Mode",
                           MessageIcon::Information);
}

void TpciPCControlSettingsForm::ComboBox4Change()
{
    const int index = ComboBox4->currentIndex();
    // Index 0 sets 400 steps and index 1 sets 200 steps.
    if (index >= 0 && index < 2)
        Rig().StepAngleSteps = kStepAngles[index];
}

void TpciPCControlSettingsForm::TrackBar3Change()
{
    // The slider's range keeps the settle time within 1..1000 ms.
    m_settings.SettleTimeMs = TrackBar3->value();
    Label5->setText(QString("%1 ms").arg(TrackBar3->value()));
}

void TpciPCControlSettingsForm::Edit1Change()
{
    // Start and the close take the text as it stands, also before the box is left.
    m_settings.DriveRatioEntry = ToStdString(Edit1->text());
    if (!CheckBox1->isChecked())
        return;
    // Writing "1" raises textChanged once more. On that second call the text is already "1", so
    // the recursion stops.
    if (Edit1->text() != "1")
        Edit1->setText("1");
    Rig().DriveRatio = 1.0;
}

void TpciPCControlSettingsForm::Edit1Exit()
{
    const QString text = Edit1->text();
    // An empty box becomes "1", but the ratio keeps its previous value unless Direct Drive is
    // checked below.
    if (text.isEmpty()) {
        Edit1->setText("1");
    } else {
        double ratio = 0.0;
        // Text that does not parse, such as "abc", gives a warning and resets both the box and the
        // ratio to 1.
        if (!ParseNumberText(ToStdString(text), ratio)) {
            m_messages.ShowMessage("Drive Ratio Value was Not Accepted", MessageIcon::Warning);
            Edit1->setText("1");
            Rig().DriveRatio = 1.0;
        } else if (ratio <= 0.0) {
            m_messages.ShowMessage(ToStdString(text) + " is Not a Number", MessageIcon::Warning);
            // The refused entry must not stay in the box, where Start and Save would take it.
            Edit1->setText(ToQString(ShortestRealText(Rig().DriveRatio)));
        } else {
            // For example, "2.5" sets the ratio to 2.5.
            Rig().DriveRatio = ratio;
        }
    }
    // Direct Drive overrides whatever was typed or accepted above.
    if (CheckBox1->isChecked()) {
        Edit1->setText("1");
        Rig().DriveRatio = 1.0;
    }
}

void TpciPCControlSettingsForm::CheckBox1Click()
{
    // Unchecking leaves the text and the ratio as they are, so the last ratio stays until the box
    // is edited and left.
    if (CheckBox1->isChecked())
        Edit1->setText("1"); // Edit1Change then sets the ratio
}

void TpciPCControlSettingsForm::SaveMotorSettings()
{
    // Takes the pending entry from the record into the rig. If it is refused, the box gets back
    // the ratio the rig keeps.
    if (!ApplyMotorSettings(m_settings).ok)
        Edit1->setText(ToQString(ShortestRealText(Rig().DriveRatio)));
    const MotorSettings s = MotorValuesOf(m_settings, TrackBar1->value(), TrackBar2->value());
    // Slider positions are saved as the rates, so loading restores the positions and the handlers
    // derive the delays again.
    const Status written = WriteMotorSettingsFile(DataRoot + "settings/mc", s);
    if (!written.ok) {
        Label1->setText(kSaveFailed);
        // The reason is on show while the box waits for its OK.
        if (m_saveFailed)
            m_saveFailed(written.message);
        m_messages.ShowMessage(kSaveFailed, MessageIcon::Warning);
    }
}

void TpciPCControlSettingsForm::LoadMotorSettings()
{
    // A file that cannot be read leaves the values as they are.
    MotorSettings s = MotorValuesOf(m_settings, TrackBar1->value(), TrackBar2->value());
    // s starts from the current values, so a failed read still gives the sliders positions to take
    // below.
    if (const Status read = ReadMotorSettingsFile(DataRoot + "settings/mc", s); read.ok) {
        TakeMotorValues(s, m_settings);
    } else {
        Label1->setText(kLoadFailed);
        if (m_loadFailed)
            m_loadFailed(read.message);
    }

    // An address that maps to no LPT number gives 0, and then ComboBox1 and the probe are skipped.
    if (const int lpt = LptForAddress(Rig().PortAddress); lpt != 0) {
        ProbeParallelPort(Rig(), lpt, true, Services());
        ShowUnselected(*ComboBox1, QString("LPT%1").arg(lpt));
    }
    if (const char* text = StepModeText(Rig().StepMode))
        ShowUnselected(*ComboBox3, text);
    // The delays and the settle time follow the positions even where a position does not move
    // (a slider already at the loaded value runs no change handler of its own).
    TrackBar1->setValue(s.ParallelStepRate);
    TrackBar2->setValue(s.UsbStepRate);
    TrackBar3->setValue(s.SettleTimeMs);
    TrackBar1Change();
    TrackBar2Change();
    TrackBar3Change();
    // A step count of 48 has a text, but ComboBox4 lists no such item.
    if (const char* text = StepAngleText(Rig().StepAngleSteps))
        ShowUnselected(*ComboBox4, text);
    // Unchecked first, so Edit1Change does not force a loaded ratio such as 2.5 to "1" when the
    // text is set.
    CheckBox1->setChecked(false);
    const QString ratio = ToQString(ShortestRealText(Rig().DriveRatio));
    Edit1->setText(ratio);
    // Direct Drive comes back only when the ratio prints exactly as "1".
    if (ratio == "1")
        CheckBox1->setChecked(true);
    (Rig().ParallelClockwise ? RadioButton1 : RadioButton2)->setChecked(true);
    (Rig().UsbClockwise ? RadioButton3 : RadioButton4)->setChecked(true);
}

void TpciPCControlSettingsForm::DefaultMotorSettings()
{
    const MotorSettings d = DefaultMotorSettingsValues();
    // Takes every value but the rates, which reach the rig's delays through the sliders' change
    // handlers.
    TakeMotorValues(d, m_settings);
    ShowText(*ComboBox1, "LPT1 <378>");
    ProbeParallelPort(Rig(), 1, true, Services());
    ShowText(*ComboBox3, "Eighth Step");
    ShowText(*ComboBox4, "0.9 Deg.");
    // Checked before the text is set, so Edit1Change also sets the ratio to 1.0.
    CheckBox1->setChecked(true);
    Edit1->setText("1");
    RadioButton1->setChecked(true);
    RadioButton3->setChecked(true);
    TrackBar1->setValue(d.ParallelStepRate);
    TrackBar2->setValue(d.UsbStepRate);
    TrackBar3->setValue(d.SettleTimeMs);
}

bool TpciPCControlSettingsForm::StepTurntableFrame(int ScanResolution, bool UseParallelPort)
{
    // All the rig calls below pass this window's services, so they report through this dialog's
    // display and message sink.
    return scanner::StepTurntableFrame(Rig(), ScanResolution, UseParallelPort, Services());
}

bool TpciPCControlSettingsForm::DetectUsbDevice()
{
    return scanner::DetectUsbDevice(Rig(), Services());
}

bool TpciPCControlSettingsForm::CheckParallelPort()
{
    return scanner::CheckParallelPort(Rig(), Services());
}

Status TpciPCControlSettingsForm::SetLaserOutput()
{
    return scanner::SetLaserOutput(Rig(), m_board);
}

Status TpciPCControlSettingsForm::SetLampOutput()
{
    return scanner::SetLampOutput(Rig(), m_board);
}

Status TpciPCControlSettingsForm::SendUsbStop()
{
    // The program's end may come in a wait of the USB test: the test's round ends there, and
    // no test starts again.
    m_boardStopped = true;
    // The flag is set first, so a test loop waiting inside the board's stop returns after its
    // current round.
    if (Rig().UsbTestRunning) {
        Rig().UsbTestRunning = false;
        Button4->setText("Run");
    }
    return scanner::SendUsbStop(m_board);
}

void TpciPCControlSettingsForm::closeEvent(QCloseEvent* event)
{
    // The save runs through Guard, so a failure becomes a box and the dialog still closes.
    Guard (&TpciPCControlSettingsForm::FormClose)();
    QDialog::closeEvent(event);
}

void TpciPCControlSettingsForm::showEvent(QShowEvent* event)
{
    // The base event comes first so the dialog is shown before the memo and label are hidden.
    QDialog::showEvent(event);
    Guard (&TpciPCControlSettingsForm::FormShow)();
}

void TpciPCControlSettingsForm::keyPressEvent(QKeyEvent* event)
{
    // Escape would hide the window without the close that saves the settings.
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TpciPCControlSettingsForm::eventFilter(QObject* watched, QEvent* event)
{
    // The entry is checked when the focus moves to another control of this window, not when the
    // whole window loses the focus (a message box, another program).
    if (watched == Edit1 && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost to a popup or another window leaves the entry for later, so a message box
        // raised by Edit1Exit does not call Edit1Exit again.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Guard (&TpciPCControlSettingsForm::Edit1Exit)();
    }
    return QDialog::eventFilter(watched, event);
}

void TpciPCControlSettingsForm::SetUsbStatus(const std::string& text)
{
    Label3->setText(ToQString(text));
}

void TpciPCControlSettingsForm::SetStepLabel(const std::string& text)
{
    Label6->setText(ToQString(text));
    // Paints at once, because the stepping loop may hold the event loop between steps.
    Label6->repaint();
}

void TpciPCControlSettingsForm::ClearBoardInfo()
{
    Memo2->clear();
}

void TpciPCControlSettingsForm::AddBoardInfo(const std::string& line)
{
    Memo2->appendPlainText(ToQString(line));
}

void TpciPCControlSettingsForm::SetParallelStatus(const std::string& text)
{
    Label1->setText(ToQString(text));
}

void TpciPCControlSettingsForm::OutputSwitched(RigOutput output, bool on)
{
    // With no callback set, switches go unreported.
    if (m_outputSwitched)
        m_outputSwitched(output, on);
}

void TpciPCControlSettingsForm::PumpEvents()
{
    // Handles pending events, including the Stop click, while a rig routine loops.
    QApplication::processEvents();
}

} // namespace scanner
