#include "builder/app/gtToolWindowParts.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>

#include "builder/app/gtMainFormPM.h"

void BarProgress::SetPercent(int percent)
{
    m_bar.setValue(percent);
    m_bar.repaint();
}

QFrame* BevelLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

void ShowToolStatus(TgtMainForm& form, const QString& text)
{
    QLabel* panel = form.StatusPanels[2];
    if (panel == nullptr)
        return;
    panel->setText(text);
    panel->repaint();
}

void FillIsolationList(QComboBox& list)
{
    list.clear();
    list.setPlaceholderText("Select Item");
    list.addItems({"Top", "Bottom", "Right", "Left", "Front", "Back"});
    list.setCurrentIndex(-1);
}

std::optional<IsolationSide> ChosenIsolationSide(const QComboBox& list)
{
    const int index = list.currentIndex();
    if (index < 0 || index >= kIsolationSideCount)
        return std::nullopt;
    return static_cast<IsolationSide>(index);
}

void ShowIsolationLimit(const QComboBox& list, QSlider& slider, TgtMainForm& form)
{
    const std::optional<IsolationSide> side = ChosenIsolationSide(list);
    if (!side)
        return;
    const SliderRange range = IsolationSliderRange(form.measures, *side);
    slider.setRange(range.minimum, range.maximum);
    slider.setValue(IsolationLimit(form.isolation, *side));
}

void ApplyIsolationLimit(const QComboBox& list, const QSlider& slider, TgtMainForm& form)
{
    if (const std::optional<IsolationSide> side = ChosenIsolationSide(list))
        IsolationLimit(form.isolation, *side) = slider.value();
    form.RefreshDrawData();
}

void ResetAllIsolationLimits(TgtMainForm& form)
{
    form.ResetIsolationLimits();
    form.RefreshDrawData();
}
