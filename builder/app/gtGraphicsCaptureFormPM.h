#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>

#include "builder/app/gtBuilderServicesPM.h"
#include "common/MessageSink.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTimer;

namespace builder {

class BuilderHost;
struct BuilderState;

// The "Graphics Capture" window: single pictures of the view, a numbered frame series in the
// data root's "frames/" folder while the view repaints, a Motion-JPEG AVI made from that series
// (platform/video), a preview of the series and play-back of the clip in the window's video
// area, and the model's normal map. It reads nothing from the view itself: it sets the capture
// request fields of `state`, and the paint of `host`, the view's owner, writes the pictures.
// `state`, `host` and the services outlive the window.
class TgtGraphicsCaptureForm : public QDialog {
public:
    TgtGraphicsCaptureForm(BuilderState& state, BuilderHost& host, const BuilderServices& services,
                           QWidget* parent = nullptr);

    // Process priority: 1 normal, 2 high, 3 real time; other levels do nothing. Fails with the
    // system's reason when the system refuses.
    common::Status SetPriority(int level);
    // Whether the video layer can make clips (AVI muxer and Motion-JPEG encoder present).
    static bool HasDirectShow();

    void FormCreate();
    void FormClose();
    void SpinEdit1Change();
    void SpinEdit2Change();
    void CaptureImageClick(); // " Single Image Capture "
    void StartCaptureClick(); // "Start Capture" / "Stop"
    void ClearClick();
    void SetFileNameClick();
    void PreviewClick();
    void CompileClick();
    void PlayClick();
    void TogglePlayerPause();
    void CaptureNormalMapClick(); // " Capture Normal Map "
    // The view painted a frame: a running series keeps the frame when its file is there.
    void ViewPainted();

    // The file name for the video's next frame; `firstSample` starts the series again.
    QString NextFrameFile(bool firstSample);
    // Shows the next frame of the running preview or clip, as the player's clock does; the
    // end of the frames ends the stream.
    void PlayerTick();
    bool PlayerRunning() const;
    int PlayerFrameCount() const;
    QString StatusText() const;

    // State of the video work.
    bool AviFileRegistered = false;
    bool AviRecordingRunning = false;
    bool AviRecorded = false;
    bool AviPlaybackPaused = false;
    bool AviReopenPlayer = true;
    bool AviSkipEndOfStream = false;
    QString RecordingFileName;
    QString LastRecordingFileName;

    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr; // "BMP", "JPG"
    QSpinBox* SpinEdit1 = nullptr;                                 // frame rate
    QSpinBox* SpinEdit2 = nullptr; // compression level (JPEG quality)
    QPushButton *CaptureButton = nullptr, *SetFileNameButton = nullptr, *ClearButton = nullptr,
                *StartCaptureButton = nullptr, *PreviewButton = nullptr, *CompileButton = nullptr,
                *PlayButton = nullptr, *NormalMapButton = nullptr, *OKButton = nullptr;
    QLabel* VideoArea = nullptr;
    QSlider* TrackBar1 = nullptr; // follows the player

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void SetStatus(const QString& text);
    QString FramePath(int number, const char* extension) const;
    bool FrameExists(int number, const char* extension) const;
    void StartFrames(bool recording);
    void StartPreviewFrames();
    void RecordClip();
    void ShowFrame(int index);
    void StopPlayer();
    void PlayerEndOfStream();
    void RepaintTimer(bool on);
    // Runs `work`; an exception shows its text in the main window's status panel 2 and
    // `failureText` in a box.
    template <class Work>
    void Guarded(common::MessageIcon icon, const char* failureText, Work&& work);
    // `reason` in the main window's status panel 2, then `failureText` in a box.
    void Failed(common::MessageIcon icon, const char* failureText, const std::string& reason);

    BuilderState& m_state;
    BuilderHost& m_host;
    BuilderServices m_services;
    QWidget* m_status = nullptr;
    QLabel* m_statusPanel = nullptr;
    QTimer* m_playerClock = nullptr;
    // The player's frames: the series' files (preview) or the clip's JPEG images.
    std::vector<QString> m_frameFiles;
    std::vector<std::vector<uint8_t>> m_frames;
    int m_nextFrame = 0;
    bool m_playing = false;
    bool m_seriesRunning = false;
    int32_t m_seriesConfirmed = 0; // frames of the running series known to be on disc
};

} // namespace builder
