#include "builder/core_ui/ppbProcessProgressBarFormPM.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <thread>

#include "common/qt/ShowPainted.h"
#include "common/qt/WindowFlags.h"

namespace builder {

TppbProcessProgressBarForm::TppbProcessProgressBarForm(QWidget* parent, Pause pause)
    : QDialog(parent, common::kCaptionOnlyWindowFlags), m_pause(std::move(pause))
{
    setObjectName("ppbProcessProgressBarForm");
    setFixedSize(312, 81);
    Label1 = new QLabel("Progress", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 6, 296, 17);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(8, 28, 296, 17);
    Label2 = new QLabel("Path", this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(8, 54, 296, 17);
    Button1 = new QPushButton("Cancel", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(229, 50, 75, 25);
    Button1->setVisible(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    FormCreate();
}

void TppbProcessProgressBarForm::SetJob(const std::string& text)
{
    Label2->setText(QString::fromStdString(text));
    Label2->repaint();
}

void TppbProcessProgressBarForm::SetStatus(const std::string& text)
{
    Label1->setText(QString::fromStdString(text));
    Label1->repaint();
}

void TppbProcessProgressBarForm::SetPercent(int percent)
{
    // Writers move the bar thousands of times; painting only real changes keeps that cheap.
    if (ProgressBar1->value() == percent)
        return;
    ProgressBar1->setValue(percent);
    ProgressBar1->repaint();
}

void TppbProcessProgressBarForm::Open(const std::string& caption)
{
    // The caption goes up with the window: set after showing, a quick job ends before the
    // window manager has taken it, and the window shows the previous job's caption.
    setWindowTitle(QString::fromStdString(caption));
    common::ShowPainted(*this);
}

void TppbProcessProgressBarForm::Close()
{
    close();
}

void TppbProcessProgressBarForm::FormCreate()
{
    m_cancelled = false;
}

void TppbProcessProgressBarForm::FormShow()
{
    m_cancelled = false;
}

void TppbProcessProgressBarForm::FormClose()
{
    m_cancelled = true;
    if (m_pause)
        m_pause(kClosePause);
    else
        std::this_thread::sleep_for(kClosePause);
}

void TppbProcessProgressBarForm::Button1Click()
{
    m_cancelled = true;
}

void TppbProcessProgressBarForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TppbProcessProgressBarForm::closeEvent(QCloseEvent* event)
{
    // The pause comes before the window goes, so the last status is what stays on screen.
    FormClose();
    QDialog::closeEvent(event);
}

void TppbProcessProgressBarForm::keyPressEvent(QKeyEvent* event)
{
    // Escape would hide the window without its close handling.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace builder
