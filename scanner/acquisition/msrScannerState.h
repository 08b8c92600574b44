#pragma once

#include <cstdint>
#include <string>

#include "scanner/acquisition/review/clsAreaOfInterest.h"
#include "scanner/acquisition/review/clsCompileSettings.h"

namespace scanner {

// The scanner's main-window state that more than one part of the program reads: where the data
// lives, which mode the view panel is in, the video and session flags and whether results wait to
// be saved. The main window owns the one instance; the units of the acquisition part and the
// preview get it by reference. Plain values only, so the rules that read it are tested without a
// window.
struct ScannerState {
    // Folders, each with a trailing '/'.
    std::string DataRoot;
    std::string ProgramFolder;

    // View panel: the OpenGL view (graphics mode) or the video image.
    bool GraphicsMode = false;
    bool AutoRotateOn = false; // the repaint timer turns the shown scene
    bool RenderWire = false;   // Graphics > Render > Wire (else Surface)
    double AutoRotateAngle = 0.0;

    // Video: all off from the main window's show handler on.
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
    // Recording: a file chosen, the pre-allocated capture file ready, the recording running, the
    // user declined to start the prepared one.
    bool RecordingFileRegistered = false;
    bool PreallocFileReady = false;
    bool RecordingRunning = false;
    bool RecordingAborted = false;
    // Tool windows shown (set when shown; the device windows' flags are never cleared).
    bool CapturePanelShown = false;
    bool PlayerPanelShown = false;
    bool SetDeviceFormShown = false;
    bool SetDevicesFormShown = false;
    // The video layer was found at start-up (it stands where DirectShow stood).
    bool DirectXOk = false;

    // Scan session.
    bool Capturing = false; // a session stores frames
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
    // The Scan Compile Settings window's values and controls, which the session reads and sets.
    CompileSettingsState CompileWindow;
    // The Set Area Of Interest window's rectangle and sliders, which the live picture, the review
    // and the compile read.
    AoiWindowState AoiWindow;

    // Results of a compile, and whether a file holds them yet.
    bool ScanResultPresent = false;
    bool ScanResultSaved = false;
    bool TextureResultPresent = false;
    bool TextureResultSaved = false;
    bool ModelFromFile = false; // the preview came from a raw scan file the user opened
};

// Whether a result waits to be saved: a scan or a texture present and not saved.
inline bool UnsavedScanResult(const ScannerState& state)
{
    return state.ScanResultPresent && !state.ScanResultSaved;
}
inline bool UnsavedTextureResult(const ScannerState& state)
{
    return state.TextureResultPresent && !state.TextureResultSaved;
}

} // namespace scanner
