#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/MessageSink.h"
#include "common/Status.h"
#include "scanner/acquisition/msrScannerState.h"
#include "scanner/acquisition/video/msrLiveVideo.h"
#include "scanner/acquisition/video/msrVideoComponent.h"

namespace scanner {

// What the player shows and asks on the screen: the main window's status panels, caption and
// view panel, the open dialog, the Player menu's and the player panel's captions, labels and
// slider, and the Video Transcoding window's codec list. The main window's video implements it
// (VideoScreen). Every member has a default that shows nothing and answers as a cancelled
// dialog and a slider at 0.
class PlayerScreen {
public:
    virtual ~PlayerScreen() = default;
    virtual void ShowStatus(int /*panel*/, const std::string& /*text*/) {}
    // The open dialog for a video, opened in `folder`: the chosen path, an empty string when the
    // user cancelled, or a failure.
    virtual common::Result<std::string> ChooseVideoFile(const std::string& /*folder*/)
    {
        return {};
    }
    virtual void SetWindowCaption(const std::string& /*caption*/) {}
    // Back from the 3D view to the video image.
    virtual void ToggleGraphicsMode() {}
    // The Player menu item and the panel's button read "Pause" while the player runs, else
    // "Play".
    virtual void SetPlayCaptions(bool /*running*/) {}
    // The player panel's "Video Info" and "Frame" labels.
    virtual void SetPlayerInfo(const std::string& /*text*/) {}
    virtual void SetPlayerFrameLabel(const std::string& /*text*/) {}
    // The player panel's slider: its position, and its range of a file of `frames` frames.
    virtual int64_t PlayerSliderPosition() { return 0; }
    virtual void SetPlayerSliderPosition(int64_t /*frame*/) {}
    virtual void SetPlayerFrameRange(int64_t /*frames*/) {}
    // The Video Transcoding window's codec list.
    virtual void SetCodecList(const std::vector<std::string>& /*codecs*/) {}
};

// What the player asks of the other video units (the panels and the fold of the Video menu's
// commands); the scanner's video wires them (ScannerVideo).
class PlayerPeers {
public:
    virtual ~PlayerPeers() = default;
    virtual void TogglePlayerPanel() = 0;
    virtual void ToggleCapturePanel() = 0;
    virtual void ToggleFoldVideo() = 0;
};

// The player: camera 1's component playing a video file. Its frames come through camera 1's
// frame event (LiveVideo); a scan session walks the file frame by frame (GrabPlayerFrame).
class VideoPlayback {
public:
    // Works on the video's state; reads whether a session captures, the view panel's mode and
    // the data root's "video" folder.
    VideoPlayback(VideoState& video, const SessionState& session, const ViewModeState& view,
                  const ScannerFolders& folders, VideoComponent& camera1, LiveVideo& live,
                  PlayerScreen& screen, PlayerPeers& peers, common::MessageSink& messages);

    // Player > "Open Video File" and the panel's "Open"; refused while a scan session holds
    // camera 1 or the player (LiveVideo::RefuseWhileScanning).
    void OpenVideoFile();
    // The open dialog; true when a file was chosen.
    bool OpenVideoDialog();
    void StartPlayer();
    void TogglePlayerPause();
    // Player > "Play" / "Pause" and the panel's button: TogglePlayerPause, refused while a scan
    // session reads the player.
    void PlayCommand();
    // Closes the player. Refused, with a box, while a scan session reads it (or Start waits to
    // read it): false then.
    bool ClosePlayer();
    // Closes the player and hides its panel, which has nothing left to show.
    bool ClosePlayerAndPanel();
    // The menu's and the panel's "Close" (refused while recording).
    void CloseCommand();
    void GrabPlayerFrame(int64_t frame, bool showStatus);
    // Where the player panel's slider stands.
    int64_t SliderPosition();

    // The player panel's slider: entering it pauses a running player, moving it while paused
    // shows that frame.
    void SliderEntered();
    void SliderMoved(int64_t position);

    // The component's player events; a frame under way moves the panel's slider while the player
    // runs.
    void FrameProgress(int64_t frameNumber);
    void PlayerOpened();
    void PlayerEndOfStream();
    void PlayerBufferingData(bool started);

    const std::string& PlayerFileName() const { return m_file; }

private:
    bool OpenedFileUsable();

    VideoState& m_video;
    const SessionState& m_session;
    const ViewModeState& m_view;
    const ScannerFolders& m_folders;
    VideoComponent& m_camera1;
    LiveVideo& m_live;
    PlayerScreen& m_screen;
    PlayerPeers& m_peers;
    common::MessageSink& m_messages;
    std::string m_file;
};

// The file name of `path` without its folder and without its extension (the characters from
// the name's last '.' on); a name without a dot stays whole.
std::string FileNameWithoutExt(const std::string& path);

} // namespace scanner
