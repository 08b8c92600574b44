#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "builder/core/gtModelMeasuresPM.h"
#include "builder/core/rmResourceManagerPM.h"
#include "common/ParallelFor.h"
#include "common/Status.h"

namespace builder {

// The builder's road from a raw scan file to a triangle model, without any window: read the
// scan, patch open areas, pre-smooth, build the 3D points, triangulate, centre, compute face
// normals and soften them. The window adds the display preparation and the paint.

// The texts of one step: for the splash window during start-up, and for the status bar.
struct BuildStepTexts {
    const char* splashText;
    const char* statusText;
};

// The steps in the order they run.
inline constexpr BuildStepTexts kScanBuildSteps[] = {
    {"Loading RSD File", " Loading RSD File  "},
    {"Patching Open Areas", " Patching Open Areas  "},
    {"Smoothing Data ", " Smoothing Data "},
    {"Building 3D Data", " Building 3D Data "},
    {"Triangulating 3D Data", " Triangulating 3D Data "},
    {"Reseting Model Around Origin", " Reseting Model Around Origin "},
    {"Setting Surface Normals", " Setting Surface Normals "},
    {"Averaging Surface Normals", " Averaging Surface Normals "},
};

// Told before each step starts, with the step's index into kScanBuildSteps.
using BuildStepObserver = std::function<void(int step, const BuildStepTexts& texts)>;

// The box a failed build ends with.
inline constexpr const char* kScanBuildFailedText = "3D Model Building of RSD File Failed";

// The reason a build gives when memory ran out while it built the model of `file`.
std::string NotEnoughMemoryText(const std::filesystem::path& file);

// Releases the delete list, the normal grid, the point grid and the model.
void ReleaseModelData(ResourceStore& store);

// Frees what the store held, then runs every step on `scanFile`. Fails when the file was refused
// (the reading's refusal holds the reader's box, for the caller to show before its own) or holds
// a scan kind that is not built (only full scans are); the store then holds no model. Memory
// running out on the way is a failure too, with NotEnoughMemoryText: the store's grids and model
// are released. `measures` receives the centring measures. Steps spread their work over `threads`
// threads with the same result as one thread. The result's value is the reader's: a file cut short
// builds from the points it holds, and the reading says how many of the declared points those are.
common::Result<RawScanReading> BuildModelFromScanFile(ResourceStore& store,
                                                      const std::filesystem::path& scanFile,
                                                      ModelMeasures& measures,
                                                      const BuildStepObserver& observer = {},
                                                      unsigned threads = common::kAllCores);

// The rebuilds after an edit of the grid, for the Smooth Surfaces and Adjustments windows. Each
// step is announced with its status text; the step's index counts from 0.
using RebuildStepObserver = std::function<void(int step, const char* statusText)>;

// The status text of the adjustments rebuild's first step when the patch is taken out.
inline constexpr const char* kRemovePatchStatusText = " Removing Patched  Areas  ";

// Rebuilds the model from the grid the Smooth Surfaces window has just smoothed (its X values):
// 3D points, triangles, centring and face normals. The normals are not averaged, so the smoothed
// shape shows as it is. `store` is in/out; `measures` receives the centring measures. Fails as
// Build3DData fails, leaving the model as it was.
common::Status RebuildModelAfterSmoothing(ResourceStore& store, ModelMeasures& measures,
                                          const RebuildStepObserver& observer = {},
                                          unsigned threads = common::kAllCores);

// Rebuilds the model from the grid the Adjustments window has just restored from the raw values:
// first patches the open areas (`patchData`) or takes the patch out, then 3D points, triangles,
// centring, face normals and their averaging. Neither rebuild pre-smooths. `store` is in/out;
// `measures` receives the centring measures. Fails as Build3DData fails.
common::Status RebuildModelAfterAdjustments(ResourceStore& store, bool patchData,
                                            ModelMeasures& measures,
                                            const RebuildStepObserver& observer = {},
                                            unsigned threads = common::kAllCores);

} // namespace builder
