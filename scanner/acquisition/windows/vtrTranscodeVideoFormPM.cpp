/*
 * Builds the fixed-size "Video Transcoding" dialog and routes its controls to a
 * TranscodeWindowHost. The controls sit at fixed pixel rectangles inside two group boxes. Each
 * button click and codec choice reaches a host member through RunHandler, and only while a host is
 * set. The two "Set at" labels start hidden until SetFrameLabel gives them text. A show asked for
 * by code also tells the host.
 */
#include "scanner/acquisition/windows/vtrTranscodeVideoFormPM.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>

#include "common/qt/WindowFlags.h"
#include "scanner/acquisition/windows/clsSettingsWidgets.h"
#include "scanner/acquisition/windows/msrVideoWidgets.h"
#include "scanner/acquisition/windows/msrVideoWindowHosts.h"

namespace scanner {

TvtrTranscodeVideoForm::TvtrTranscodeVideoForm(QWidget* parent)
    : QDialog(parent, common::kFixedToolWindowFlags)
{
    setObjectName("vtrTranscodeVideoForm");
    setWindowTitle("Video Transcoding");
    setFixedSize(388, 224);

    GroupBox1 = MakeGroup(this, " Codec ", QRect(8, 4, 372, 56));
    ComboBox1 = Place(new QComboBox(GroupBox1), "ComboBox1", QRect(8, 22, 180, 22));
    ComboBox1->setPlaceholderText("Codec List");
    CheckBox1 = Place(new QCheckBox("Use Codec", GroupBox1), "CheckBox1", QRect(196, 24, 84, 18));
    Button1 = MakeButton(GroupBox1, "Button1", "Settings", QRect(288, 20, 75, 25));

    GroupBox2 = MakeGroup(this, " Transcode ", QRect(8, 64, 372, 120));
    Button2 = MakeButton(GroupBox2, "Button2", "Start Frame", QRect(8, 20, 84, 25));
    Button3 = MakeButton(GroupBox2, "Button3", "Stop Frame", QRect(98, 20, 84, 25));
    Button4 = MakeButton(GroupBox2, "Button4", "Reset", QRect(188, 20, 84, 25));
    Button5 = MakeButton(GroupBox2, "Button5", "Transcode", QRect(278, 20, 84, 25));
    Label1 = MakeLabel(GroupBox2, "Label1", "Set at", QRect(8, 52, 170, 16));
    Label2 = MakeLabel(GroupBox2, "Label2", "Set at", QRect(188, 52, 170, 16));
    // Both labels stay hidden until SetFrameLabel gives one a non-empty text.
    Label1->setVisible(false);
    Label2->setVisible(false);
    ProgressBar1 = Place(new QProgressBar(GroupBox2), "ProgressBar1", QRect(8, 80, 354, 18));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    Button6 = MakeButton(this, "Button6", "Close", QRect(156, 192, 75, 25));

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Qt sends index -1 when the list is emptied or has no current item; that case reaches no
        // host.
        if (m_host != nullptr && index >= 0)
            RunHandler([this, index] { m_host->CodecChosen(index); });
    });
    Connect(Button1, &TranscodeWindowHost::SettingsButton);
    Connect(Button2, &TranscodeWindowHost::StartFrameButton);
    Connect(Button3, &TranscodeWindowHost::StopFrameButton);
    Connect(Button4, &TranscodeWindowHost::ResetButton);
    Connect(Button5, &TranscodeWindowHost::StartStopButton);
    connect(Button6, &QPushButton::clicked, this, &QDialog::close);
    FitWidthToTitle(*this);
}

// The host pointer is read at click time, not when the button is bound, so a host set after
// construction, or set back to null, takes effect.
void TvtrTranscodeVideoForm::Connect(QPushButton* button, void (TranscodeWindowHost::*handler)())
{
    connect(button, &QPushButton::clicked, this, [this, handler] {
        if (m_host != nullptr)
            RunHandler([this, handler] { (m_host->*handler)(); });
    });
}

void TvtrTranscodeVideoForm::SetFrameLabel(QLabel& label, const QString& text)
{
    label.setText(text);
    // Hiding an empty label keeps the "Set at" caption from showing with no frame after it.
    label.setVisible(!text.isEmpty());
}

void TvtrTranscodeVideoForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore from minimised, so only a
    // show asked for by code calls the host.
    if (!event->spontaneous() && m_host != nullptr)
        RunHandler([this] { m_host->TranscodeWindowShown(); });
}

} // namespace scanner
