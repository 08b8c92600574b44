/*
 * Builds the Scan Compile Settings dialog and mirrors the CompileSettingsState it edits. The
 * constructor lays out six stacked groups, two timers and the OK button, wires every control, and
 * runs FormCreate. FormCreate fills the orientation list, creates the state and loads it from the
 * settings file under the data root. Each handler hands its value to a rule from
 * clsCompileSettingsRules through Handle. Handle reports failures as error messages and redraws
 * every control from State with signals blocked. Closing by OK, the title bar or Escape saves the
 * state to the same file. Timer1 drives the centre marker while the state asks for it, and
 * ResultTimer ends the No Scan Frame text after a marker click.
 */
#include "scanner/acquisition/windows/clsCompilerSettingsFormPM.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "common/MessageSink.h"
#include "common/RunGuarded.h"
#include "common/qt/QtConvert.h"
#include "common/qt/QtDataRoot.h"
#include "common/qt/WindowFlags.h"
#include "scanner/acquisition/review/clsCompileSettingsRules.h"
#include "scanner/acquisition/windows/clsSettingsWidgets.h"

using namespace common;

namespace scanner {

namespace {

// The groups are stacked from the top, each 260 pixels wide; the slider groups share one height.
constexpr int kGroupLeft = 6;
constexpr int kGroupWidth = 260;
constexpr int kSliderGroupHeight = 68;
constexpr int kGroupGap = 4;

// A group's top is 4 + index * 72, so groups keep a 4-pixel gap whatever their own height. Group 5
// starts at y 364 and, at height 108, ends at 472, above the OK button at 488.
QRect GroupPlace(int index, int height = kSliderGroupHeight)
{
    return QRect(kGroupLeft, kGroupGap + index * (kSliderGroupHeight + kGroupGap), kGroupWidth,
                 height);
}

// Every slider fills the same place inside its own group, under a label at y 18. The design range
// and position hold only until ShowState.
QSlider* MakeSlider(QWidget* group, const char* name, const SliderValue& design)
{
    auto* slider = Place(new QSlider(Qt::Horizontal, group), name, QRect(12, 36, 236, 24));
    slider->setTickPosition(QSlider::NoTicks);
    slider->setRange(design.Min, design.Max);
    slider->setValue(design.Position);
    return slider;
}

QLabel* MakeLabel(QWidget* group, const char* name, const char* text)
{
    return Place(new QLabel(text, group), name, QRect(12, 18, 236, 17));
}

// Blocking signals keeps the redraw from calling the slider's handler. A maximum below the minimum
// shrinks the range to the minimum, and Qt clamps the position into it.
void ShowSlider(QSlider& slider, const SliderValue& value)
{
    const QSignalBlocker quiet(slider);
    slider.setRange(value.Min, std::max(value.Min, value.Max));
    slider.setValue(value.Position);
}

void ShowLabel(QLabel& label, const std::string& text)
{
    label.setText(ToQString(text));
}

} // namespace

// services.messages must be non-null: it is dereferenced here and kept as a reference for the
// window's life.
TclsCompilerSettingsForm::TclsCompilerSettingsForm(CompileSettingsState& state,
                                                   CompileSettingsHost& host,
                                                   const CompilerSettingsServices& services,
                                                   QWidget* parent)
    : QDialog(parent, common::kFixedToolWindowFlags), State(state), m_host(host),
      m_messages(*services.messages)
{
    setObjectName("clsCompilerSettingsForm");
    setWindowTitle("Scan Compile Settings");
    setFont(QFont("Tahoma", 8));
    setFixedSize(272, 519);
    // An empty root is filled in by FormCreate, which therefore has to run before SettingsFile is
    // used.
    DataRoot = services.dataRoot;
    const CompileSettingsControls design;

    QGroupBox* angle = MakeGroup(this, " Camera Angle ", GroupPlace(0));
    Label1 = MakeLabel(angle, "Label1", "Angle Deg.");
    TrackBar1 = MakeSlider(angle, "TrackBar1", design.AngleSlider);

    QGroupBox* center = MakeGroup(this, " TurnTable Center ", GroupPlace(1));
    Label2 = MakeLabel(center, "Label2", "Position");
    TrackBar2 = MakeSlider(center, "TrackBar2", design.CenterSlider);

    QGroupBox* markers = MakeGroup(this, " Start/Stop Marker ", GroupPlace(2));
    Button3 = Place(new QPushButton("Start", markers), "Button3", QRect(12, 18, 75, 25));
    Button4 = Place(new QPushButton("Stop", markers), "Button4", QRect(96, 18, 75, 25));
    Label7 = Place(new QLabel("Result", markers), "Label7", QRect(12, 46, 236, 17));

    QGroupBox* frame = MakeGroup(this, " Goto Frame ", GroupPlace(3));
    Label3 = MakeLabel(frame, "Label3", "Frame");
    TrackBar3 = MakeSlider(frame, "TrackBar3", design.GotoFrameSlider);

    QGroupBox* isolation = MakeGroup(this, " Scan Line Isolation ", GroupPlace(4));
    Label4 = MakeLabel(isolation, "Label4", "Level");
    TrackBar4 = MakeSlider(isolation, "TrackBar4", design.IsolationSlider);

    QGroupBox* manipulations = MakeGroup(this, " Frame Manipulations ", GroupPlace(5, 108));
    ComboBox1 = Place(new QComboBox(manipulations), "ComboBox1", QRect(12, 20, 236, 22));
    ComboBox1->setPlaceholderText("Orientation");
    CheckBox1 =
        Place(new QCheckBox("Fold Frame", manipulations), "CheckBox1", QRect(12, 48, 120, 20));
    Button5 = Place(new QPushButton("Set AOI", manipulations), "Button5", QRect(12, 74, 75, 25));

    Button1 = Place(new QPushButton("OK", this), "Button1", QRect(191, 488, 75, 25));

    // Timer1 repeats every kCenterMarkerTimerMs. It is started and stopped only by ShowState,
    // following the display's CenterMarkerTimerOn flag, and by a failing tick.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(kCenterMarkerTimerMs);
    // ResultTimer fires once, kNoScanFrameMs after MarkerClicked starts it. A second marker click
    // before then starts the wait again.
    ResultTimer = new QTimer(this);
    ResultTimer->setObjectName("ResultTimer");
    ResultTimer->setSingleShot(true);
    ResultTimer->setInterval(kNoScanFrameMs);

    connect(TrackBar1, &QSlider::valueChanged, this, [this](int v) { TrackBar1Change(v); });
    connect(TrackBar2, &QSlider::valueChanged, this, [this](int v) { TrackBar2Change(v); });
    connect(TrackBar3, &QSlider::valueChanged, this, [this](int v) { TrackBar3Change(v); });
    connect(TrackBar4, &QSlider::valueChanged, this, [this](int v) { TrackBar4Change(v); });
    // activated fires only on a user's choice, so ShowState's setCurrentIndex never runs
    // ChooseOrientation.
    connect(ComboBox1, &QComboBox::activated, this, [this](int i) { ComboBox1Change(i); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) { CheckBox1Click(on); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(ResultTimer, &QTimer::timeout, this, [this] { ResultTimerTimer(); });

    FitWidthToTitle(*this);
    // Run through Handle, so a failed load is reported and the controls still show whatever state
    // was reached.
    Handle([this] { FormCreate(); });
}

void TclsCompilerSettingsForm::Handle(const std::function<void()>& work)
{
    const auto onError = [this](const std::string& text) {
        m_messages.ShowMessage(text, MessageIcon::Error);
    };
    RunGuarded(work, onError);
    // What the work changed before it failed is shown too.
    RunGuarded([this] { ShowState(); }, onError);
}

void TclsCompilerSettingsForm::ShowState()
{
    const CompileSettingsControls& c = State.controls;
    const CompileSettingsDisplay& d = State.display;
    ShowSlider(*TrackBar1, c.AngleSlider);
    ShowSlider(*TrackBar2, c.CenterSlider);
    ShowSlider(*TrackBar3, c.GotoFrameSlider);
    ShowSlider(*TrackBar4, c.IsolationSlider);
    ShowLabel(*Label1, d.AngleLabel);
    ShowLabel(*Label2, d.CenterLabel);
    ShowLabel(*Label3, d.FrameLabel);
    ShowLabel(*Label4, d.LevelLabel);
    ShowLabel(*Label7, d.ResultLabel);
    {
        const QSignalBlocker quiet(ComboBox1);
        // An index outside the list, such as -1 or one past the last of kOrientationTexts, leaves
        // the box empty with its Orientation placeholder.
        ComboBox1->setCurrentIndex(
            c.OrientationIndex >= 0 && c.OrientationIndex < ComboBox1->count() ? c.OrientationIndex
                                                                               : -1);
    }
    {
        const QSignalBlocker quiet(CheckBox1);
        CheckBox1->setChecked(c.FoldChecked);
    }
    // The timer is touched only when the flag and the timer disagree, so a ShowState while it runs
    // does not restart its interval.
    if (d.CenterMarkerTimerOn && !Timer1->isActive())
        Timer1->start();
    else if (!d.CenterMarkerTimerOn && Timer1->isActive())
        Timer1->stop();
}

void TclsCompilerSettingsForm::FormCreate()
{
    // With no root given by the caller, the program's usual choice is taken, so settings/scs is
    // read from under that folder.
    if (DataRoot.empty())
        DataRoot = ChooseDataRootForThisProgram();
    // The list is filled before the state is created and loaded, so the orientation index the load
    // sets has an item to select.
    for (const char* text : kOrientationTexts)
        ComboBox1->addItem(text);
    PrepareComboBox(*ComboBox1);
    // CreateCompileSettings prepares State before LoadCompileSettings reads the file into it. The
    // load's result goes to ShowBox with the message sink, and its return value is not needed
    // here.
    CreateCompileSettings(State);
    (void)ShowBox(m_messages, LoadCompileSettings(State, m_host, SettingsFile()));
}

// The settings are written from State as it stands. Any message the save's result carries goes to
// ShowBox.
void TclsCompilerSettingsForm::FormClose()
{
    (void)ShowBox(m_messages, SaveCompileSettings(State, SettingsFile()));
}

void TclsCompilerSettingsForm::TrackBar1Change(int position)
{
    // Unlike the other sliders, the angle rule works on State alone and is given no host.
    Handle([&] { MoveAngleSlider(State, position); });
}

void TclsCompilerSettingsForm::TrackBar2Change(int position)
{
    Handle([&] { MoveCenterSlider(State, m_host, position); });
}

void TclsCompilerSettingsForm::TrackBar3Change(int position)
{
    Handle([&] { MoveGotoFrameSlider(State, m_host, position); });
}

void TclsCompilerSettingsForm::TrackBar4Change(int position)
{
    Handle([&] { MoveIsolationSlider(State, m_host, position); });
}

void TclsCompilerSettingsForm::ComboBox1Change(int index)
{
    Handle([&] { ChooseOrientation(State, m_host, index); });
}

void TclsCompilerSettingsForm::CheckBox1Click(bool checked)
{
    Handle([&] { SetFoldChecked(State, m_host, checked); });
}

void TclsCompilerSettingsForm::Button3Click()
{
    bool noScanFrame = false;
    // noScanFrame stays false when the rule fails, so a failed click starts no timer.
    Handle([&] { noScanFrame = StartMarkerClick(State, m_host); });
    MarkerClicked(noScanFrame);
}

void TclsCompilerSettingsForm::Button4Click()
{
    bool noScanFrame = false;
    Handle([&] { noScanFrame = StopMarkerClick(State, m_host); });
    MarkerClicked(noScanFrame);
}

void TclsCompilerSettingsForm::MarkerClicked(bool noScanFrame)
{
    // Only a click that reported no scan frame goes on. By now Handle has drawn the text the rule
    // left on Label7.
    if (!noScanFrame)
        return;
    // Painted now: the text is to be seen even when the user does nothing that repaints.
    Label7->repaint();
    // When the single-shot timer fires, ResultTimerTimer clears the text through ClearNoScanFrame,
    // and Handle redraws the label.
    ResultTimer->start();
}

void TclsCompilerSettingsForm::ResultTimerTimer()
{
    Handle([this] { ClearNoScanFrame(State); });
}

void TclsCompilerSettingsForm::Button5Click()
{
    // The click goes to the host through SetAoiClick; Handle redraws afterwards in case the state
    // changed.
    Handle([this] { SetAoiClick(m_host); });
}

void TclsCompilerSettingsForm::Button1Click()
{
    close();
}

void TclsCompilerSettingsForm::Timer1Timer()
{
    // Ticks skip Handle: the rule runs but no ShowState follows, so the controls are not redrawn
    // on every interval.
    RunGuarded([this] { CenterMarkerTick(State, m_host); },
               [this](const std::string& text) {
                   // A failing tick would fail again 10 ms later: it stops first.
                   Timer1->stop();
                   m_messages.ShowMessage(text, MessageIcon::Error);
               });
}

void TclsCompilerSettingsForm::closeEvent(QCloseEvent* event)
{
    // The save runs before the base close. Its failure is reported but does not keep the window
    // open.
    RunGuarded(
        [this] { FormClose(); },
        [this](const std::string& text) { m_messages.ShowMessage(text, MessageIcon::Error); });
    QDialog::closeEvent(event);
}

void TclsCompilerSettingsForm::keyPressEvent(QKeyEvent* event)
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
