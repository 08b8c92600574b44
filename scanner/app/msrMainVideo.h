#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QObject>

#include "scanner/acquisition/video/msrScannerVideo.h"
#include "scanner/acquisition/windows/msrVideoWindowHosts.h"
#include "scanner/app/msrScannerServices.h"
#include "scanner/app/msrScannerWindows.h"

class QWidget;

namespace scanner {

class ScannerMainScreen;

// The video's screen in the main window: what the core's video shows (status panels, the video
// image, the menus' marks, the tool windows' labels, the progress window, the dialogs) and the
// five video tool windows' buttons, which run the core's video commands. Made by the main window
// once it has its windows and the core's video; it goes before them.
class TmsrMainVideo : public VideoScreen,
                      private DeviceWindowHost,
                      private CapturePanelHost,
                      private PlayerPanelHost,
                      private TranscodeWindowHost,
                      private EnhancementsHost {
public:
    TmsrMainVideo(ScannerMainScreen& screen, const ScannerServices& services,
                  const ScannerWindows& windows);
    ~TmsrMainVideo() override;
    TmsrMainVideo(const TmsrMainVideo&) = delete;
    TmsrMainVideo& operator=(const TmsrMainVideo&) = delete;

    // The core's video; the main window attaches it before the first window event.
    void SetVideo(ScannerVideo& video);

    // The show handler's part: both device windows' lists from the components.
    void FormShow();
    // The Video and Scan menus' marks from the state: fold, rotation, flips and the panels.
    void ShowVideoMarks();
    // Player > "Transcode Video": the codec list refilled, then the window.
    void TranscodeVideoCommand();

    // VideoScreen.
    void ShowStatus(int panel, const std::string& text) override;
    void SetWindowCaption(const std::string& caption) override;
    void HandleAppException(const std::string& text) override;
    void ToggleGraphicsMode() override;
    void ApplyVideoImageLayout(int frameWidth, int frameHeight) override;
    void LayoutVideoPanel(VideoRotation rotation) override;
    void ShowVideoImage(const DisplayPicture& picture) override;
    void Repaint() override;
    void TakeGraphicsSnapShot() override;
    void Pause(int milliseconds) override;
    void SetProgress(const std::string& caption, const std::string& status, int percent) override;
    void ShowProgress() override;
    void CloseProgress() override;
    void SetAoiRanges(VideoRotation rotation) override;
    void ResetCompileSettingsSliders(int frameWidth) override;
    void SetCompileOrientation(int index) override;
    void SetRotationMarks(VideoRotation rotation) override;
    void SetFoldMarks(bool folded) override;
    void SetFlipMarks(bool horizontal, bool vertical) override;
    void SetRecordCaptions(bool recordingRuns) override;
    void SetPlayCaptions(bool running) override;
    void SetPanelShown(ToolPanel panel, bool shown) override;
    void SetEnhancementsShown(bool shown) override;
    void SetCamera1Caption(const std::string& text) override;
    void SetCamera2Caption(const std::string& text) override;
    void ApplyCapturePanelLayout(bool dual) override;
    void UncheckHideVideo1() override;
    void SetPlayerInfo(const std::string& text) override;
    void SetPlayerFrameLabel(const std::string& text) override;
    int64_t PlayerSliderPosition() override;
    void SetPlayerSliderPosition(int64_t frame) override;
    void SetPlayerFrameRange(int64_t frames) override;
    void SetCodecList(const std::vector<std::string>& codecs) override;
    void SetStartLabel(const std::string& text) override;
    void SetStopLabel(const std::string& text) override;
    void SetTranscodeCaption(const std::string& text) override;
    void SetProgressBar(int percent) override;
    bool UseCodecChecked() override;
    void PauseThenClose(int milliseconds) override;
    void ShowDeviceWindow(DeviceWindow window) override;
    void CloseDeviceWindow(DeviceWindow window) override;
    void SetCameraLists(DeviceWindow window, int camera, const CameraLists& lists) override;
    int DualCamera1Selection() override;
    bool Camera1DeinterlaceChecked() override;
    void DrawHistogram() override;
    common::Result<std::string> ChooseRecordingFile(const std::string& folder) override;
    common::Result<std::string> ChooseVideoFile(const std::string& folder) override;
    common::Result<std::string> ChooseSnapshotFile(const std::string& folder,
                                                   const std::string& title) override;

private:
    common::MessageSink& Messages();
    void ShowWindow(QWidget* window, bool shown);
    // The four tool windows the menus show and hide report every close, whichever road it took,
    // so their flags, menu checks and the work done for them follow.
    void WatchToolWindowCloses();
    // The capture panel's "Hide Video" boxes go into the video's state as they are ticked; the
    // live path reads them there at each frame.
    void KeepHideVideoChoices();
    void ToolWindowClosed(const std::function<void(VideoCommands&)>& report);
    ScannerVideo& Units() { return *m_units; }

    // DeviceWindowHost.
    void CameraChoice(int camera, CameraList list, int index) override;
    void Camera1VideoButton() override;
    void DeinterlaceChanged(bool on) override;

    // CapturePanelHost.
    void DualCameraButton() override;
    void SetDeviceButton() override;
    void FoldButton() override;
    void Camera1Button() override;
    void Camera1ControlsButton(bool advanced) override;
    void SetFileNameButton() override;
    void RecordButton() override;
    void Camera2Button() override;
    void Camera2ControlsButton(bool advanced) override;

    // PlayerPanelHost (DeinterlaceChanged is shared with the device windows).
    void OpenButton() override;
    void PlayButton() override;
    void CloseButton() override;
    void TranscodeButton() override;
    void PlayerFoldButton() override;
    void SliderEntered() override;
    void SliderMoved(int64_t position) override;

    // TranscodeWindowHost.
    void TranscodeWindowShown() override;
    void CodecChosen(int index) override;
    void SettingsButton() override;
    void StartFrameButton() override;
    void StopFrameButton() override;
    void ResetButton() override;
    void StartStopButton() override;

    // EnhancementsHost.
    VideoComponent* Camera(int camera) override;
    const FrameBitmap* HistogramSource(int camera) override;

    ScannerMainScreen& m_screen;
    ScannerServices m_services;
    ScannerWindows m_windows;
    ScannerVideoWindows m_video;
    ScannerState& m_state;
    LiveVideoFrames& m_frames;
    ScannerVideo* m_units = nullptr;
    // Ends the windows' close reports and the boxes' reports when the video goes, before the
    // windows.
    QObject m_closeReports;
};

} // namespace scanner
