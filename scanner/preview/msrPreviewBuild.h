#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "common/BoxStatus.h"
#include "common/ParallelFor.h"
#include "scanner/acquisition/compute/msrRecordMapsPM.h"
#include "scanner/preview/msrPreviewModelPM.h"

namespace scanner {

// The two roads that turn a scan into the 3D preview: from a raw scan file the user opened, and
// from the grid a compile just filled. Both run the preview geometry in the same order
// (PatchData, PreSmooth with the 3-point passes only, Build3DData, Triangulate, CenterModel,
// ComputeFaceNormals) and then hand the model to the view. They run on the calling thread and
// report each step before running it. A failed road returns the one box the caller shows, after
// everything the road itself showed.

// The boxes of the roads.
inline constexpr const char* kScanPreviewFailedText = "Preview 3D Model of RSD File Failed";
inline constexpr const char* kCompiledPreviewFailedText = "Preview 3D Model of Scan Failed";
inline constexpr const char* kCompiledDataMissingText = "Scan Compilation Data Not Found";

// What the roads call on their way. Every member may be empty (nothing is called then).
struct PreviewRoadCalls {
    // A text for status panel 1, shown (repainted) at once.
    std::function<void(const std::string& text)> status;
    // The progress window of the compiled road: caption, status line and percent; shows it.
    std::function<void(const std::string& caption, const std::string& step, int percent)> progress;
    // The compiled road is over (done or failed): close the progress window.
    std::function<void()> closeProgress;
    // " Setting Up Graphics Mode ": switch to graphics mode when the window is not in it.
    std::function<common::Status()> setUpGraphicsMode;
    // " Preparing to Display 3D Model ": fit the view and compile the model (PrepareModelDisplay).
    std::function<common::Status()> prepareDisplay;
    // The opened file ended before the points its header declares, and the preview shows those
    // it held: `text` is common::IncompleteScanText's. Called once the road is done.
    std::function<void(const std::string& text)> incomplete;
};

// Opens `fileName` into the preview: frees the grid and the list, loads the raw scan
// (LoadRawScan), runs the geometry with the status texts " Loading RSD File  ", " Patching Open
// Areas  ", " Smoothing Data ", " Building 3D Data ", " Triangulating 3D Data ", " Reseting Model
// Around Origin ", " Setting Surface Normals ", then " Setting Up Graphics Mode " and " Preparing
// to Display 3D Model " with the calls of the same names, and " Build Completed ". A file cut
// short (fewer data lines than its header's PointCount) builds from the points it holds; the
// road then calls `incomplete`.
// A file LoadRawScan refuses ends the road with LoadRawScan's text as the box (warning): nothing
// runs on the freed grid. Any other failure (a scan without triangles among them) frees the list,
// so no half-built model is shown, and has the box kScanPreviewFailedText (warning). On failure
// the caller restores its logo scene. `measures` receives the centring's measures. `store` is
// in/out.
common::BoxStatus BuildFromScan(ScannerStore& store, const std::filesystem::path& fileName,
                                const PreviewRoadCalls& calls, PreviewMeasures& measures,
                                unsigned threads = common::kAllCores);

// Builds the preview of the grid a compile left in `store`. Without the compiled scan's file
// (`dataRoot` / "data/slm") it fails with the box kCompiledDataMissingText (warning) and does
// nothing else.
// Otherwise it opens the progress window ("Preview Scan Build", "Preview Scan Build Started", 0)
// and runs each step after status panel 1 and the progress window ("Preview Scan Build
// Progress", step, percent) named it: Patching Open Areas 10, Smoothing Data 20, Building 3D
// Data 30, Triangulating 3D Data 40, Reseting Model Around Origin 50, Setting Surface Normals 60,
// Setting Up Graphics Mode 70, Preparing to Display 3D Model 85, Preview Build Completed 100;
// then it closes the progress window. A grid that is not there, a failed step or a scan without
// triangles frees the list, closes the progress window and fails with the box
// kCompiledPreviewFailedText (warning). `store` is in/out.
common::BoxStatus BuildFromCompiledScan(ScannerStore& store, const std::filesystem::path& dataRoot,
                                        const PreviewRoadCalls& calls, PreviewMeasures& measures,
                                        unsigned threads = common::kAllCores);

} // namespace scanner
