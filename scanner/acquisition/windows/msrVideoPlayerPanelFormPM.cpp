/*
 * Builds the video player's tool window and routes each control to PlayerPanelHost: the buttons
 * through Connect, the deinterlace box's clicks, the slider's value changes, and the pointer
 * entering the slider through the event filter. The main window moves the slider with
 * SetFrameRange and SetSliderPosition, which block its signals, so only the user's moves call
 * SliderMoved. Every host call goes through RunHandler, and with no host nothing is called.
 */
#include "scanner/acquisition/windows/msrVideoPlayerPanelFormPM.h"

#include <algorithm>
#include <limits>

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "common/qt/WindowFlags.h"
#include "scanner/acquisition/windows/clsSettingsWidgets.h"
#include "scanner/acquisition/windows/msrVideoWidgets.h"
#include "scanner/acquisition/windows/msrVideoWindowHosts.h"

namespace scanner {

namespace {

// Clamps a 64-bit count to the int slider's 1 to INT_MAX: 0 or a negative value becomes 1, and
// 5000000000 becomes 2147483647.
int ClampToInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, 1, std::numeric_limits<int>::max()));
}

} // namespace

TmsrVideoPlayerPanelForm::TmsrVideoPlayerPanelForm(QWidget* parent)
    : QDialog(parent, common::kMinimisableToolPanelFlags)
{
    setObjectName("msrVideoPlayerPanelForm");
    setWindowTitle("Video Player Panel");
    setFixedSize(402, 101);

    GroupBox1 = MakeGroup(this, " Video Player ", QRect(4, 2, 394, 95));
    Button1 = MakeButton(GroupBox1, "Button1", "Open", QRect(8, 18, 70, 25));
    Button2 = MakeButton(GroupBox1, "Button2", "Play", QRect(84, 18, 70, 25));
    Button3 = MakeButton(GroupBox1, "Button3", "Close", QRect(160, 18, 70, 25));
    Button4 = MakeButton(GroupBox1, "Button4", "Transcode", QRect(236, 18, 70, 25));
    Button5 = MakeButton(GroupBox1, "Button5", "Fold Video", QRect(312, 18, 76, 25));
    Panel1 = Place(new QWidget(GroupBox1), "Panel1", QRect(8, 48, 240, 22));
    TrackBar1 = Place(new QSlider(Qt::Horizontal, Panel1), "TrackBar1", QRect(0, 0, 152, 22));
    // The range is 1 to 1 until a frame count arrives; a page step of 1 moves one frame per click
    // beside the handle.
    TrackBar1->setRange(1, 1);
    TrackBar1->setPageStep(1);
    TrackBar1->setTickPosition(QSlider::NoTicks);
    // Installing the filter is what lets eventFilter see Enter; without it SliderEntered is never
    // called.
    TrackBar1->installEventFilter(this);
    // The frame label beside the slider, the player's information below both.
    Label1 = MakeLabel(Panel1, "Label1", "Frame", QRect(156, 3, 84, 16));
    Label2 = MakeLabel(GroupBox1, "Label2", "Video Info", QRect(8, 74, 380, 16));
    CheckBox1 =
        Place(new QCheckBox("Deinterlace Video", GroupBox1), "CheckBox1", QRect(250, 49, 140, 20));

    Connect(Button1, &PlayerPanelHost::OpenButton);
    Connect(Button2, &PlayerPanelHost::PlayButton);
    Connect(Button3, &PlayerPanelHost::CloseButton);
    Connect(Button4, &PlayerPanelHost::TranscodeButton);
    Connect(Button5, &PlayerPanelHost::PlayerFoldButton);
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) {
        if (m_host != nullptr)
            RunHandler([this, on] { m_host->DeinterlaceChanged(on); });
    });
    // valueChanged fires for drags, keys, the wheel and page clicks alike; the setters below block
    // it so that their moves are not reported.
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int position) {
        if (m_host != nullptr)
            RunHandler([this, position] { m_host->SliderMoved(position); });
    });
    FitWidthToTitle(*this);
}

void TmsrVideoPlayerPanelForm::Connect(QPushButton* button, void (PlayerPanelHost::*handler)())
{
    connect(button, &QPushButton::clicked, this, [this, handler] {
        if (m_host != nullptr)
            RunHandler([this, handler] { (m_host->*handler)(); });
    });
}

bool TmsrVideoPlayerPanelForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TrackBar1 && event->type() == QEvent::Enter && m_host != nullptr)
        RunHandler([this] { m_host->SliderEntered(); });
    // Only watches for Enter and passes every event on to the base filter, so the slider still
    // receives it.
    return QDialog::eventFilter(watched, event);
}

void TmsrVideoPlayerPanelForm::SetFrameRange(int64_t frames)
{
    const QSignalBlocker quiet(TrackBar1);
    // Shrinking the range also moves the handle into it, for example from 500 to 100, without a
    // SliderMoved because of the blocker.
    TrackBar1->setRange(1, ClampToInt(frames));
}

void TmsrVideoPlayerPanelForm::SetSliderPosition(int64_t position)
{
    const QSignalBlocker quiet(TrackBar1);
    // The slider clamps the value into its current range as well.
    TrackBar1->setValue(ClampToInt(position));
}

int64_t TmsrVideoPlayerPanelForm::SliderPosition() const
{
    // Widened back to int64_t; the value lies within the slider's range, which ClampToInt keeps
    // inside 1 to INT_MAX.
    return TrackBar1->value();
}

} // namespace scanner
