/*
 * Carries out the Video menu's and the capture panel's commands on the shared video state. Each
 * command checks the state's flags (recording, live video, player open, second camera on) and then
 * calls the live video, recording, player or devices unit and the commands screen. The panel
 * toggles keep the capture and player panels from showing together. Flip and deinterlace settings
 * are written to both components at once. The snapshot command flashes the shown picture and saves
 * a copy of it as a bitmap. Most commands are ignored while a recording runs.
 */
#include "scanner/acquisition/video/msrVideoCommands.h"

#include "common/SaveTypeNames.h"

using namespace common;

namespace scanner {

namespace {

constexpr const char* kNeedsCamera =
    "Requires Video is Currently Being Captured from Camera. Press Video On Button";
constexpr const char* kUnableToSave = "Unable to Save Snap Shot";

// Every colour byte b becomes 255 - b; the pixels stay opaque.
void Negate(DisplayPicture& picture)
{
    // XOR with 0x00FFFFFF flips the three low bytes and keeps the top one, so 0xFF102030 becomes
    // 0xFFEFDFCF. Applying it twice gives back the original pixel.
    for (uint32_t& pixel : picture.pixels)
        pixel ^= 0x00FFFFFFu;
}

} // namespace

VideoCommands::VideoCommands(VideoState& video, const ViewModeState& view,
                             const ScannerFolders& folders, LiveVideoFrames& frames,
                             VideoComponent& camera1, VideoComponent& camera2, LiveVideo& live,
                             VideoRecording& recording, VideoPlayback& player,
                             VideoDevices& devices, VideoCommandsScreen& screen,
                             MessageSink& messages)
    : m_video(video), m_view(view), m_folders(folders), m_frames(frames), m_camera1(camera1),
      m_camera2(camera2), m_live(live), m_recording(recording), m_player(player),
      m_devices(devices), m_screen(screen), m_messages(messages)
{
}

// ---------------------------------------------------------------------------------------------
// Panels: the capture panel and the player panel never show together.

void VideoCommands::ToggleCapturePanel()
{
    if (m_video.CapturePanelShown) {
        m_video.CapturePanelShown = false;
        m_screen.SetPanelShown(ToolPanel::Capture, false);
        return;
    }
    // Hiding the player panel first cannot loop back here: with PlayerPanelShown set,
    // TogglePlayerPanel only hides that panel and returns.
    if (m_video.PlayerPanelShown)
        TogglePlayerPanel();
    m_video.CapturePanelShown = true;
    m_screen.SetPanelShown(ToolPanel::Capture, true);
}

void VideoCommands::TogglePlayerPanel()
{
    if (m_video.PlayerPanelShown) {
        m_video.PlayerPanelShown = false;
        m_screen.SetPanelShown(ToolPanel::Player, false);
        return;
    }
    if (m_video.CapturePanelShown)
        ToggleCapturePanel();
    m_video.PlayerPanelShown = true;
    m_screen.SetPanelShown(ToolPanel::Player, true);
}

void VideoCommands::ToggleScanSessionPanel()
{
    // The scan session panel's shown flag is kept in this object, not in the shared video state.
    m_sessionPanelShown = !m_sessionPanelShown;
    m_screen.SetPanelShown(ToolPanel::ScanSession, m_sessionPanelShown);
}

bool& VideoCommands::ShownFlag(ToolPanel panel)
{
    switch (panel) {
    case ToolPanel::Capture:
        return m_video.CapturePanelShown;
    case ToolPanel::Player:
        return m_video.PlayerPanelShown;
    // Any panel other than Capture and Player maps to the session panel's flag.
    default:
        return m_sessionPanelShown;
    }
}

void VideoCommands::PanelClosed(ToolPanel panel)
{
    bool& shown = ShownFlag(panel);
    // A panel closed from its own window: the flag is cleared and the screen is told only if the
    // panel was still marked shown, so a second close does nothing.
    if (!shown)
        return;
    shown = false;
    m_screen.SetPanelShown(panel, false);
}

void VideoCommands::EnhancementsClosed()
{
    if (!m_video.EnhancementsShown)
        return;
    m_video.EnhancementsShown = false;
    m_screen.SetEnhancementsShown(false);
}

void VideoCommands::ToggleDualCamera()
{
    // Refused while recording. Leaving dual mode stops camera 2 and clears HideVideo1 along with
    // its menu mark; entering dual mode unfolds the video first.
    if (m_video.Recording)
        return;
    if (m_video.DualCameraMode) {
        if (m_video.SecondCameraOn)
            m_live.StopSecondCamera();
        m_video.HideVideo1 = false;
        m_screen.UncheckHideVideo1();
        m_video.DualCameraMode = false;
    } else {
        if (m_video.FoldVideoOn)
            ToggleFoldVideo();
        m_video.DualCameraMode = true;
    }
    m_screen.ApplyCapturePanelLayout(m_video.DualCameraMode);
}

// ---------------------------------------------------------------------------------------------
// Picture

void VideoCommands::ToggleFoldVideo()
{
    if (m_video.Recording)
        return;
    // The fold flag and its marks change even with no video running. The status text changes only
    // while live video or the player runs.
    m_video.FoldVideoOn = !m_video.FoldVideoOn;
    m_screen.SetFoldMarks(m_video.FoldVideoOn);
    if (!m_video.LiveVideoOn && !m_video.PlayerOpen)
        return;
    if (m_video.FoldVideoOn)
        m_screen.ShowStatus(1, " Folded Video Showing");
    else
        m_screen.ShowStatus(1, m_video.LiveVideoOn ? " Video Capture Streaming"
                                                   : " Video Player Running");
}

void VideoCommands::NoRotation()
{
    m_live.SetRotation(VideoRotation::None);
    m_live.LayoutVideoPanel();
    // Unlike RotateNinety, this runs with no source at all and waits on the screen between the
    // layout and the range update. Compile orientation is 0 here, 1 for clockwise and 2 for
    // counter-clockwise.
    m_screen.Pause(800);
    m_live.SetAoiRanges();
    m_screen.SetCompileOrientation(0);
}

void VideoCommands::RotateNinety(bool clockwise)
{
    // Refused unless camera 1, the player or camera 2 runs.
    if (!m_video.LiveVideoOn && !m_video.PlayerOpen && !m_video.SecondCameraOn)
        return;
    m_live.SetRotation(clockwise ? VideoRotation::CW : VideoRotation::CCW);
    m_live.LayoutVideoPanel();
    m_live.SetAoiRanges();
    m_screen.SetCompileOrientation(clockwise ? 1 : 2);
}

void VideoCommands::FlipHorizontal()
{
    // The new flip comes from camera 1's current setting and is written to both components, so a
    // camera 2 that differed is brought into line.
    const bool flip = !m_camera1.Picture().flipHorizontal;
    for (VideoComponent* camera : {&m_camera1, &m_camera2}) {
        VideoPicture picture = camera->Picture();
        picture.flipHorizontal = flip;
        camera->SetPicture(picture);
    }
    m_screen.SetFlipMarks(flip, m_camera1.Picture().flipVertical);
}

void VideoCommands::FlipVertical()
{
    const bool flip = !m_camera1.Picture().flipVertical;
    for (VideoComponent* camera : {&m_camera1, &m_camera2}) {
        VideoPicture picture = camera->Picture();
        picture.flipVertical = flip;
        camera->SetPicture(picture);
    }
    m_screen.SetFlipMarks(m_camera1.Picture().flipHorizontal, flip);
}

void VideoCommands::SetDeinterlacing(bool on)
{
    for (VideoComponent* camera : {&m_camera1, &m_camera2}) {
        VideoPicture picture = camera->Picture();
        picture.deinterlace = on;
        camera->SetPicture(picture);
    }
}

void VideoCommands::ToggleEnhancements()
{
    // The enhancements window toggles only while live video runs or the player is open.
    if (!m_video.LiveVideoOn && !m_video.PlayerOpen)
        return;
    m_video.EnhancementsShown = !m_video.EnhancementsShown;
    m_screen.SetEnhancementsShown(m_video.EnhancementsShown);
}

void VideoCommands::ShowCameraControls(int camera, bool advanced)
{
    // Any camera number other than 2 means camera 1.
    VideoComponent& component = camera == 2 ? m_camera2 : m_camera1;
    component.ShowDeviceDialog(advanced ? DeviceDialogKind::Advanced : DeviceDialogKind::Standard);
}

// ---------------------------------------------------------------------------------------------
// Video > Capture

bool VideoCommands::NeedsCamera()
{
    // Only live video counts here; an open player alone gets the warning and false.
    if (m_video.LiveVideoOn)
        return true;
    m_messages.ShowMessage(kNeedsCamera, MessageIcon::Warning);
    return false;
}

void VideoCommands::VideoOn()
{
    if (!m_video.Recording && !m_video.LiveVideoOn)
        m_live.StartLiveVideo();
}

void VideoCommands::VideoOff()
{
    // The conditions short-circuit, so RefuseVideoOff, with its status text, is asked only when
    // live video is on and no recording runs.
    if (m_video.LiveVideoOn && !m_video.Recording && !m_live.RefuseVideoOff())
        m_live.StopLiveVideo();
}

void VideoCommands::SetVideoFileName()
{
    // NeedsCamera is checked before Recording, so the warning still shows during a recording.
    // SetFileNameButton checks in the reverse order and stays silent then.
    if (NeedsCamera() && !m_video.Recording)
        m_recording.PrepareRecordingFile();
}

void VideoCommands::RecordVideo()
{
    // Recording with the second camera on is refused before the camera check.
    if (m_video.SecondCameraOn) {
        m_messages.ShowMessage("Recording for Combined Video Not Available", MessageIcon::Warning);
        return;
    }
    if (NeedsCamera())
        m_recording.StartStopRecording();
}

void VideoCommands::ShowPlayerPanelCommand()
{
    if (!m_video.Recording)
        TogglePlayerPanel();
}

void VideoCommands::FoldVideoCommand()
{
    // The menu's fold needs live video or the player and refuses while camera 2 runs; FoldButton
    // asks only for live video.
    if (!m_video.Recording && (m_video.LiveVideoOn || m_video.PlayerOpen) &&
        !m_video.SecondCameraOn)
        ToggleFoldVideo();
}

// ---------------------------------------------------------------------------------------------
// The capture panel

void VideoCommands::SetDeviceButton()
{
    if (m_video.DualCameraMode)
        m_devices.ShowSetDevicesForm();
    else
        m_devices.ShowSetDeviceForm();
}

void VideoCommands::FoldButton()
{
    if (!m_video.Recording && m_video.LiveVideoOn)
        ToggleFoldVideo();
}

void VideoCommands::Camera1Button()
{
    // The recording check comes first, so RefuseVideoOff is not consulted during a recording.
    if (m_video.Recording || m_live.RefuseVideoOff())
        return;
    if (m_video.LiveVideoOn) {
        m_live.StopLiveVideo();
        m_screen.SetCamera1Caption("Video On");
    } else {
        m_live.StartLiveVideo();
        // The start names the button itself; a start that failed leaves it "Video On".
        m_screen.SetCamera1Caption(m_video.LiveVideoOn ? "Video Off" : "Video On");
    }
}

void VideoCommands::SetFileNameButton()
{
    if (!m_video.Recording && NeedsCamera())
        m_recording.PrepareRecordingFile();
}

void VideoCommands::RecordButton()
{
    // Starts or stops a recording; only live video has to be running.
    if (NeedsCamera())
        m_recording.StartStopRecording();
}

void VideoCommands::Camera2Button()
{
    // Camera 2 can start or stop only while camera 1's live video runs and no recording is under
    // way.
    if (m_video.Recording || !m_video.LiveVideoOn)
        return;
    if (m_video.SecondCameraOn) {
        m_live.StopSecondCamera();
        m_screen.SetCamera2Caption("Video On");
        return;
    }
    if (m_messages.AskYesNo("This is a CPU Intensive Operation that may lead to System Failure "
                            "if used Incorrectly. Please Consult Manual for Details. "
                            "Continue?") != MessageAnswer::Yes)
        return;
    // The device lists are refreshed before camera 2's selection is read. A device of -1, or the
    // same device as camera 1, gets the message and leaves the button reading "Video On".
    m_devices.RefreshDeviceLists();
    const int device2 = m_camera2.VideoDevice();
    if (device2 != -1 && device2 != m_camera1.VideoDevice()) {
        m_live.StartSecondCamera();
        return;
    }
    m_messages.ShowMessage("Selection is for Same Device as Camera 1. Please Select another Device",
                           MessageIcon::Information);
    m_screen.SetCamera2Caption("Video On");
}

void VideoCommands::Camera2ControlsButton(bool advanced)
{
    // The controls dialog opens only while camera 2 runs.
    if (m_video.SecondCameraOn)
        ShowCameraControls(2, advanced);
}

// ---------------------------------------------------------------------------------------------
// Snap shot

void VideoCommands::TakeSnapShot()
{
    if (m_video.Recording)
        return;
    // Graphics mode comes first: the 3D view is captured even while video runs.
    if (m_view.GraphicsMode)
        m_screen.TakeGraphicsSnapShot();
    else if (m_video.LiveVideoOn || m_video.PlayerOpen)
        TakeVideoSnapShot();
    else
        m_messages.ShowMessage("No Video being Played or Captured", MessageIcon::Information);
}

void VideoCommands::TakeVideoSnapShot()
{
    // A copy of the shown picture: the flash negates this copy, so DisplayFrame itself is left
    // alone.
    DisplayPicture snapshot = m_frames.DisplayFrame;
    // No frame may replace the picture during the flash and the dialog.
    m_camera1.SetFrameDelivery(false);
    if (m_video.SecondCameraOn)
        m_camera2.SetFrameDelivery(false);
    // Shown negated, then negated again (which gives back the original) and shown again: a flash
    // before the save dialog.
    Negate(snapshot);
    m_live.ShowPicture(snapshot);
    m_screen.Pause(600);
    Negate(snapshot);
    m_live.ShowPicture(snapshot);
    m_screen.Pause(300);
    const Result<std::string> chosen =
        m_screen.ChooseSnapshotFile(m_folders.DataRoot + "frames", "Save Snap Shot Video Frame");
    // An error status reports failure. An ok status with an empty name, such as a cancelled
    // dialog, saves nothing and shows nothing.
    if (!chosen.status.ok) {
        m_messages.ShowMessage(kUnableToSave, MessageIcon::Information);
    } else if (!chosen.value.empty()) {
        // The saved file always gets the .bmp extension.
        const std::string file = WithExtension(chosen.value, ".bmp");
        m_screen.ShowStatus(1, " Saving Snap Shot: " + file);
        // An empty picture counts as a failed save and gets the same message as a write that
        // failed.
        if (!snapshot.Empty() && SaveBmpFile(FrameFromPicture(snapshot), file).ok)
            m_screen.ShowStatus(1, " Snap Shot Saved to: " + file);
        else
            m_messages.ShowMessage(kUnableToSave, MessageIcon::Information);
    }
    // Whatever the user did, the frames flow again.
    m_camera1.SetFrameDelivery(true);
    if (m_video.SecondCameraOn)
        m_camera2.SetFrameDelivery(true);
}

} // namespace scanner
