/*
 * Drives the two cameras and the player into the video image. The start methods open the devices
 * and allocate the frame bitmaps. The frame callbacks store each delivered frame and, outside a
 * capturing session, compose it into DisplayFrame. The stop methods switch delivery off before
 * releasing the bitmaps. Log sets VideoErrorLogged, and the start methods read that flag to decide
 * whether to keep a stream.
 */
#include "scanner/acquisition/video/msrLiveVideo.h"

#include <algorithm>
#include <utility>

#include "common/NumberFormat.h"

using namespace common;

namespace scanner {

namespace {

constexpr const char* kResolutionDiffers = "Video Resolution 2 Differs from Video Resolution 1";

std::string SizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

} // namespace

VideoImageLayout LayoutVideoImage(int scrollWidth, int scrollHeight, int frameWidth,
                                  int frameHeight)
{
    VideoImageLayout layout;
    // A frame without a size keeps the 4:3 of the view.
    const double aspect = frameWidth > 0 && frameHeight > 0
                              ? static_cast<double>(frameWidth) / frameHeight
                              : 4.0 / 3.0;
    layout.panelHeight = std::max(1, scrollHeight - 24);
    // The panel width follows the full scroll height times the aspect, while the panel height is
    // 24 less. For example, a scroll height of 500 at 4:3 gives a 667 x 476 panel with left
    // (scrollWidth - 667) / 2, never below 0.
    layout.panelWidth = std::max(1, RoundHalfUp(scrollHeight * aspect));
    layout.panelTop = 12;
    layout.panelLeft =
        std::max(0, RoundHalfUp((scrollWidth - RoundHalfUp(aspect * scrollHeight)) / 2.0));
    layout.imageWidth = std::max(1, layout.panelWidth - 2);
    layout.imageHeight = std::max(1, layout.panelHeight - 2);
    return layout;
}

LiveVideo::LiveVideo(VideoState& video, const SessionState& session, const ViewModeState& view,
                     const AoiWindowState& aoiWindow, LiveVideoFrames& frames,
                     CapturedFrameSink& frameSink, VideoComponent& camera1, VideoComponent& camera2,
                     LiveVideoScreen& screen, LiveVideoPeers& peers, MessageSink& messages)
    : m_video(video), m_session(session), m_view(view), m_aoiWindow(aoiWindow), m_frames(frames),
      m_frameSink(frameSink), m_camera1(camera1), m_camera2(camera2), m_screen(screen),
      m_peers(peers), m_messages(messages)
{
}

// ---------------------------------------------------------------------------------------------
// Camera 1

void LiveVideo::StartLiveVideo()
{
    if (m_view.GraphicsMode)
        m_screen.ToggleGraphicsMode();
    if (m_video.PlayerOpen) {
        m_peers.ClosePlayer();
        // A scan session that reads the player keeps it: the camera stays off.
        if (m_video.PlayerOpen)
            return;
    }
    if (!m_video.LiveVideoOn) {
        // Only what this start raises may stop it short.
        m_video.VideoErrorLogged = false;
        // An error logged while the preview starts sets VideoErrorLogged. The check below treats
        // that the same as a missing width or height.
        m_camera1.StartPreview();
        m_video.VideoSourceName = m_camera1.VideoDeviceName();
        const int width = m_camera1.CurrentVideoWidth();
        const int height = m_camera1.CurrentVideoHeight();
        if (m_video.VideoErrorLogged || width <= 0 || height <= 0) {
            // A stream left running would keep the device busy for the next attempt.
            m_camera1.EndPreview();
        } else {
            m_video.FrameWidth = width;
            m_video.FrameHeight = height;
            SetUpCamera1Frames();
        }
    }
    // Cleared again so the flag only ever covers the span of one start.
    m_video.VideoErrorLogged = false;
}

void LiveVideo::SetUpCamera1Frames()
{
    const int width = m_video.FrameWidth, height = m_video.FrameHeight;
    m_screen.ShowStatus(0, " Video Size " + SizeText(width, height));
    // Sizes under 640 x 480 get the resolution hint. Interlacing is reported only when the size is
    // large enough, and panel 2 is blanked otherwise.
    if (height < 480 || width < 640)
        m_screen.ShowStatus(2, " Higher Video Resolution Recommended");
    else if (m_camera1.VideoIsInterlaced())
        m_screen.ShowStatus(2, " Video is Interlaced");
    else
        m_screen.ShowStatus(2, " ");
    // A new video starts unturned; the area's ranges below are those of the unturned frame.
    SetRotation(VideoRotation::None);
    SetUpVideoFrames(width, height);
    // Delivery is switched on only after the bitmaps exist, so the first frame has somewhere to
    // land.
    m_camera1.SetFrameDelivery(true);
    m_video.LiveVideoOn = true;
    m_screen.ShowStatus(1, " Video Capture Streaming");
    m_screen.SetCamera1Caption("Video Off");
    LayoutVideoPanel();
    m_screen.ResetCompileSettingsSliders(width);
    // The capture panel is toggled only when it is hidden, so an already shown panel is not
    // closed.
    if (!m_video.CapturePanelShown)
        m_peers.ToggleCapturePanel();
}

void LiveVideo::SetUpVideoFrames(int width, int height)
{
    m_video.ShownStripWidth = 0;
    m_video.ShownStripHeight = 0;
    m_screen.ApplyVideoImageLayout(width, height);
    // Any preview model is freed whenever the frame bitmaps are remade.
    m_peers.FreePreviewModel();
    m_frames.GrabbedFrame = MakeFrame(width, height);
    m_frames.EnhancedFrame1 = MakeFrame(width, height);
    // The display picture is emptied rather than sized; the first Compose call shapes it to the
    // frame.
    m_frames.DisplayFrame = DisplayPicture{};
    SetAoiRanges();
}

void LiveVideo::FreeVideoFrames()
{
    m_frames.GrabbedFrame = FrameBitmap{};
    m_frames.EnhancedFrame1 = FrameBitmap{};
    m_frames.DisplayFrame = DisplayPicture{};
}

void LiveVideo::StopLiveVideo()
{
    if (!m_video.LiveVideoOn)
        return;
    // The fold and camera 2 need camera 1, so they are turned off before its flag drops.
    if (m_video.FoldVideoOn)
        m_peers.ToggleFoldVideo();
    if (m_video.SecondCameraOn)
        StopSecondCamera();
    // LiveVideoOn drops before delivery stops. A frame delivered in between is still stored, but
    // the camera branch of ShowCamera1Frame no longer draws it.
    m_video.LiveVideoOn = false;
    // Delivery off first: no frame may arrive into the bitmaps freed below.
    m_camera1.SetFrameDelivery(false);
    m_camera1.EndPreview();
    FreeVideoFrames();
    m_screen.ShowStatus(0, " No Video");
    m_screen.ShowStatus(1, "");
    m_screen.SetCamera1Caption("Video On");
}

bool LiveVideo::RefuseWhileScanning(const std::string& command)
{
    // Only a session that holds the rig refuses; the refusal names the command in status panel 2.
    if (!SessionHoldsRig(m_session))
        return false;
    m_screen.ShowStatus(2, ScanRunningRefusal(command));
    return true;
}

bool LiveVideo::RefuseVideoOff()
{
    // Video Off is refused only while video is on; with video already off the command goes
    // through.
    return m_video.LiveVideoOn && RefuseWhileScanning("Video Off");
}

// ---------------------------------------------------------------------------------------------
// Camera 2

void LiveVideo::StartSecondCamera()
{
    if (m_video.PlayerOpen) {
        m_peers.ClosePlayer();
        if (m_video.PlayerOpen)
            return;
    }
    // Camera 2 starts only beside a running camera 1, and only when it is not already on.
    if (!m_video.SecondCameraOn && m_video.LiveVideoOn) {
        // The fold is never combined with two cameras.
        if (m_video.FoldVideoOn)
            m_peers.ToggleFoldVideo();
        m_video.VideoErrorLogged = false;
        m_camera2.StartPreview();
        // A failed start leaves the button reading Video On, so camera 2 can be tried again.
        if (m_video.VideoErrorLogged) {
            m_camera2.EndPreview();
            m_screen.SetCamera2Caption("Video On");
        } else {
            m_video.Camera2Height = m_camera2.CurrentVideoHeight();
            m_video.Camera2Width = m_camera2.CurrentVideoWidth();
            // Camera 2 is kept only at exactly camera 1's width and height. For example, 1280 x
            // 720 beside 640 x 480 ends its stream and warns in panel 2 and in a message box.
            if (m_video.Camera2Height == m_video.FrameHeight &&
                m_video.Camera2Width == m_video.FrameWidth) {
                m_frames.Camera2Frame = MakeFrame(m_video.Camera2Width, m_video.Camera2Height);
                m_frames.EnhancedFrame2 = MakeFrame(m_video.Camera2Width, m_video.Camera2Height);
                m_camera2.SetFrameDelivery(true);
                m_video.SecondCameraOn = true;
                m_screen.ShowStatus(1, " Video Streams Combined");
                m_screen.SetCamera2Caption("Video Off");
            } else {
                m_camera2.EndPreview();
                m_screen.SetCamera2Caption("Video On");
                m_screen.ShowStatus(2, std::string(" ") + kResolutionDiffers);
                m_messages.ShowMessage(kResolutionDiffers, MessageIcon::Warning);
            }
        }
    }
    m_video.VideoErrorLogged = false;
}

void LiveVideo::StopSecondCamera()
{
    if (!m_video.SecondCameraOn)
        return;
    m_screen.ShowStatus(1, " Video Capture Streaming");
    m_screen.SetCamera2Caption("Video On");
    m_video.SecondCameraOn = false;
    m_camera2.SetFrameDelivery(false);
    m_camera2.EndPreview();
    // Camera2Frame is emptied after delivery is off and the stream has ended.
    m_frames.Camera2Frame = FrameBitmap{};
}

// ---------------------------------------------------------------------------------------------
// Frames

void LiveVideo::Camera1Frame(FrameBitmap frame, bool success)
{
    // Failed or empty deliveries are dropped before any buffer is touched, so GrabbedFrame keeps
    // the last good frame.
    if (!success || frame.Empty())
        return;
    // The histogram counts the frame as delivered, before any turn.
    if (m_video.EnhancementsShown && !m_session.Capturing &&
        (m_video.LiveVideoOn || m_video.PlayerOpen))
        m_frames.EnhancedFrame1 = frame;
    // The frame is moved in, so GrabbedFrame holds the latest delivery before any turn.
    m_frames.GrabbedFrame = std::move(frame);
    if (m_session.Capturing) {
        // A session takes the frame as it is: nothing is turned, folded or shown here.
        m_frameSink.CaptureFrame(m_frames.GrabbedFrame);
    } else {
        ShowCamera1Frame();
    }
    m_screen.Repaint();
}

bool LiveVideo::CombinesStreams() const
{
    // Either hide box turns the combination off, which leaves each camera's handler to show its
    // own frame.
    return m_video.LiveVideoOn && m_video.SecondCameraOn && !m_video.HideVideo1 &&
           !m_video.HideVideo2;
}

void LiveVideo::ShowCamera1Frame()
{
    VideoRotation turn = m_video.Rotation;
    // A fold or a combination works on the turned frame (camera 2's is kept turned); a plain
    // picture is turned on its way into the picture.
    if (turn != VideoRotation::None && (m_video.FoldVideoOn || CombinesStreams())) {
        // Once GrabbedFrame has been turned here, turn becomes None so the compose step does not
        // turn it a second time.
        RotateLiveFrame(m_frames.GrabbedFrame, turn == VideoRotation::CW, m_frames.RotatedFrame);
        turn = VideoRotation::None;
    }
    if (m_video.LiveVideoOn) {
        if (m_video.EnhancementsShown)
            m_screen.DrawHistogram();
        // The combination reads Camera2Frame as last delivered, already turned by camera 2's
        // handler.
        if (CombinesStreams()) {
            ComposeCombinedPicture(m_frames.GrabbedFrame, m_frames.Camera2Frame, m_aoiWindow.area,
                                   m_frames.DisplayFrame);
            ShowPicture(m_frames.DisplayFrame);
        } else if (!m_video.HideVideo1) {
            // With "Hide Video 1" and camera 2 on, camera 2's own frames show it alone.
            if (m_video.SecondCameraOn)
                Show(m_frames.GrabbedFrame, turn);
            else
                ShowFoldedOrPlain(turn);
        }
    }
    // Player frames come through this same handler; this branch runs on PlayerOpen whatever the
    // camera flags are.
    if (m_video.PlayerOpen) {
        if (m_video.EnhancementsShown)
            m_screen.DrawHistogram();
        // The hide boxes are the cameras'; the player always shows.
        ShowFoldedOrPlain(turn);
    }
}

void LiveVideo::ShowFoldedOrPlain(VideoRotation turn)
{
    if (!m_video.FoldVideoOn) {
        Show(m_frames.GrabbedFrame, turn);
        return;
    }
    ComposeFoldedPicture(m_frames.GrabbedFrame, m_aoiWindow.area, m_frames.DisplayFrame);
    ShowPicture(m_frames.DisplayFrame);
}

void LiveVideo::Camera2Frame(FrameBitmap frame, bool success)
{
    // Frames are ignored unless both cameras are marked on, so a frame arriving after
    // StopSecondCamera is dropped.
    if (!success || frame.Empty() || !m_video.LiveVideoOn || !m_video.SecondCameraOn)
        return;
    if (m_video.EnhancementsShown && !m_session.Capturing)
        m_frames.EnhancedFrame2 = frame;
    m_frames.Camera2Frame = std::move(frame);
    // A session's stepped handler combines the two frames itself.
    if (m_session.Capturing)
        return;
    // Camera 2's frame is stored turned, which ShowCamera1Frame relies on when it combines the two
    // frames.
    if (m_video.Rotation != VideoRotation::None)
        RotateLiveFrame(m_frames.Camera2Frame, m_video.Rotation == VideoRotation::CW,
                        m_frames.RotatedFrame);
    if (m_video.EnhancementsShown)
        m_screen.DrawHistogram();
    // Camera 2 shows alone only with Hide Video 1 checked and Hide Video 2 clear; otherwise camera
    // 1's handler draws.
    if (!m_video.HideVideo2 && m_video.HideVideo1)
        Show(m_frames.Camera2Frame, VideoRotation::None);
}

void LiveVideo::Show(const FrameBitmap& frame, VideoRotation turn)
{
    ComposeLivePicture(frame, turn, m_aoiWindow.area, m_frames.DisplayFrame);
    ShowPicture(m_frames.DisplayFrame);
}

void LiveVideo::ShowPicture(const DisplayPicture& picture)
{
    m_screen.ShowVideoImage(picture);
    m_markedColumn = -1; // a new picture comes without the centre marker
}

void LiveVideo::ShowSessionFrame(const FrameBitmap& frame)
{
    // Session and recording frames use their own pictures, so DisplayFrame, which DrawCenterMarker
    // marks, stays as the live path made it.
    PictureFromFrame(frame, m_sessionPicture);
    ShowPicture(m_sessionPicture);
    m_screen.Repaint();
}

void LiveVideo::ShowRecordingPreview(const FrameBitmap& frame)
{
    PictureFromFrame(frame, m_recordingPicture);
    ShowPicture(m_recordingPicture);
}

void LiveVideo::DrawCenterMarker(int32_t column)
{
    // A picture already marked there (a paused player's) is not converted again every tick.
    if (m_frames.DisplayFrame.Empty() || column == m_markedColumn)
        return;
    // ShowPicture resets m_markedColumn to -1, so the column is recorded after that call rather
    // than before it.
    DrawPictureColumnMarker(m_frames.DisplayFrame, column);
    ShowPicture(m_frames.DisplayFrame);
    m_markedColumn = column;
}

// ---------------------------------------------------------------------------------------------
// The picture's turn

void LiveVideo::SetRotation(VideoRotation rotation)
{
    // Only the flag and its marks change here; the layout and the area ranges are redone by their
    // own calls.
    m_video.Rotation = rotation;
    m_screen.SetRotationMarks(rotation);
}

void LiveVideo::LayoutVideoPanel()
{
    m_screen.LayoutVideoPanel(m_video.Rotation);
}

void LiveVideo::SetAoiRanges()
{
    m_screen.SetAoiRanges(m_video.Rotation);
}

// ---------------------------------------------------------------------------------------------
// Messages and devices

void LiveVideo::Log(const std::string& severity, const std::string& message)
{
    // INFO messages, and every message while SuppressVideoLog is set, leave VideoErrorLogged
    // untouched, so they never cut a start short.
    if (severity == "INFO" || m_video.SuppressVideoLog)
        return;
    m_video.VideoErrorLogged = true;
    const std::string text = severity + " " + message;
    m_screen.ShowStatus(1, " ");
    m_screen.ShowStatus(2, text);
    m_messages.ShowMessage(text, MessageIcon::Information);
}

void LiveVideo::DeviceArrivalOrRemoval(bool arrival, bool videoDevice, const std::string& name)
{
    // Only video devices are reported; both arrival and loss refresh the device lists.
    if (!videoDevice)
        return;
    if (arrival)
        m_messages.ShowMessage(name + " Found", MessageIcon::Information);
    else
        m_messages.ShowMessage(name + " Lost", MessageIcon::Warning);
    m_peers.RefreshDeviceLists();
}

void LiveVideo::DeviceLost(int camera)
{
    // Camera 1's flag is checked for camera == 1 and camera 2's for any other number; a loss while
    // that camera is not running is ignored.
    const bool running = camera == 1 ? m_video.LiveVideoOn : m_video.SecondCameraOn;
    if (!running)
        return;
    m_messages.ShowMessage("Video Device Lost", MessageIcon::Warning);
    m_peers.RefreshDeviceLists();
}

void LiveVideo::NoVideoDevices(int camera)
{
    m_messages.ShowMessage("No Video Devices Found",
                           camera == 1 ? MessageIcon::Warning : MessageIcon::Information);
}

} // namespace scanner
