#pragma once

#include <cstdint>

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

namespace scanner {

class PlayerPanelHost;

// "Video Player Panel": the player's tool window: open, play and close a video file, its frame
// slider and transcoding. Its controls go to the host; the main window sets the captions, the
// labels and the slider's range and position as the player runs.
class TmsrVideoPlayerPanelForm : public QDialog {
    Q_OBJECT
public:
    explicit TmsrVideoPlayerPanelForm(QWidget* parent = nullptr);

    // Null: the controls do nothing.
    void SetHost(PlayerPanelHost* host) { m_host = host; }
    // The slider's range 1 .. `frames` (at least 1) and its position, without raising a move.
    void SetFrameRange(int64_t frames);
    void SetSliderPosition(int64_t position);
    int64_t SliderPosition() const;

    QGroupBox* GroupBox1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr,
                *Button5 = nullptr;
    QWidget* Panel1 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr; // "Frame", "Video Info"
    QCheckBox* CheckBox1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Connect(QPushButton* button, void (PlayerPanelHost::*handler)());

    PlayerPanelHost* m_host = nullptr;
};

} // namespace scanner
