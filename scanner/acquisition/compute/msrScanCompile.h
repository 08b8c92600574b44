#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "common/ParallelFor.h"
#include "common/Status.h"
#include "scanner/acquisition/compute/msrFrameBitmap.h"
#include "scanner/acquisition/compute/msrFrameProcessing.h"
#include "scanner/acquisition/compute/msrRecordMapsPM.h"

namespace scanner {

// The compile of a stopped scan session without a window: every stored frame from the start
// marker through the stop marker is loaded and processed as a compile processes it, into the
// point grid (Geometry, Contour) or the texture strip (Texture).

// Told the percentage of frames done, from the calling thread; returning false cancels.
using CompileProgress = std::function<bool(int percent)>;
// Given, from the calling thread, a frame processed since the last call, as the review shows it
// (laser line, contour or texture column marked, area of interest, centre marker).
using CompilePicture = std::function<void(const FrameBitmap& shown)>;

// Where the frames are and how to compile them.
struct CompileJob {
    std::filesystem::path frameFolder; // the frame store ("frames") or an exported frame folder
    std::string frameExtension;        // "" for the frame store's files, ".jpg" for exported ones
    FrameSettings settings;            // scan kind, isolation level, centre, turn, fold, area
    int32_t StartMarker = 0;
    int32_t StopMarker = 0;
};

// What the compile learnt from the frames.
struct CompileResult {
    int32_t FrameWidth = 0; // size of the stored frames, before any turn
    int32_t FrameHeight = 0;
    int32_t FramesProcessed = 0;
    int32_t FramesFailed = 0; // frames missing, unreadable or of another size
};

// The file of frame `number` in the job's folder: the number in decimal plus the extension.
std::filesystem::path FramePath(const CompileJob& job, int32_t number);

// Compiles frames StartMarker..StopMarker (both included) with Compiling set and CompileFrameIndex
// = number - StartMarker; the stop frame is processed but lands beyond the frames a raw scan file
// or the strip keeps. Geometry and Contour: the grid is allocated for the frames' size when it
// does not fit it, and always cleared first, so it holds only this compile's values. Texture:
// `textureBitmap` becomes a black strip StopMarker - StartMarker columns wide and as high as a
// turned frame, and receives one column per frame. Frames are loaded and processed on `threads`
// threads (kAllCores: every core), each on its own, so the result equals a one-thread run.
// Fails, naming the frame or the markers, when StartMarker >= StopMarker, when the spread is 5
// frames or fewer ("Insufficiant Frame Spread"), when StopMarker - StartMarker exceeds
// kMaxScannerFrames, when a frame is missing, unreadable or of another size than the start
// frame, or when `progress` cancels; the grid and strip then hold no usable result.
// Every frame is processed even after one failed, so the failure reported is the first in frame
// order whatever the thread count. Throws std::bad_alloc when memory runs out.
// `store` and `textureBitmap` are outputs; `result` receives the frame size. With `picture`, each
// time the percentage moves it gets the newest frame processed for showing: one shown picture
// is made per percentage step, not per frame.
common::Status CompileFrameStore(const CompileJob& job, ScannerStore& store,
                                 FrameBitmap& textureBitmap, CompileResult& result,
                                 unsigned threads = common::kAllCores,
                                 const CompileProgress& progress = {},
                                 const CompilePicture& picture = {});

} // namespace scanner
