/*
 * Builds the fixed-size progress dialog in code and keeps it reset and centred. The constructor
 * lays out the label and the bar, then calls FormCreate. Each show made by the program runs
 * FormShow, which resets the texts to "Progress" and "Status" at 0 and centres the dialog on the
 * primary screen's available area. SetProgress updates the label, the bar and the caption,
 * repainting each at once.
 */
#include "scanner/app/ppbProcessProgressBarFormPM.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

#include "common/qt/WindowFlags.h"

namespace scanner {

TppbProcessProgressBarForm::TppbProcessProgressBarForm(QWidget* parent)
    : QDialog(parent, common::kCaptionOnlyWindowFlags)
{
    setObjectName("ppbProcessProgressBarForm");
    setFixedSize(312, 79);
    Label1 = new QLabel("Status", this);
    Label1->setGeometry(12, 10, 288, 18);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(12, 36, 288, 20);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    FormCreate();
}

void TppbProcessProgressBarForm::FormCreate()
{
    SetProgress("Progress", "Status", 0);
}

void TppbProcessProgressBarForm::FormShow()
{
    SetProgress("Progress", "Status", 0);
    // Without a primary screen the dialog keeps its current position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TppbProcessProgressBarForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows from the window system, such as a restore, neither reset the progress nor
    // move the window; only the program's own show() does.
    if (!event->spontaneous())
        FormShow();
}

void TppbProcessProgressBarForm::SetProgress(const QString& caption, const QString& status,
                                             int percent)
{
    Label1->setText(status);
    // repaint() paints synchronously, so the text appears even while a long job keeps the event
    // loop from running.
    Label1->repaint();
    // The clamp holds only for the bar: 130 fills the bar while the caption below still reads
    // "130%".
    ProgressBar1->setValue(std::clamp(percent, 0, 100));
    ProgressBar1->repaint();
    setWindowTitle(caption + " " + QString::number(percent) + "%");
    repaint();
}

} // namespace scanner
