/*
 * Re-encodes the open player's file, whole or cut, into a .wmv beside it through camera 1's
 * component. The panel buttons take start and stop frames from the player slider. TranscodeClick
 * checks those frames, or asks to take the whole file, before StartTranscoding closes the player
 * and hands a ReencodingRequest to the component. m_transcoding marks a run: a second click stops
 * it, and ReencodingCompleted does nothing when no run is marked. Both endings go through Finish,
 * which restores the button and closes the window after a pause.
 */
#include "scanner/acquisition/video/msrVideoTranscoding.h"

#include <filesystem>
#include <system_error>

using namespace common;

namespace scanner {

namespace {

constexpr const char* kNeedsPlayer =
    "Transcoding Video Requires Video Player. Open Video File First";
constexpr const char* kFailed = "Video Transcoding Failed";
// Milliseconds the window stays up after a run ends, before it closes.
constexpr int kClosingPauseMs = 1500;

// Whether two paths name one file: the same path after normalising, or the same file on disc.
bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    // equivalent reports false with an error when the target does not exist yet, so normalised
    // paths are compared next.
    if (std::filesystem::equivalent(a, b, ec))
        return true;
    return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

} // namespace

VideoTranscoding::VideoTranscoding(const VideoState& video, VideoComponent& camera1,
                                   VideoPlayback& player, TranscodingScreen& screen,
                                   MessageSink& messages)
    : m_video(video), m_camera1(camera1), m_player(player), m_screen(screen), m_messages(messages)
{
}

std::string VideoTranscoding::TranscodedFileName(const std::string& source)
{
    // "/data/video/run1.avi" gives "/data/video/run1.wmv", in the source's own folder.
    const std::filesystem::path folder = std::filesystem::path(source).parent_path();
    return (folder / (FileNameWithoutExt(source) + ".wmv")).string();
}

// ---------------------------------------------------------------------------------------------
// Buttons

void VideoTranscoding::StartFrameClick()
{
    // Without an open player the slider names no frame, so the click is ignored.
    if (!m_video.PlayerOpen)
        return;
    m_startFrame = m_screen.PlayerSliderPosition();
    m_startSet = true;
    m_screen.SetStartLabel("Start Frame Set at " + std::to_string(m_startFrame));
}

void VideoTranscoding::StopFrameClick()
{
    if (!m_video.PlayerOpen)
        return;
    m_stopFrame = m_screen.PlayerSliderPosition();
    m_stopSet = true;
    m_screen.SetStopLabel("Stop Frame Set at " + std::to_string(m_stopFrame));
}

void VideoTranscoding::ResetClick()
{
    m_startFrame = 0;
    m_startSet = false;
    // These defaults, start 0 and stop -1, are what the request carries when no frame is set.
    m_stopFrame = -1;
    m_stopSet = false;
    m_screen.SetStartLabel("");
    m_screen.SetStopLabel("");
}

void VideoTranscoding::TranscodeClick()
{
    // While a run is under way, the button is its Stop.
    if (m_transcoding) {
        StopTranscoding();
        return;
    }
    if (!m_video.PlayerOpen) {
        m_messages.ShowMessage(kNeedsPlayer, MessageIcon::Information);
        return;
    }
    if (m_startSet && m_stopSet) {
        // Start 200 and stop 150 are refused, and so are equal frames.
        if (m_startFrame >= m_stopFrame) {
            m_messages.ShowMessage("Start Frame Or Stop Frame Not Set Correctly",
                                   MessageIcon::Warning);
            return;
        }
        m_messages.ShowMessage("Video Preview will Not be Available During Transcode Process",
                               MessageIcon::Information);
        StartTranscoding();
        return;
    }
    // Taking the entire video sends the frames as they stand, so a lone start frame still goes
    // with stop -1.
    if (m_messages.AskYesNo("Start/Stop Frames Not Set. Transcode Entire Video?") !=
        MessageAnswer::Yes)
        return;
    m_messages.ShowMessage("Video Preview wiil Not be Availble During Transcode Process",
                           MessageIcon::Information);
    StartTranscoding();
}

// ---------------------------------------------------------------------------------------------
// Running

void VideoTranscoding::StartTranscoding()
{
    // The source is read while the player is still open, just before ClosePlayerAndPanel.
    const std::string source = m_player.PlayerFileName();
    const std::string target = TranscodedFileName(source);
    // A WMV source would be written over while it is read.
    if (SameFile(source, target)) {
        m_screen.ShowStatus(2, " Transcoded File Would Replace Its Source");
        m_messages.ShowMessage(kFailed, MessageIcon::Warning);
        return;
    }
    std::error_code ec;
    // An existence check that fails is treated as no file.
    if (std::filesystem::exists(target, ec) &&
        m_messages.AskYesNo(std::filesystem::path(target).filename().string() +
                            " Exists. Replace It?") != MessageAnswer::Yes)
        return;
    // The component cannot re-encode while it plays, and a session holding the player refuses the
    // close and stops the run here.
    if (!m_player.ClosePlayerAndPanel())
        return;
    ReencodingRequest request;
    request.sourceClip = source;
    request.newClip = target;
    request.startFrame = m_startFrame;
    request.stopFrame = m_stopFrame;
    request.useVideoCompressor = m_screen.UseCodecChecked();
    m_camera1.StartReencoding(request);
    m_transcoding = true;
    m_screen.SetTranscodeCaption("Stop");
}

void VideoTranscoding::StopTranscoding()
{
    // No completion follows a stop: the run is over when EndReencoding returns.
    m_camera1.EndReencoding();
    // The grabber is set back to the capture stream, as it is after a completion.
    m_camera1.SetFrameGrabber(FrameGrabberMode::CaptureStream);
    Finish();
}

void VideoTranscoding::ReencodingStarted()
{
    m_screen.ShowStatus(1, " Video Transcoding Started");
}

void VideoTranscoding::ReencodingProgress(int percent)
{
    m_screen.ShowStatus(1, " Video Transcoding in Progress " + std::to_string(percent) +
                               "% Completed");
    m_screen.SetProgressBar(percent);
}

void VideoTranscoding::ReencodingCompleted(bool success)
{
    // A completion that arrives after a stop has no run to finish.
    if (!m_transcoding)
        return;
    m_camera1.SetFrameGrabber(FrameGrabberMode::CaptureStream);
    if (success) {
        m_screen.ShowStatus(1, " Video Transcoding Completed");
        m_screen.SetProgressBar(100);
    } else {
        m_screen.ShowStatus(1, std::string(" ") + kFailed);
        m_messages.ShowMessage(kFailed, MessageIcon::Warning);
    }
    Finish();
}

void VideoTranscoding::Finish()
{
    m_screen.SetTranscodeCaption("Transcode");
    m_transcoding = false;
    m_screen.PauseThenClose(kClosingPauseMs);
}

} // namespace scanner
