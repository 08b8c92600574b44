#include "scanner/acquisition/video/msrScannerVideo.h"

#include <utility>

#include "common/RunGuarded.h"

using namespace common;

namespace scanner {

// One camera's events, handed to the units; nothing leaves the event loop.
class ScannerVideo::CameraEvents : public VideoComponentEvents {
public:
    CameraEvents(ScannerVideo& video, int camera) : m_owner(video), m_camera(camera) {}

    void FrameCaptureCompleted(FrameBitmap frame, bool success, int64_t) override
    {
        Run([&] {
            if (m_camera == 1)
                m_owner.m_live.Camera1Frame(std::move(frame), success);
            else
                m_owner.m_live.Camera2Frame(std::move(frame), success);
        });
    }
    void FrameProgress(int64_t frameNumber) override
    {
        if (m_camera != 1)
            return;
        Run([&] {
            m_owner.m_recording.FrameProgress(frameNumber);
            // The player moves the panel's slider as it plays.
            if (m_owner.m_video.PlayerOpen && !m_owner.m_video.PlayerPaused)
                m_owner.m_screen.SetPlayerSliderPosition(frameNumber);
        });
    }
    void Log(const std::string& severity, const std::string& message) override
    {
        Run([&] { m_owner.m_live.Log(severity, message); });
    }
    void DeviceArrivalOrRemoval(bool arrival, bool videoDevice, const std::string& name,
                                int) override
    {
        Run([&] { m_owner.m_live.DeviceArrivalOrRemoval(arrival, videoDevice, name); });
    }
    void DeviceLost() override
    {
        Run([&] { m_owner.m_live.DeviceLost(m_camera); });
    }
    void NoVideoDevices() override
    {
        Run([&] { m_owner.m_live.NoVideoDevices(m_camera); });
    }
    void VideoDeviceSelected() override
    {
        Run([&] {
            if (m_camera == 1)
                m_owner.m_devices.Camera1DeviceSelected();
            else
                m_owner.m_devices.Camera2DeviceSelected();
        });
    }
    // Recording, the player and re-encoding are camera 1's.
    void DiskFull() override
    {
        Camera1([&] { m_owner.m_recording.DiskFull(); });
    }
    void RecordingReadyToStart() override
    {
        Camera1([&] { m_owner.m_recording.RecordingReadyToStart(); });
    }
    void RecordingStarted() override
    {
        Camera1([&] { m_owner.m_recording.RecordingStarted(); });
    }
    void RecordingCompleted() override
    {
        Camera1([&] { m_owner.m_recording.RecordingCompleted(); });
    }
    void CreatePreallocFileStarted() override
    {
        Camera1([&] { m_owner.m_recording.CreatePreallocFileStarted(); });
    }
    void CreatePreallocFileProgress(int percent) override
    {
        Camera1([&] { m_owner.m_recording.CreatePreallocFileProgress(percent); });
    }
    void CreatePreallocFileCompleted(bool success) override
    {
        Camera1([&] { m_owner.m_recording.CreatePreallocFileCompleted(success); });
    }
    void CopyPreallocDataStarted() override
    {
        Camera1([&] { m_owner.m_recording.CopyPreallocDataStarted(); });
    }
    void CopyPreallocDataProgress(int percent) override
    {
        Camera1([&] { m_owner.m_recording.CopyPreallocDataProgress(percent); });
    }
    void CopyPreallocDataCompleted() override
    {
        Camera1([&] { m_owner.m_recording.CopyPreallocDataCompleted(); });
    }
    // The recording shows what it records over the video image.
    void RecordingPreview(const FrameBitmap& frame) override
    {
        Camera1([&] {
            PictureFromFrame(frame, m_owner.m_recordingPicture);
            m_owner.ShowVideoImage(m_owner.m_recordingPicture);
        });
    }
    void PlayerOpened() override
    {
        Camera1([&] {
            m_owner.m_player.PlayerOpened();
            m_owner.m_screen.SetPlayerFrameRange(m_owner.m_camera1.PlayerFrameCount());
        });
    }
    void PlayerEndOfStream() override
    {
        Camera1([&] { m_owner.m_player.PlayerEndOfStream(); });
    }
    void PlayerBufferingData(bool started) override
    {
        Camera1([&] { m_owner.m_player.PlayerBufferingData(started); });
    }
    void ReencodingStarted() override
    {
        Camera1([&] { m_owner.m_transcoding.ReencodingStarted(); });
    }
    void ReencodingProgress(int percent) override
    {
        Camera1([&] { m_owner.m_transcoding.ReencodingProgress(percent); });
    }
    void ReencodingCompleted(bool success) override
    {
        Camera1([&] { m_owner.m_transcoding.ReencodingCompleted(success); });
    }

private:
    template <class Work> void Run(Work&& work) { m_owner.Guarded(std::forward<Work>(work)); }
    template <class Work> void Camera1(Work&& work)
    {
        if (m_camera == 1)
            Run(std::forward<Work>(work));
    }

    ScannerVideo& m_owner;
    int m_camera;
};

ScannerVideo::ScannerVideo(const VideoRecords& records, LiveVideoFrames& frames,
                           CapturedFrameSink& session, VideoComponent& camera1,
                           VideoComponent& camera2, VideoScreen& screen, MessageSink& messages,
                           std::function<void()> freePreviewModel)
    : m_video(records.video), m_frames(frames), m_camera1(camera1), m_camera2(camera2),
      m_screen(screen), m_freePreviewModel(std::move(freePreviewModel)),
      m_live(records.video, records.session, records.view, records.aoiWindow, frames, session,
             camera1, camera2, *this, messages),
      m_recording(records.video, records.recording, records.folders, camera1, m_live, *this,
                  messages),
      m_player(records.video, records.session, records.view, records.folders, camera1, m_live,
               *this, *this, messages),
      m_transcoding(records.video, camera1, m_player, *this, messages),
      m_commands(records.video, records.view, records.folders, frames, camera1, camera2, m_live,
                 m_recording, m_player, *this, *this, messages),
      m_devices(records.video, camera1, camera2, m_live, *this, messages),
      m_events1(std::make_unique<CameraEvents>(*this, 1)),
      m_events2(std::make_unique<CameraEvents>(*this, 2))
{
    m_camera1.SetEvents(m_events1.get());
    m_camera2.SetEvents(m_events2.get());
}

ScannerVideo::~ScannerVideo()
{
    m_camera1.SetEvents(nullptr);
    m_camera2.SetEvents(nullptr);
}

void ScannerVideo::LayoutVideoPanel()
{
    m_screen.LayoutVideoPanel(m_video.Rotation);
}

void ScannerVideo::DrawCenterMarker(int32_t column)
{
    // A picture already marked there (a paused player's) is not converted again every tick.
    if (m_frames.DisplayFrame.Empty() || column == m_markedColumn)
        return;
    DrawPictureColumnMarker(m_frames.DisplayFrame, column);
    ShowVideoImage(m_frames.DisplayFrame);
    m_markedColumn = column;
}

void ScannerVideo::ShowSessionFrame(const FrameBitmap& frame)
{
    PictureFromFrame(frame, m_sessionPicture);
    ShowVideoImage(m_sessionPicture);
    Repaint();
}

void ScannerVideo::StopForTexture()
{
    if (m_video.SecondCameraOn)
        m_live.StopSecondCamera();
    if (m_video.LiveVideoOn) {
        m_live.StopLiveVideo();
        if (m_video.CapturePanelShown)
            m_commands.ToggleCapturePanel();
    }
    if (m_video.PlayerOpen)
        ClosePlayer();
}

void ScannerVideo::ClosePlayer()
{
    if (m_video.PlayerPanelShown)
        m_commands.TogglePlayerPanel();
    m_player.ClosePlayer();
}

// ---------------------------------------------------------------------------------------------
// The scan session's video

void ScannerVideo::SetFrameDelivery(bool on)
{
    if (m_video.LiveVideoOn || m_video.PlayerOpen)
        m_camera1.SetFrameDelivery(on);
}

void ScannerVideo::CloseVideoMode()
{
    ShowStatus(1, " Closing Video Mode");
    if (m_video.PlayerOpen) {
        m_player.ClosePlayer();
        if (m_video.PlayerPanelShown)
            m_commands.TogglePlayerPanel();
    }
    if (m_video.LiveVideoOn) {
        m_live.StopLiveVideo();
        if (m_video.CapturePanelShown)
            m_commands.ToggleCapturePanel();
    }
}

void ScannerVideo::PausePlayer()
{
    if (m_video.PlayerOpen && !m_video.PlayerPaused)
        m_player.TogglePlayerPause();
}

int64_t ScannerVideo::PlayerSliderPosition()
{
    return m_screen.PlayerSliderPosition();
}

void ScannerVideo::GrabPlayerFrame(int64_t frame)
{
    m_player.GrabPlayerFrame(frame, false);
}

// ---------------------------------------------------------------------------------------------
// Live video

void ScannerVideo::ShowStatus(int panel, const std::string& text)
{
    m_screen.ShowStatus(panel, text);
}

void ScannerVideo::ToggleGraphicsMode()
{
    m_screen.ToggleGraphicsMode();
}

void ScannerVideo::ApplyVideoImageLayout(int frameWidth, int frameHeight)
{
    m_screen.ApplyVideoImageLayout(frameWidth, frameHeight);
}

void ScannerVideo::FreePreviewModel()
{
    if (m_freePreviewModel)
        m_freePreviewModel();
}

void ScannerVideo::SetAoiRanges()
{
    m_screen.SetAoiRanges(m_video.Rotation);
}

void ScannerVideo::SetCamera1Caption(const std::string& text)
{
    m_screen.SetCamera1Caption(text);
}

void ScannerVideo::SetCamera2Caption(const std::string& text)
{
    m_screen.SetCamera2Caption(text);
}

void ScannerVideo::SetRotation(VideoRotation rotation)
{
    m_video.Rotation = rotation;
    m_screen.SetRotationMarks(rotation);
}

void ScannerVideo::ResetCompileSettingsSliders(int frameWidth)
{
    m_screen.ResetCompileSettingsSliders(frameWidth);
}

void ScannerVideo::ToggleCapturePanel()
{
    m_commands.ToggleCapturePanel();
}

void ScannerVideo::ToggleFoldVideo()
{
    m_commands.ToggleFoldVideo();
}

void ScannerVideo::DrawHistogram()
{
    m_screen.DrawHistogram();
}

void ScannerVideo::ShowVideoImage(const DisplayPicture& picture)
{
    m_screen.ShowVideoImage(picture);
    m_markedColumn = -1; // a new picture comes without the centre marker
}

void ScannerVideo::Repaint()
{
    m_screen.Repaint();
}

void ScannerVideo::RefreshDeviceLists()
{
    m_devices.RefreshDeviceLists();
}

// ---------------------------------------------------------------------------------------------
// Recording

Result<std::string> ScannerVideo::ChooseRecordingFile(const std::string& folder)
{
    return m_screen.ChooseRecordingFile(folder);
}

void ScannerVideo::SetRecordCaptions(bool recordingRuns)
{
    m_screen.SetRecordCaptions(recordingRuns);
}

void ScannerVideo::CloseSetDeviceForm()
{
    m_screen.CloseDeviceWindow(DeviceWindow::Single);
}

bool ScannerVideo::Camera1DeinterlaceChecked()
{
    return m_screen.Camera1DeinterlaceChecked();
}

void ScannerVideo::SetProgress(const std::string& caption, const std::string& status, int percent)
{
    m_screen.SetProgress(caption, status, percent);
}

void ScannerVideo::ShowProgress()
{
    m_screen.ShowProgress();
}

void ScannerVideo::CloseProgress()
{
    m_screen.CloseProgress();
}

void ScannerVideo::SetPlayerFrameLabel(const std::string& text)
{
    m_screen.SetPlayerFrameLabel(text);
}

// ---------------------------------------------------------------------------------------------
// Player

Result<std::string> ScannerVideo::ChooseVideoFile(const std::string& folder)
{
    return m_screen.ChooseVideoFile(folder);
}

void ScannerVideo::SetWindowCaption(const std::string& caption)
{
    m_screen.SetWindowCaption(caption);
}

void ScannerVideo::SetPlayCaptions(bool running)
{
    m_screen.SetPlayCaptions(running);
}

void ScannerVideo::SetPlayerInfo(const std::string& text)
{
    m_screen.SetPlayerInfo(text);
}

void ScannerVideo::TogglePlayerPanel()
{
    m_commands.TogglePlayerPanel();
}

void ScannerVideo::SetCodecList(const std::vector<std::string>& codecs)
{
    m_screen.SetCodecList(codecs);
}

// ---------------------------------------------------------------------------------------------
// Re-encoding

void ScannerVideo::SetStartLabel(const std::string& text)
{
    m_screen.SetStartLabel(text);
}

void ScannerVideo::SetStopLabel(const std::string& text)
{
    m_screen.SetStopLabel(text);
}

void ScannerVideo::SetTranscodeCaption(const std::string& text)
{
    m_screen.SetTranscodeCaption(text);
}

void ScannerVideo::SetProgressBar(int percent)
{
    m_screen.SetProgressBar(percent);
}

bool ScannerVideo::UseCodecChecked()
{
    return m_screen.UseCodecChecked();
}

void ScannerVideo::PauseThenClose(int milliseconds)
{
    m_screen.PauseThenClose(milliseconds);
}

// ---------------------------------------------------------------------------------------------
// Video menu and capture panel

void ScannerVideo::SetFoldMarks(bool folded)
{
    m_screen.SetFoldMarks(folded);
}

void ScannerVideo::SetFlipMarks(bool horizontal, bool vertical)
{
    m_screen.SetFlipMarks(horizontal, vertical);
}

void ScannerVideo::SetPanelShown(ToolPanel panel, bool shown)
{
    m_screen.SetPanelShown(panel, shown);
}

void ScannerVideo::SetEnhancementsShown(bool shown)
{
    m_screen.SetEnhancementsShown(shown);
}

void ScannerVideo::ApplyCapturePanelLayout(bool dual)
{
    m_screen.ApplyCapturePanelLayout(dual);
}

void ScannerVideo::UncheckHideVideo1()
{
    m_screen.UncheckHideVideo1();
}

void ScannerVideo::SetCompileOrientation(int index)
{
    m_screen.SetCompileOrientation(index);
}

void ScannerVideo::Pause(int milliseconds)
{
    m_screen.Pause(milliseconds);
}

void ScannerVideo::ShowSetDeviceForm()
{
    m_devices.ShowSetDeviceForm();
}

void ScannerVideo::ShowSetDevicesForm()
{
    m_devices.ShowSetDevicesForm();
}

Result<std::string> ScannerVideo::ChooseSnapshotFile(const std::string& folder,
                                                     const std::string& title)
{
    return m_screen.ChooseSnapshotFile(folder, title);
}

void ScannerVideo::TakeGraphicsSnapShot()
{
    m_screen.TakeGraphicsSnapShot();
}

// ---------------------------------------------------------------------------------------------
// Device windows

void ScannerVideo::ShowDeviceWindow(DeviceWindow window)
{
    m_screen.ShowDeviceWindow(window);
}

void ScannerVideo::CloseDeviceWindow(DeviceWindow window)
{
    m_screen.CloseDeviceWindow(window);
}

void ScannerVideo::SetCameraLists(DeviceWindow window, int camera, const CameraLists& lists)
{
    m_screen.SetCameraLists(window, camera, lists);
}

int ScannerVideo::DualCamera1Selection()
{
    return m_screen.DualCamera1Selection();
}

} // namespace scanner
