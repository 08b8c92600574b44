#pragma once

#include <functional>

namespace scanner {

struct VideoState;
struct ViewModeState;

// The steps that stop the scanner, each owned by the part of the program that started what it
// stops. A step left empty has nothing to stop yet.
struct ShutdownSteps {
    std::function<void()> endSession;       // a running scan session ends where it stands
    std::function<void()> sendUsbStop;      // the stop command to the USB board
    std::function<void()> haltRecording;    // ends a recording of camera 1
    std::function<void()> stopLiveVideo;    // camera 1 (its burst capture off first)
    std::function<void()> closePlayer;      // the video player (its burst capture off first)
    std::function<void()> stopSecondCamera; // camera 2 (its burst capture off first)
    std::function<void()> shutdownGL;       // the view's context and textures
    std::function<void()> terminate;        // ends the program
};

// Stops everything in this order: the scan session (its stepping, the laser and the lamp); the
// USB board, so its stop command is the last it hears; a recording with its camera, or else each
// of live video, player and second camera that runs; the OpenGL view when in graphics mode; then
// the program ends. The flags are read as they stand when each step is decided.
void ShutDownScanner(const VideoState& video, const ViewModeState& view,
                     const ShutdownSteps& steps);

} // namespace scanner
