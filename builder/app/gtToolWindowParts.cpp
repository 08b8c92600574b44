/*
 * Provides the base class of the builder's tool windows and the controls and helpers those windows
 * share. TgtToolWindow turns Qt's show and close events into FormShow and FormClose calls and lets
 * the tool leave its edit mode. The isolation helpers read and write limits in the shared
 * BuilderState through a combo box and slider, and every change ends with RefreshDrawData on the
 * host.
 */
#include "builder/app/gtToolWindowParts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QSlider>

#include "builder/app/BuilderHost.h"
#include "builder/commands/BuilderState.h"
#include "common/qt/WindowFlags.h"

namespace builder {

TgtToolWindow::TgtToolWindow(BuilderState& state, BuilderHost& host, QWidget* parent)
    : QDialog(parent, common::kFixedToolWindowFlags), m_state(state), m_host(host)
{
}

void TgtToolWindow::LeaveEditMode(const QString& title, bool& toolOpen)
{
    setWindowTitle(title);
    toolOpen = false;
    m_state.gl.ToolActive = false;
    // RefreshDrawData is called last, after ToolActive is cleared, so the rebuilt draw data comes
    // from the normal draw path.
    m_host.RefreshDrawData();
}

void TgtToolWindow::showEvent(QShowEvent* event)
{
    // Spontaneous shows come from the window system, such as a restore, and do not run FormShow
    // again.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TgtToolWindow::closeEvent(QCloseEvent* event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TgtToolWindow::reject()
{
    // Escape goes through close() so that closeEvent, and with it FormClose, runs as for the close
    // box.
    close();
}

SmoothPasses ChosenPasses(const QCheckBox& horizontalLow, const QCheckBox& horizontalHigh,
                          const QCheckBox& verticalLow, const QCheckBox& verticalHigh,
                          const QCheckBox& subtractData)
{
    SmoothPasses passes;
    passes.horizontalLow = horizontalLow.isChecked();
    passes.horizontalHigh = horizontalHigh.isChecked();
    passes.verticalLow = verticalLow.isChecked();
    passes.verticalHigh = verticalHigh.isChecked();
    passes.subtractData = subtractData.isChecked();
    return passes;
}

void BarProgress::SetPercent(int percent)
{
    m_bar.setValue(percent);
    // repaint paints the bar at once instead of waiting for the event loop.
    m_bar.repaint();
}

QFrame* BevelLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

PassControls MakePassControls(QWidget* parent, const QString& title)
{
    PassControls c;
    c.group = new QGroupBox(title, parent);
    // The child widgets are parented to the group, which owns them. Grid rows: Horizontal with Low
    // and High, a line, Vertical with Low and High, a line, and Subtract Data across all three
    // columns.
    c.group->setObjectName("GroupBox1");
    c.Label1 = new QLabel("Horizontal", c.group);
    c.Label2 = new QLabel("Vertical", c.group);
    c.CheckBox1 = new QCheckBox("Low", c.group);
    c.CheckBox2 = new QCheckBox("High", c.group);
    c.CheckBox3 = new QCheckBox("Low", c.group);
    c.CheckBox4 = new QCheckBox("High", c.group);
    c.CheckBox5 = new QCheckBox("Subtract Data", c.group);
    auto* grid = new QGridLayout(c.group);
    grid->addWidget(c.Label1, 0, 0);
    grid->addWidget(c.CheckBox1, 0, 1);
    grid->addWidget(c.CheckBox2, 0, 2);
    grid->addWidget(BevelLine(c.group), 1, 0, 1, 3);
    grid->addWidget(c.Label2, 2, 0);
    grid->addWidget(c.CheckBox3, 2, 1);
    grid->addWidget(c.CheckBox4, 2, 2);
    grid->addWidget(BevelLine(c.group), 3, 0, 1, 3);
    grid->addWidget(c.CheckBox5, 4, 0, 1, 3);
    return c;
}

QProgressBar* MakeToolProgressBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

void ShowBarAtStart(QProgressBar& bar)
{
    bar.setValue(0);
    bar.repaint();
}

void ShowToolStatus(BuilderHost& host, const QString& text)
{
    host.ShowStatus(2, text);
}

void FillIsolationList(QComboBox& list)
{
    list.clear();
    list.setPlaceholderText("Select Item");
    // The order of the items must match the IsolationSide values, as ChosenIsolationSide casts the
    // list index.
    list.addItems({"Top", "Bottom", "Right", "Left", "Front", "Back"});
    // Index -1 shows the placeholder and leaves no limit chosen.
    list.setCurrentIndex(-1);
}

std::optional<IsolationSide> ChosenIsolationSide(const QComboBox& list)
{
    const int index = list.currentIndex();
    // The placeholder's -1 and any index past the known sides both give no choice.
    if (index < 0 || index >= kIsolationSideCount)
        return std::nullopt;
    return static_cast<IsolationSide>(index);
}

void ShowIsolationLimit(const QComboBox& list, QSlider& slider, BuilderState& state)
{
    const std::optional<IsolationSide> side = ChosenIsolationSide(list);
    if (!side)
        return;
    const SliderRange range = IsolationSliderRange(state.measures, *side);
    // The range is set before the value so the value is not clamped to the previous side's range.
    slider.setRange(range.minimum, range.maximum);
    slider.setValue(IsolationLimit(state.isolation, *side));
}

void ApplyIsolationLimit(const QComboBox& list, const QSlider& slider, BuilderState& state,
                         BuilderHost& host)
{
    if (const std::optional<IsolationSide> side = ChosenIsolationSide(list))
        IsolationLimit(state.isolation, *side) = slider.value();
    host.RefreshDrawData();
}

void ResetAllIsolationLimits(BuilderHost& host)
{
    host.ResetIsolationLimits();
    host.RefreshDrawData();
}

} // namespace builder
