#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/ParallelFor.h"
#include "common/Status.h"
#include "scanner/acquisition/session/msrScanSession.h"
#include "scanner/rigsim/SyntheticRig.h"

namespace scanner {

// A whole scan session on the simulated rig, without any window, through the scanner's core as
// the main window holds it: the simulated board turns the table and switches laser and lamp,
// the simulated camera films it, and the session's own commands run Initialize, Start, the
// capture of a full turn, Stop, markers on the whole turn, Compile into the data root and, on
// request, the preview build. Tests and the benchmark use it to prove the scanner end to end.

struct SimulatedScanSetup {
    std::string dataRoot; // with a trailing '/'
    int32_t steps = 200;  // frames per turntable turn (the scan resolution, 200..2000)
    int32_t width = 320;  // frame size
    int32_t height = 240;
    int scanKind = kGeometryScan;
    bool onDisc = true; // Hard Disc, else System Memory
    int frameFormat = kUncompressedFrames;
    int32_t memoryMB = 4096; // System Memory: the buffer's size
    int32_t stackFilter = -1;
    // The program turns the table (Process Settings' "PC Control"); false: a hand turns it, a
    // step's angle for each stored frame, and the session is stopped after a turn's frames.
    bool pcControl = true;
    // Answers Yes to "Display Raw 3D Model Build of Scan?": the core builds the preview model.
    bool buildPreview = false;
    int32_t settleMs = 0;
    // The motor settings' USB Step Rate (1..254): each step command is followed by a wait of
    // 254 - rate ms; the fastest rate sends the commands without a pause.
    int32_t usbStepRate = 254;
    int32_t isolationLevel = 10; // threshold 30, above the scene's background
    RigSettings scene;           // as drawn in a 320 x 240 frame (SimulatedCameraSetup::scene)
    // Frames from a camera running on its own thread at this rate (one of the camera's sizes);
    // 0: each frame is rendered when the handler is ready for it.
    double cameraFramesPerSecond = 0.0;
    unsigned threads = common::kAllCores;
};

struct SimulatedScanResult {
    common::Status status;
    RigSettings rig; // the scene at the frame size
    int32_t framesCaptured = 0;
    // Camera frames delivered while the session waited for a frame but overtaken by a later one
    // before the handler could take them.
    int32_t framesLost = 0;
    // Stored frames that show the same turntable angle as the frame stored before them.
    int32_t framesRepeated = 0;
    // Stored frames that do not show the turntable at their own step's angle.
    int32_t framesMisplaced = 0;
    int64_t bufferBytes = 0;      // memory buffers made by Initialize
    int64_t stepCommands = 0;     // motor step commands the session sent the board
    int32_t previewTriangles = 0; // of the preview model, when one was built
    double captureMs = 0;
    double storeWriteMs = 0; // Stop: the frame store written
    double compileMs = 0;
    // From Start until Stop writes the frame store: the longest time in one go that the thread
    // running the session had no chance to handle a window event (it has one at each pump of
    // the event queue, while waiting for a camera frame, and while a wait lets events run).
    double longestStallMs = 0;
    int32_t StartMarker = 0;
    int32_t StopMarker = 0;
    std::vector<std::string> messages; // every box the session showed or asked
};

SimulatedScanResult RunSimulatedScan(const SimulatedScanSetup& setup);

} // namespace scanner
