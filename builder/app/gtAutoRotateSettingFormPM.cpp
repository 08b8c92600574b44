/*
 * The auto-rotate settings window maps two sliders and three radio buttons onto the interval, step
 * and axis fields of `store.settings`, writing each change at once. FormCreate, run once from the
 * constructor, loads the settings file, pushes the values into the controls and writes back the
 * clamped slider values, so store and controls agree before any tick. Each close goes through
 * closeEvent, Escape included because reject calls close. That runs FormClose, which rereads the
 * axis, saves the file and hands the result to the save report.
 */
#include "builder/app/gtAutoRotateSettingFormPM.h"

#include <cmath>
#include <utility>

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "builder/core/rmResourceManagerPM.h"
#include "common/qt/QtConvert.h"
#include "common/qt/WindowFlags.h"
#include "platform/system/SystemChecks.h"

using namespace common;

namespace builder {

namespace {

constexpr int kMaxIntervalMs = 1000;
// The slider's integer positions are tenths of a degree: 250 * 0.1 = 25 degrees.
constexpr int kMaxStepTenths = 250; // 25 degrees a tick
constexpr double kDegreesPerStep = 0.1;

QString StepText(double degrees)
{
    // Six digits keep a product such as 3 * 0.1 from showing its floating-point residue in the
    // label.
    return ToQString(platform::FormatGeneral(degrees, 6)) + " Deg.";
}

} // namespace

TgtAutoRotateSettingForm::TgtAutoRotateSettingForm(ResourceStore& store, MessageSink& messages,
                                                   SettingsSaveReport reportSave, QWidget* parent)
    : QDialog(parent, common::kFixedToolWindowFlags), m_store(store), m_messages(messages),
      m_reportSave(std::move(reportSave))
{
    setObjectName("gtAutoRotateSettingForm");
    setWindowTitle("Auto Rotate Model Settings");

    auto* axisGroup = new QGroupBox(" Select Axis ", this);
    RadioButton1 = new QRadioButton("X", axisGroup);
    RadioButton2 = new QRadioButton("Y", axisGroup);
    RadioButton3 = new QRadioButton("Z", axisGroup);
    auto* axes = new QHBoxLayout(axisGroup);
    for (QRadioButton* button : {RadioButton1, RadioButton2, RadioButton3})
        axes->addWidget(button);

    auto* rateGroup = new QGroupBox(" Set Rotation Rate ", this);
    TrackBar1 = new QSlider(Qt::Horizontal, rateGroup);
    TrackBar1->setObjectName("TrackBar1");
    TrackBar1->setRange(1, kMaxIntervalMs);
    TrackBar2 = new QSlider(Qt::Horizontal, rateGroup);
    TrackBar2->setObjectName("TrackBar2");
    TrackBar2->setRange(1, kMaxStepTenths);
    for (QSlider* slider : {TrackBar1, TrackBar2}) {
        slider->setTickPosition(QSlider::NoTicks);
        // A starting position only; FormCreate sets the stored values right after.
        slider->setValue(1);
    }
    Label3 = new QLabel("ms", rateGroup);
    Label4 = new QLabel("Deg.", rateGroup);
    Label3->setMinimumWidth(64);
    Label4->setMinimumWidth(64);
    auto* grid = new QGridLayout(rateGroup);
    grid->addWidget(new QLabel("Interval", rateGroup), 0, 0);
    grid->addWidget(TrackBar1, 0, 1);
    grid->addWidget(Label3, 0, 2);
    grid->addWidget(new QLabel("Angle Step Size", rateGroup), 1, 0);
    grid->addWidget(TrackBar2, 1, 1);
    grid->addWidget(Label4, 1, 2);

    Button1 = new QPushButton("OK", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(axisGroup);
    layout->addWidget(rateGroup);
    layout->addWidget(Button1, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    connect(TrackBar2, &QSlider::valueChanged, this, [this] { TrackBar2Change(); });
    for (QRadioButton* button : {RadioButton1, RadioButton2, RadioButton3})
        connect(button, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { close(); });
    FormCreate();
}

void TgtAutoRotateSettingForm::FormCreate()
{
    // The box says the file could not be read; the main window's start-up load of the same file
    // has put the reason in its status bar.
    (void)ShowBox(m_messages, LoadAutoRotateSettings(m_store));
    BuilderSettings& s = m_store.settings;
    TrackBar1->setValue(s.AutoRotateInterval);
    // Degrees to slider tenths, rounded: 2.5 gives 25, 0.04 gives 0, which the slider clamps to 1.
    TrackBar2->setValue(static_cast<int>(std::nearbyint(s.AutoRotateStep * 10)));
    // What the sliders show is what the timer uses: a stored interval or step outside the
    // sliders' ranges (a 0 ms timer, a 0 degree step) takes the clamped value.
    s.AutoRotateInterval = TrackBar1->value();
    // A stored step of 0 thus becomes 1 * 0.1 = 0.1 degrees, and a stored interval of 0 becomes 1
    // ms.
    s.AutoRotateStep = TrackBar2->value() * kDegreesPerStep;
    Label3->setText(QString::number(TrackBar1->value()) + " ms");
    Label4->setText(StepText(s.AutoRotateStep));
    // The timer turns about Z for any axis other than X and Y, so that is what is checked.
    QRadioButton* checked = s.AutoRotateAxis == 1   ? RadioButton1
                            : s.AutoRotateAxis == 2 ? RadioButton2
                                                    : RadioButton3;
    checked->setChecked(true);
    // Writes the axis back, so a stored axis other than 1 or 2, such as 0 or 7, becomes 3.
    RadioButton1Click();
}

void TgtAutoRotateSettingForm::TrackBar1Change()
{
    Label3->setText(QString::number(TrackBar1->value()) + " ms");
    m_store.settings.AutoRotateInterval = TrackBar1->value();
}

void TgtAutoRotateSettingForm::TrackBar2Change()
{
    const double step = TrackBar2->value() * kDegreesPerStep;
    Label4->setText(StepText(step));
    m_store.settings.AutoRotateStep = step;
}

void TgtAutoRotateSettingForm::RadioButton1Click()
{
    m_store.settings.AutoRotateAxis = RadioButton1->isChecked()   ? 1
                                      : RadioButton2->isChecked() ? 2
                                                                  : 3;
}

void TgtAutoRotateSettingForm::FormClose()
{
    // Rereads the radio buttons so the saved axis is the one shown.
    RadioButton1Click();
    ReportSettingsSave(m_reportSave, m_messages, SaveAutoRotateSettings(m_store));
}

void TgtAutoRotateSettingForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    // The base handler then accepts the close, after the file is written.
    QWidget::closeEvent(event);
}

void TgtAutoRotateSettingForm::reject()
{
    // QDialog's own reject only hides the window, which sends no close event; going through close
    // makes Escape save the file too.
    close();
}

} // namespace builder
