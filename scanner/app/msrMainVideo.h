#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scanner/acquisition/video/msrLiveVideo.h"
#include "scanner/acquisition/video/msrVideoCommands.h"
#include "scanner/acquisition/video/msrVideoDevices.h"
#include "scanner/acquisition/video/msrVideoPlayback.h"
#include "scanner/acquisition/video/msrVideoRecording.h"
#include "scanner/acquisition/video/msrVideoTranscoding.h"
#include "scanner/acquisition/windows/msrVideoWindowHosts.h"
#include "scanner/app/msrScannerServices.h"
#include "scanner/app/msrScannerWindows.h"

namespace scanner {

class ScannerMainScreen;

// The main window's video: the two cameras' components with the units that run them (live
// video, recording, the player, re-encoding, the Video menu's commands and the device windows'
// rules), wired to the real windows, the main window's status panels, menus, video image and
// dialogs. It receives both components' events and hands them to the units. Made by the main
// window once it has its windows and both components; it goes before them.
class TmsrMainVideo : private LiveVideoHost,
                      private VideoRecordingHost,
                      private VideoPlayerHost,
                      private VideoTranscodingHost,
                      private VideoCommandsHost,
                      private VideoDevicesHost,
                      private DeviceWindowHost,
                      private CapturePanelHost,
                      private PlayerPanelHost,
                      private TranscodeWindowHost,
                      private EnhancementsHost {
public:
    TmsrMainVideo(ScannerMainScreen& screen, const ScannerServices& services,
                  const ScannerWindows& windows, VideoComponent& camera1, VideoComponent& camera2);
    ~TmsrMainVideo() override;
    TmsrMainVideo(const TmsrMainVideo&) = delete;
    TmsrMainVideo& operator=(const TmsrMainVideo&) = delete;

    // The show handler's part: both device windows' lists from the components.
    void FormShow();
    // The video image's place after the window changed size.
    void LayoutVideoPanel() override;
    // The compile window's centre-marker timer: the centre column on the shown live picture.
    void DrawCenterMarker(int32_t column);

    LiveVideo& Live() { return m_live; }
    // Before a texture takes the video panel: camera 2 and live video stop (the capture panel
    // hides), the player panel hides and the player closes.
    void StopForTexture();
    VideoRecording& Recording() { return m_recording; }
    VideoPlayback& Player() { return m_player; }
    VideoTranscoding& Transcoding() { return m_transcoding; }
    VideoCommands& Commands() { return m_commands; }
    VideoDevices& Devices() { return m_devices; }
    const LiveVideoFrames& Frames() const { return m_frames; }
    // The Video and Scan menus' marks from the state: fold, rotation, flips and the panels.
    void ShowVideoMarks();
    // Player > "Transcode Video": the codec list refilled, then the window.
    void TranscodeVideoCommand();

    // What the scan session asks of the video: camera 1's frame delivery, the picture, leaving
    // video for the review, and the player it reads frame by frame.
    void SetSessionFrameDelivery(bool on);
    void ShowSessionFrame(const FrameBitmap& frame);
    void CloseVideoMode();
    void PauseSessionPlayer();
    int64_t SessionPlayerSlider();
    void GrabSessionPlayerFrame(int64_t frame);

private:
    class CameraEvents;
    template <class Work> void Guarded(Work&& work);
    common::MessageSink& Messages();
    void ShowWindow(QWidget* window, bool shown);

    // LiveVideoHost (ShowStatus serves every host).
    void ShowStatus(int panel, const std::string& text) override;
    const LiveVideoChoices& Choices() override;
    void ToggleGraphicsMode() override;
    void ClosePlayer() override;
    void ApplyVideoImageLayout(int frameWidth, int frameHeight) override;
    void FreePreviewModel() override;
    void SetAoiRanges() override;
    void SetCamera1Caption(const std::string& text) override;
    void SetCamera2Caption(const std::string& text) override;
    void SetRotation(VideoRotation rotation) override;
    void ResetCompileSettingsSliders(int frameWidth) override;
    void ToggleCapturePanel() override;
    void ToggleFoldVideo() override;
    void DrawHistogram() override;
    void ShowVideoImage(const DisplayPicture& picture) override;
    void Repaint() override;
    void RefreshDeviceLists() override;

    // VideoRecordingHost.
    common::Result<std::string> ChooseRecordingFile(const std::string& folder) override;
    void SetRecordCaptions(bool recordingRuns) override;
    void CloseSetDeviceForm() override;
    bool Camera1DeinterlaceChecked() override;
    void SetProgress(const std::string& caption, const std::string& status, int percent) override;
    void ShowProgress() override;
    void CloseProgress() override;
    void SetPlayerFrameLabel(const std::string& text) override;

    // VideoPlayerHost.
    common::Result<std::string> ChooseVideoFile(const std::string& folder) override;
    void SetWindowCaption(const std::string& caption) override;
    void SetPlayCaptions(bool running) override;
    void SetPlayerInfo(const std::string& text) override;
    void TogglePlayerPanel() override;
    void SetCodecList(const std::vector<std::string>& codecs) override;

    // VideoTranscodingHost.
    int64_t PlayerSliderPosition() override;
    void SetStartLabel(const std::string& text) override;
    void SetStopLabel(const std::string& text) override;
    void SetTranscodeCaption(const std::string& text) override;
    void SetProgressBar(int percent) override;
    bool UseCodecChecked() override;
    void PauseThenClose(int milliseconds) override;

    // VideoCommandsHost.
    void SetFoldMarks(bool folded) override;
    void SetFlipMarks(bool horizontal, bool vertical) override;
    void SetPanelShown(ToolPanel panel, bool shown) override;
    void SetEnhancementsShown(bool shown) override;
    void ApplyCapturePanelLayout(bool dual) override;
    void UncheckHideVideo1() override;
    void SetCompileOrientation(int index) override;
    void Pause(int milliseconds) override;
    void ShowSetDeviceForm() override;
    void ShowSetDevicesForm() override;
    common::Result<std::string> ChooseSnapshotFile(const std::string& folder,
                                                   const std::string& title) override;
    void TakeGraphicsSnapShot() override;

    // VideoDevicesHost.
    void ShowDeviceWindow(DeviceWindow window) override;
    void CloseDeviceWindow(DeviceWindow window) override;
    void SetCameraLists(DeviceWindow window, int camera, const CameraLists& lists) override;
    int DualCamera1Selection() override;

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
    void EnhancementsClosed() override;

    ScannerMainScreen& m_screen;
    ScannerServices m_services;
    ScannerWindows m_windows;
    ScannerVideoWindows m_video;
    VideoComponent& m_camera1;
    VideoComponent& m_camera2;
    ScannerState& m_state;
    LiveVideoChoices m_choices;
    LiveVideoFrames& m_frames;   // the core's
    int32_t m_markedColumn = -1; // the centre marker's column on the shown picture; -1: none
    LiveVideo m_live;
    DisplayPicture m_recordingPicture; // what a recording shows of the frames it records
    DisplayPicture m_sessionPicture;   // a session's stored frame as shown
    VideoRecording m_recording;
    VideoPlayback m_player;
    VideoTranscoding m_transcoding;
    VideoCommands m_commands;
    VideoDevices m_devices;
    std::unique_ptr<CameraEvents> m_events1;
    std::unique_ptr<CameraEvents> m_events2;
};

} // namespace scanner
