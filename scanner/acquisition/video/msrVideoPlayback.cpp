/*
 * Runs camera 1's component as a file player. OpenVideoFile takes a path from the dialog.
 * StartPlayer then stops live video, opens the file through the component and sets up frames,
 * captions and panels, and ClosePlayer undoes that work. The shared VideoState flags (Recording,
 * PlayerOpen, PlayerPaused, VideoErrorLogged) gate most commands: nothing runs while a recording
 * does, and pause and grab calls act only on an open player. Scan sessions are kept out through
 * LiveVideo::RefuseWhileScanning and SessionHoldsRig. The component's player events update the
 * status panels and the slider.
 */
#include "scanner/acquisition/video/msrVideoPlayback.h"

#include <charconv>
#include <cmath>
#include <filesystem>

using namespace common;

namespace scanner {

namespace {

// The bare caption is restored whenever no file is open; an opened file appends its name after two
// spaces.
constexpr const char* kCaption = "Harbelt Pelmora 3D Scanner";
constexpr const char* kOpeningFailed = "Opening Video File Failed";

std::string FileNameOf(const std::string& path)
{
    // Only the last path component, e.g. "data/video/run1.avi" gives "run1.avi".
    return std::filesystem::path(path).filename().string();
}

// A rate with two decimals, the same in every locale.
std::string TwoDecimals(double value)
{
    char text[32] = {};
    // std::to_chars ignores the locale, so 29.97003 always gives "29.97"; a NaN or infinite rate
    // is printed as "0.00".
    const auto result = std::to_chars(text, text + sizeof text, std::isfinite(value) ? value : 0.0,
                                      std::chars_format::fixed, 2);
    // to_chars writes no terminator, so the text ends at result.ptr.
    return std::string(text, result.ptr);
}

} // namespace

std::string FileNameWithoutExt(const std::string& path)
{
    const std::string name = FileNameOf(path);
    // The last dot decides: "clip.v2.avi" gives "clip.v2", and a name that starts with its only
    // dot, such as ".cfg", gives an empty string.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

VideoPlayback::VideoPlayback(VideoState& video, const SessionState& session,
                             const ViewModeState& view, const ScannerFolders& folders,
                             VideoComponent& camera1, LiveVideo& live, PlayerScreen& screen,
                             PlayerPeers& peers, MessageSink& messages)
    : m_video(video), m_session(session), m_view(view), m_folders(folders), m_camera1(camera1),
      m_live(live), m_screen(screen), m_peers(peers), m_messages(messages)
{
}

// ---------------------------------------------------------------------------------------------
// Opening

void VideoPlayback::OpenVideoFile()
{
    // A running recording owns camera 1, so the player cannot take it.
    if (m_video.Recording)
        return;
    // The player would take camera 1's component, or its file, from a scan session.
    if (m_live.RefuseWhileScanning("Open Video File"))
        return;
    // If the open player cannot be closed because a session holds it, the current file stays and
    // nothing is opened.
    if (m_video.PlayerOpen && !ClosePlayer())
        return;
    if (OpenVideoDialog())
        StartPlayer();
}

bool VideoPlayback::OpenVideoDialog()
{
    // DataRoot is joined by plain concatenation, so it must end with a separator to name its
    // "video" folder.
    const Result<std::string> chosen = m_screen.ChooseVideoFile(m_folders.DataRoot + "video");
    if (!chosen.status.ok) {
        m_messages.ShowMessage(kOpeningFailed, MessageIcon::Warning);
        return false;
    }
    // An empty path is a cancelled dialog: no message, nothing changes.
    if (chosen.value.empty())
        return false;
    m_screen.SetWindowCaption(std::string(kCaption) + "  " + FileNameOf(chosen.value));
    // m_file is kept for the PlayerOpened status and as the transcoding source.
    m_file = chosen.value;
    m_camera1.SetPlayerFileName(m_file);
    return true;
}

void VideoPlayback::StartPlayer()
{
    if (m_view.GraphicsMode)
        m_screen.ToggleGraphicsMode();
    // Camera 1's component becomes the player, so live video (second camera first) stops and its
    // capture panel is hidden.
    if (m_video.LiveVideoOn) {
        if (m_video.SecondCameraOn)
            m_live.StopSecondCamera();
        m_live.StopLiveVideo();
        if (m_video.CapturePanelShown)
            m_peers.ToggleCapturePanel();
    }
    // Only what this opening raises may stop it.
    m_video.VideoErrorLogged = false;
    // Errors the component raises while opening set VideoErrorLogged, which OpenedFileUsable reads
    // right after.
    m_camera1.OpenPlayer();
    if (!OpenedFileUsable()) {
        // The failure's flag is cleared so it cannot refuse the next opening.
        m_video.VideoErrorLogged = false;
        return;
    }
    m_video.VideoSourceName = "Video Scan Recording";
    m_video.FrameHeight = m_camera1.CurrentVideoHeight();
    m_video.FrameWidth = m_camera1.CurrentVideoWidth();
    m_screen.ShowStatus(0, " Video Size " + std::to_string(m_video.FrameWidth) + "x" +
                               std::to_string(m_video.FrameHeight));
    // A new video starts unturned; the area's ranges are those of the unturned frame.
    m_live.SetRotation(VideoRotation::None);
    // Frame buffers are made for this size; ClosePlayer frees them through FreeVideoFrames.
    m_live.SetUpVideoFrames(m_video.FrameWidth, m_video.FrameHeight);
    m_camera1.SetFrameDelivery(true);
    m_video.PlayerOpen = true;
    m_video.PlayerPaused = false;
    m_screen.SetPlayCaptions(true);
    // A 25 fps file reads "Frame Rate: 25.00  Video Codec: " followed by the component's codec
    // name.
    m_screen.SetPlayerInfo("Frame Rate: " + TwoDecimals(m_camera1.CurrentFrameRate()) +
                           "  Video Codec: " + m_camera1.VideoCodecName());
    m_live.LayoutVideoPanel();
    m_screen.SetCodecList(m_camera1.VideoCompressorList());
    // The panel is toggled only when hidden, since toggling a shown panel would hide it.
    if (!m_video.PlayerPanelShown)
        m_peers.TogglePlayerPanel();
    m_video.VideoErrorLogged = false;
}

// A file the component could not open, or one without a picture, leaves the player closed: no
// grid and no bitmaps are made for a zero size.
bool VideoPlayback::OpenedFileUsable()
{
    // An error logged during the open, or a zero width or height, makes the file unusable.
    if (!m_video.VideoErrorLogged && m_camera1.CurrentVideoWidth() > 0 &&
        m_camera1.CurrentVideoHeight() > 0)
        return true;
    m_camera1.StopAll();
    m_screen.SetWindowCaption(kCaption);
    m_messages.ShowMessage(kOpeningFailed, MessageIcon::Warning);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Playing

void VideoPlayback::TogglePlayerPause()
{
    if (m_video.Recording || !m_video.PlayerOpen)
        return;
    if (m_video.PlayerPaused) {
        // Delivery is switched on only after resuming and off before pausing, so frames flow only
        // while the player runs.
        m_video.PlayerPaused = false;
        m_camera1.ResumePlayback();
        m_camera1.SetFrameDelivery(true);
        m_screen.SetPlayCaptions(true);
        m_screen.ShowStatus(1, " Player Running");
    } else {
        m_video.PlayerPaused = true;
        m_camera1.SetFrameDelivery(false);
        m_camera1.PausePlayback();
        m_screen.SetPlayCaptions(false);
        m_screen.ShowStatus(1, " Player Paused");
    }
}

void VideoPlayback::PlayCommand()
{
    if (m_video.Recording || !m_video.PlayerOpen)
        return;
    // A player session walks the paused file frame by frame: playing it would feed the session
    // other frames, pausing it again none.
    if (m_live.RefuseWhileScanning(m_video.PlayerPaused ? "Play" : "Pause"))
        return;
    TogglePlayerPause();
}

void VideoPlayback::SliderEntered()
{
    // Grabbing the slider pauses a running player, so dragging shows single frames through
    // SliderMoved.
    if (m_video.PlayerOpen && !m_video.PlayerPaused && !m_video.Recording)
        TogglePlayerPause();
}

void VideoPlayback::SliderMoved(int64_t position)
{
    if (m_video.PlayerOpen && m_video.PlayerPaused)
        GrabPlayerFrame(position, true);
}

void VideoPlayback::GrabPlayerFrame(int64_t frame, bool showStatus)
{
    // A closed player has no frame to give (a session's timer may still tick).
    if (!m_video.PlayerOpen)
        return;
    if (showStatus)
        m_screen.ShowStatus(1, " Grabbing Frame: " + std::to_string(frame));
    // Seeking then capturing sends that one frame through camera 1's frame event, as a session
    // needs while walking the file.
    m_camera1.SeekToFrame(frame);
    m_camera1.CaptureCurrentFrame();
    // The player now stands at the grabbed frame; the panel's label says which.
    m_screen.SetPlayerFrameLabel("Frame " + std::to_string(frame));
    if (showStatus)
        m_screen.ShowStatus(1, " Frame: " + std::to_string(frame) + " Grabbed");
}

int64_t VideoPlayback::SliderPosition()
{
    return m_screen.PlayerSliderPosition();
}

bool VideoPlayback::ClosePlayerAndPanel()
{
    // When the close is refused, the panel stays shown with the player.
    if (!ClosePlayer())
        return false;
    if (m_video.PlayerPanelShown)
        m_peers.TogglePlayerPanel();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Closing

void VideoPlayback::CloseCommand()
{
    if (!m_video.Recording)
        ClosePlayer();
}

bool VideoPlayback::ClosePlayer()
{
    // An already closed player counts as closed, so OpenVideoFile and ClosePlayerAndPanel go on.
    if (!m_video.PlayerOpen)
        return true;
    // Also while Start waits for the outputs: the session it starts would read a closed player.
    if (SessionHoldsRig(m_session)) {
        m_messages.ShowMessage("Video Player in Use by Scan Session", MessageIcon::Information);
        return false;
    }
    if (m_video.FoldVideoOn)
        m_peers.ToggleFoldVideo();
    // PlayerOpen is cleared first so that GrabPlayerFrame and FrameProgress ignore calls that
    // arrive during the teardown.
    m_video.PlayerOpen = false;
    m_camera1.SetFrameDelivery(false);
    m_camera1.StopPlayback();
    m_camera1.StopAll();
    // Buffers are freed only after the component has stopped delivering frames.
    m_live.FreeVideoFrames();
    m_screen.SetWindowCaption(kCaption);
    m_screen.ShowStatus(0, " No Video");
    m_screen.ShowStatus(1, " Video Closed");
    return true;
}

// ---------------------------------------------------------------------------------------------
// Events

void VideoPlayback::FrameProgress(int64_t frameNumber)
{
    // While paused, the user drives the slider, so progress events must not move it.
    if (m_video.PlayerOpen && !m_video.PlayerPaused)
        m_screen.SetPlayerSliderPosition(frameNumber);
}

void VideoPlayback::PlayerOpened()
{
    m_screen.ShowStatus(1, " Playing Video: " + FileNameOf(m_file));
    // The slider's range is set once the component reports the file open and knows its frame
    // count.
    m_screen.SetPlayerFrameRange(m_camera1.PlayerFrameCount());
}

void VideoPlayback::PlayerEndOfStream()
{
    m_screen.ShowStatus(1, " Replaying Video from Start");
    // Opening the same file again plays it from its first frame.
    m_camera1.OpenPlayer();
    m_screen.ShowStatus(1, " Player Running");
}

void VideoPlayback::PlayerBufferingData(bool started)
{
    // Buffering news goes to status panel 2, apart from the player's panel 1 messages.
    m_screen.ShowStatus(2, started ? " Buffering Data..." : " Buffering Data Completed.");
}

} // namespace scanner
