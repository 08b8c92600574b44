#pragma once

#include <cstdint>
#include <string>

#include "scanner/acquisition/review/clsAreaOfInterest.h"
#include "scanner/acquisition/review/clsCompileSettings.h"
#include "scanner/acquisition/video/msrVideoRotation.h"

namespace scanner {

// The scanner's state that more than one part of the program reads, in one record for each part
// that works on it. The scanner's core owns them all (ScannerState); each unit gets by reference
// the records it works on and those it reads, and no more. Plain values only, so the rules that
// read them are tested without a window.

// Where the data lives; each folder with a trailing '/'. Set once at start-up.
struct ScannerFolders {
    std::string DataRoot;
    std::string ProgramFolder;
};

// The view panel: the OpenGL view (graphics mode) or the video image, and the 3D view's scene as
// the Graphics menu shows it. The main window and the preview work on it.
struct ViewModeState {
    bool GraphicsMode = false;
    bool AutoRotateOn = false; // the repaint timer turns the shown scene
    bool RenderWire = false;   // Graphics > Render > Wire (else Surface)
    double AutoRotateAngle = 0.0;
};

// The video: both cameras, the player, the recording's flags the others read, the picture's turn
// and the tool windows it shows. The video units work on it. All off from the main window's
// show handler on.
struct VideoState {
    bool LiveVideoOn = false;    // camera 1 runs
    bool SecondCameraOn = false; // camera 2 runs
    bool PlayerOpen = false;     // a video file plays
    bool PlayerPaused = false;
    bool Recording = false; // camera 1 records; most video commands are refused meanwhile
    bool FoldVideoOn = false;
    bool DualCameraMode = false;
    bool EnhancementsShown = false;
    // The running video's frame size; 640 x 480 before any video.
    int FrameWidth = 640;
    int FrameHeight = 480;
    // A compiled texture strip shown in the video image at its own size, which the frame size
    // above does not take (it stays the video's for the next session); 0: none. A video or
    // player start ends it.
    int ShownStripWidth = 0;
    int ShownStripHeight = 0;
    // Camera 2's frame size, read when it starts.
    int Camera2Width = 0;
    int Camera2Height = 0;
    std::string VideoSourceName = "Unknown Video Device";
    // A video message worse than information arrived since the last start attempt; the next
    // start stops short and clears it.
    bool VideoErrorLogged = false;
    bool SuppressVideoLog = false; // a deinterlaced recording runs: its messages are not shown
    // Tool windows shown (set when shown; the device windows' flags are never cleared).
    bool CapturePanelShown = false;
    bool PlayerPanelShown = false;
    bool SetDeviceFormShown = false;
    bool SetDevicesFormShown = false;
    // What the live picture is made with at each frame: the Video menu's turn and the capture
    // panel's "Hide Video 1" and "Hide Video 2" boxes (the main window keeps them as the boxes
    // are ticked).
    VideoRotation Rotation = VideoRotation::None;
    bool HideVideo1 = false;
    bool HideVideo2 = false;
};

// A recording's course, which only the recording works on: a file chosen, the pre-allocated
// capture file ready, the recording running, the user declined to start the prepared one.
struct RecordingState {
    bool RecordingFileRegistered = false;
    bool PreallocFileReady = false;
    bool RecordingRunning = false;
    bool RecordingAborted = false;
};

// The scan session's flags and counters. The session works on them; the video, the review and
// the main window read them.
struct SessionState {
    bool Capturing = false; // a session stores frames
    bool Starting = false;  // Start switches the outputs and waits for them before it captures
    bool Reviewing = false; // a stopped session's frames are stepped through
    bool SessionInitialized = false;
    bool SessionStarted = false;  // between Start and Stop
    bool SessionStopped = false;  // frames are in the frame store; Compile may run
    bool Compiling = false;       // the compile loop runs
    bool SessionCompiled = false; // a compile finished and wrote its result
    // Cancel was issued; polled by the compile loop, the buffer building and the player feed.
    bool CancelRequested = false;
    int32_t FrameCapacity = 0;     // frames the memory buffer holds (System Memory mode)
    int32_t FrameCounter = 0;      // frames stored in the running session
    int64_t PlayerStartFrame = 0;  // player position when a player session started
    int32_t CompileFrameIndex = 0; // grid frame of the frame being compiled
    int32_t StackCount = 1;        // frames in the stack filter's running average
};

// A session holds the camera and the rig from the moment Start switches the outputs until its
// capture ends (Stop, Cancel, the closing). A command that would stop its video, take its view
// panel or speak to its board meanwhile would leave it capturing nothing with the laser on, or mix
// its commands into the session's steps: it is refused (ScanRunningRefusal).
inline bool SessionHoldsRig(const SessionState& session)
{
    return session.Capturing || session.Starting;
}

// The status text (panel 2) of `command` refused while a session holds the rig: what was refused,
// why, and how the session ends.
inline std::string ScanRunningRefusal(const std::string& command)
{
    return " " + command + " Refused. Scan Session Running. Stop or Cancel the Scan First";
}

// Results of a compile, and whether a file holds them yet. The session sets them; the File menu,
// the preview and the close questions read and clear them.
struct ScanResults {
    bool ScanResultPresent = false;
    bool ScanResultSaved = false;
    bool TextureResultPresent = false;
    bool TextureResultSaved = false;
    bool ModelFromFile = false; // the preview came from a raw scan file the user opened
};

// Whether a result waits to be saved: a scan or a texture present and not saved.
inline bool UnsavedScanResult(const ScanResults& results)
{
    return results.ScanResultPresent && !results.ScanResultSaved;
}
inline bool UnsavedTextureResult(const ScanResults& results)
{
    return results.TextureResultPresent && !results.TextureResultSaved;
}

// All of the records, as the scanner's core holds them.
struct ScannerState {
    ScannerFolders folders;
    ViewModeState view;
    VideoState video;
    RecordingState recording;
    SessionState session;
    ScanResults results;
    // The Scan Compile Settings window's values and controls, which the session reads and sets.
    CompileSettingsState CompileWindow;
    // The Set Area Of Interest window's rectangle and sliders, which the live picture, the review
    // and the compile read.
    AoiWindowState AoiWindow;
};

} // namespace scanner
