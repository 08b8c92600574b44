#include "viewer/ppbProcessProgressBarFormPM.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "common/qt/WindowFlags.h"
#include "viewer/kstWindowPlacement.h"

namespace viewer {

TppbProcessProgressBarForm::TppbProcessProgressBarForm(QWidget* parent)
    : QDialog(parent, common::kCaptionOnlyWindowFlags)
{
    setObjectName("ppbProcessProgressBarForm");
    setFixedSize(312, 88);
    Label1 = new QLabel("Status", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(16, 8, 280, 17);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(16, 28, 280, 17);
    Button1 = new QPushButton("Cancel", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(118, 54, 75, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    FormCreate();
}

void TppbProcessProgressBarForm::SetProgress(const QString& Caption, const QString& Status,
                                             int Percent)
{
    QApplication::processEvents();
    // Each part is painted at once, but only when it changed: a long loop calls this once per
    // step, and painting an unchanged window hundreds of times would cost more than the work.
    if (Label1->text() != Status) {
        Label1->setText(Status);
        Label1->repaint();
    }
    if (ProgressBar1->value() != Percent) {
        ProgressBar1->setValue(Percent);
        ProgressBar1->repaint();
    }
    if (windowTitle() != Caption)
        setWindowTitle(Caption);
}

void TppbProcessProgressBarForm::FormCreate()
{
    CentreOnDesktop(*this);
    SetProgress("Progress", "Status", 0);
}

void TppbProcessProgressBarForm::FormShow()
{
    Cancelled = false;
    SetProgress("Progress", "Status", 0);
}

void TppbProcessProgressBarForm::FormClose() {}

void TppbProcessProgressBarForm::Button1Click()
{
    Cancelled = true;
    close();
}

void TppbProcessProgressBarForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TppbProcessProgressBarForm::closeEvent(QCloseEvent* event)
{
    // The window has no close box, but a window manager may close it anyway: a close by the user
    // means the same as Cancel, or the loop would go on with its window gone.
    if (event->spontaneous())
        Cancelled = true;
    QDialog::closeEvent(event);
    FormClose();
}

void TppbProcessProgressBarForm::keyPressEvent(QKeyEvent* event)
{
    // Escape would hide the window without cancelling the job; only the Cancel button stops it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace viewer
