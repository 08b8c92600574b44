#pragma once

#include <functional>

#include <QString>

#include "builder/app/BuilderState.h"
#include "common/Status.h"

namespace builder {

// The rebuilds the Smooth Surfaces and Adjustments windows ask for once they have put new values
// into the grid: the model arithmetic, the texture's coordinates, and the display data again.

// The parts of the main window a rebuild touches.
struct ModelRebuild {
    BuilderState* state = nullptr;
    bool textureLoaded = false; // the texture coordinates follow the new shape
    std::function<void()> releaseDrawData;
    std::function<void()> prepareDisplayData;
    std::function<void(const QString&)> showStatus; // status panel 1
    std::function<void(int percent)> progress;
};

// After smoothing: the model without averaged normals; the freed memory goes back to the system.
common::Status RebuildSmoothedModel(const ModelRebuild& rebuild);

// After adjustments: the open areas patched when AdjustPatchData is set, the patch taken out
// otherwise; ten percent of progress a step.
common::Status RebuildAdjustedModel(const ModelRebuild& rebuild);

} // namespace builder
