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

void ShutDownScanner(const ScannerState& state, const ShutdownSteps& steps)
{
    Run(steps.sendUsbStop);
    if (state.LiveVideoOn || state.PlayerOpen || state.SecondCameraOn) {
        if (state.Recording) {
            Run(steps.haltRecording);
            Run(steps.stopLiveVideo);
        } else {
            if (state.LiveVideoOn)
                Run(steps.stopLiveVideo);
            if (state.PlayerOpen)
                Run(steps.closePlayer);
            if (state.SecondCameraOn)
                Run(steps.stopSecondCamera);
        }
    }
    if (state.GraphicsMode)
        Run(steps.shutdownGL);
    Run(steps.terminate);
}

} // namespace scanner
