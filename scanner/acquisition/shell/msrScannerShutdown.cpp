/*
 * Runs the scanner's stop steps in a fixed order and uses the video and view flags to decide which
 * of the optional stops apply. Each step is a callback, and any callback left unset is skipped.
 */
#include "scanner/acquisition/shell/msrScannerShutdown.h"

#include "scanner/acquisition/msrScannerState.h"

namespace scanner {

namespace {

void Run(const std::function<void()>& step)
{
    if (step)
        step();
}

} // namespace

void ShutDownScanner(const VideoState& video, const ViewModeState& view, const ShutdownSteps& steps)
{
    Run(steps.endSession);
    Run(steps.sendUsbStop);
    if (video.LiveVideoOn || video.PlayerOpen || video.SecondCameraOn) {
        // While recording, only the recording halt and camera 1's stop run here; the player and
        // camera 2 stops are not called in this branch.
        if (video.Recording) {
            Run(steps.haltRecording);
            Run(steps.stopLiveVideo);
        } else {
            if (video.LiveVideoOn)
                Run(steps.stopLiveVideo);
            if (video.PlayerOpen)
                Run(steps.closePlayer);
            if (video.SecondCameraOn)
                Run(steps.stopSecondCamera);
        }
    }
    if (view.GraphicsMode)
        Run(steps.shutdownGL);
    Run(steps.terminate);
}

} // namespace scanner
