#pragma once

#include <cstdint>
#include <string>

#include "common/MessageSink.h"
#include "scanner/acquisition/msrScannerState.h"
#include "scanner/acquisition/video/msrVideoComponent.h"
#include "scanner/acquisition/video/msrVideoPlayback.h"

namespace scanner {

// What re-encoding shows and asks on the screen: the main window's status panels, the player
// panel's slider and the Video Transcoding window. The main window's video implements it
// (VideoScreen). Every member has a default that shows nothing and answers as a slider at 0 and
// an unticked box.
class TranscodingScreen {
public:
    virtual ~TranscodingScreen() = default;
    virtual void ShowStatus(int /*panel*/, const std::string& /*text*/) {}
    // The player panel's slider position.
    virtual int64_t PlayerSliderPosition() { return 0; }
    // The "Set at" labels under "Start Frame" and "Stop Frame"; an empty text hides one.
    virtual void SetStartLabel(const std::string& /*text*/) {}
    virtual void SetStopLabel(const std::string& /*text*/) {}
    // The "Transcode" button reads "Stop" while a re-encoding runs.
    virtual void SetTranscodeCaption(const std::string& /*text*/) {}
    virtual void SetProgressBar(int /*percent*/) {}
    virtual bool UseCodecChecked() { return false; }
    // Waits `milliseconds` (the user sees the last state), then closes the window.
    virtual void PauseThenClose(int /*milliseconds*/) {}
};

// Re-encoding the open video, or a stretch of it, into a WMV file beside it.
class VideoTranscoding {
public:
    VideoTranscoding(const VideoState& video, VideoComponent& camera1, VideoPlayback& player,
                     TranscodingScreen& screen, common::MessageSink& messages);

    // The window's buttons.
    void StartFrameClick();
    void StopFrameClick();
    void ResetClick();
    void TranscodeClick();

    void StartTranscoding();
    void StopTranscoding();

    // The component's re-encoding events.
    void ReencodingStarted();
    void ReencodingProgress(int percent);
    void ReencodingCompleted(bool success);

    bool Transcoding() const { return m_transcoding; }
    int64_t TranscodeStartFrame() const { return m_startFrame; }
    int64_t TranscodeStopFrame() const { return m_stopFrame; }

    // The file a re-encoding of `source` writes: its folder and name, extension ".wmv".
    static std::string TranscodedFileName(const std::string& source);

private:
    void Finish();

    const VideoState& m_video;
    VideoComponent& m_camera1;
    VideoPlayback& m_player;
    TranscodingScreen& m_screen;
    common::MessageSink& m_messages;
    bool m_transcoding = false;
    int64_t m_startFrame = 0;
    int64_t m_stopFrame = -1; // to the end
    bool m_startSet = false;
    bool m_stopSet = false;
};

} // namespace scanner
