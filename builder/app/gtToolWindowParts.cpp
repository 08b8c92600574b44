#include "builder/app/gtToolWindowParts.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>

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
