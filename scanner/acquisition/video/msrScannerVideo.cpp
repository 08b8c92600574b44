/*
 * Builds the scanner's video out of its units and hands each camera component's events to the
 * right unit. The constructor builds the live video, recording, player, transcoding, device and
 * command units over the shared records. It then gives each component a CameraEvents for camera 1
 * or camera 2, and the destructor takes them back. Every event handler runs its work through the
 * owner's GuardedRunner, whose handler passes failure text to the screen's HandleAppException. The
 * remaining methods are the session's view of the video and the answers to what the units ask of
 * each other; they mostly forward to the command or player unit after checking the panel and
 * source flags.
 */
#include "scanner/acquisition/video/msrScannerVideo.h"

#include <utility>

#include "common/RunGuarded.h"

using namespace common;

namespace scanner {

// One camera's events, handed to the units; nothing leaves the event loop.
class ScannerVideo::CameraEvents : public VideoComponentEvents {
public:
    // `camera` is 1 or 2. Any value other than 1 is routed as camera 2 for frames and device
    // selection, and events that only camera 1 has are dropped.
    CameraEvents(ScannerVideo& video, int camera) : m_owner(video), m_camera(camera) {}

    void FrameCaptureCompleted(FrameBitmap frame, bool success, int64_t) override
    {
        // Camera 1's frames (which include the player's) and camera 2's frames go to separate
        // live-video handlers; the frame is moved on, not copied here.
        Run([&] {
            if (m_camera == 1)
                m_owner.m_live.Camera1Frame(std::move(frame), success);
            else
                m_owner.m_live.Camera2Frame(std::move(frame), success);
        });
    }
    void FrameProgress(int64_t frameNumber) override
    {
        // Frame progress counts only for camera 1, and both the recording and the player units
        // receive each frame number.
        if (m_camera != 1)
            return;
        Run([&] {
            m_owner.m_recording.FrameProgress(frameNumber);
            m_owner.m_player.FrameProgress(frameNumber);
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
            // Device selection goes to the devices unit, split by camera, and is guarded like
            // every other event.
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
        Camera1([&] { m_owner.m_live.ShowRecordingPreview(frame); });
    }
    void PlayerOpened() override
    {
        Camera1([&] { m_owner.m_player.PlayerOpened(); });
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
    // Every handler funnels through the owner's GuardedRunner, so a failure is reported through
    // the screen's exception handler instead of the handler's caller.
    template <class Work> void Run(Work&& work) { m_owner.Guarded(std::forward<Work>(work)); }
    template <class Work> void Camera1(Work&& work)
    {
        // Drops events that came from camera 2's component. Recording, player and re-encoding
        // events are taken only from camera 1.
        if (m_camera == 1)
            Run(std::forward<Work>(work));
    }

    ScannerVideo& m_owner;
    int m_camera;
};

// Members are built in declaration order, so m_live exists before the recording, player, devices
// and commands units that take it, and m_player exists before m_transcoding. The events come last.
// m_live and m_player get *this as their peers, through the private LiveVideoPeers and PlayerPeers
// bases.
ScannerVideo::ScannerVideo(const VideoRecords& records, LiveVideoFrames& frames,
                           CapturedFrameSink& session, VideoComponent& camera1,
                           VideoComponent& camera2, VideoScreen& screen, MessageSink& messages,
                           std::function<void()> freePreviewModel)
    : m_video(records.video), m_camera1(camera1), m_camera2(camera2), m_screen(screen),
      m_freePreviewModel(std::move(freePreviewModel)),
      m_live(records.video, records.session, records.view, records.aoiWindow, frames, session,
             camera1, camera2, screen, *this, messages),
      m_recording(records.video, records.recording, records.folders, camera1, m_live, screen,
                  messages),
      m_player(records.video, records.session, records.view, records.folders, camera1, m_live,
               screen, *this, messages),
      m_transcoding(records.video, camera1, m_player, screen, messages),
      m_devices(records.video, camera1, camera2, m_live, screen, messages),
      m_commands(records.video, records.view, records.folders, frames, camera1, camera2, m_live,
                 m_recording, m_player, m_devices, screen, messages),
      m_events1(std::make_unique<CameraEvents>(*this, 1)),
      m_events2(std::make_unique<CameraEvents>(*this, 2))
{
    // The components get their event receivers only after every unit is built, so no event can
    // reach a unit that does not exist yet.
    m_camera1.SetEvents(m_events1.get());
    m_camera2.SetEvents(m_events2.get());
}

ScannerVideo::~ScannerVideo()
{
    // Unregistering before the members are destroyed keeps the components from holding a pointer
    // to a CameraEvents that is about to be freed.
    m_camera1.SetEvents(nullptr);
    m_camera2.SetEvents(nullptr);
}

void ScannerVideo::StopForTexture()
{
    // Camera 2 stops before camera 1's live video. The capture panel hides only when live video
    // was on and the panel was shown.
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
    // The panel hides before the player closes, the reverse of the order in CloseVideoMode.
    if (m_video.PlayerPanelShown)
        m_commands.TogglePlayerPanel();
    m_player.ClosePlayer();
}

// ---------------------------------------------------------------------------------------------
// The scan session's video

void ScannerVideo::SetFrameDelivery(bool on)
{
    // Delivery changes only while camera 1 has a source, live video or the player; with neither,
    // the call does nothing.
    if (m_video.LiveVideoOn || m_video.PlayerOpen)
        m_camera1.SetFrameDelivery(on);
}

void ScannerVideo::ShowCapturedFrame(const FrameBitmap& frame)
{
    m_live.ShowSessionFrame(frame);
}

void ScannerVideo::CloseVideoMode()
{
    m_screen.ShowStatus(1, " Closing Video Mode");
    // The player closes first and its panel hides afterwards; live video then stops and its
    // capture panel hides.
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
    // Only pauses: an already paused player is left alone, because TogglePlayerPause would resume
    // it.
    if (m_video.PlayerOpen && !m_video.PlayerPaused)
        m_player.TogglePlayerPause();
}

int64_t ScannerVideo::PlayerSliderPosition()
{
    return m_player.SliderPosition();
}

void ScannerVideo::GrabPlayerFrame(int64_t frame)
{
    // The grabbed frame comes back through the session's frame sink, not as a return value.
    m_player.GrabPlayerFrame(frame, false);
}

// ---------------------------------------------------------------------------------------------
// What the units ask of each other

void ScannerVideo::FreePreviewModel()
{
    // An empty function is allowed, and freeing the preview model then does nothing.
    if (m_freePreviewModel)
        m_freePreviewModel();
}

void ScannerVideo::ToggleCapturePanel()
{
    m_commands.ToggleCapturePanel();
}

void ScannerVideo::TogglePlayerPanel()
{
    m_commands.TogglePlayerPanel();
}

void ScannerVideo::ToggleFoldVideo()
{
    m_commands.ToggleFoldVideo();
}

void ScannerVideo::RefreshDeviceLists()
{
    m_devices.RefreshDeviceLists();
}

} // namespace scanner
