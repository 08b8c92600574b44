#include "builder/app/gtModelRebuilds.h"

#include <QCoreApplication>

#include <malloc.h>

#include "builder/core/gtModelMeasuresPM.h"
#include "builder/core/msrScanBuildRoadPM.h"

using namespace common;

namespace builder {

namespace {

// Gives the memory a rebuild freed back to the system and lets the events that waited during it
// run.
void TrimWorkingSet()
{
    malloc_trim(0);
    QCoreApplication::processEvents();
}

// The model's new shape on screen.
void ShowRebuiltModel(const ModelRebuild& rebuild)
{
    rebuild.showStatus(" Preparing to Display 3D Model ");
    // Also while the texture is hidden, so that it fits the new shape when shown again.
    if (rebuild.textureLoaded)
        ComputeCylindricalTexCoords(rebuild.state->store, rebuild.state->measures);
    rebuild.prepareDisplayData();
}

} // namespace

Status RebuildSmoothedModel(const ModelRebuild& rebuild)
{
    BuilderState& state = *rebuild.state;
    rebuild.releaseDrawData();
    const auto stepStarted = [&rebuild](int, const char* text) { rebuild.showStatus(text); };
    const Status rebuilt = RebuildModelAfterSmoothing(state.store, state.measures, stepStarted);
    if (!rebuilt.ok)
        return rebuilt;
    ShowRebuiltModel(rebuild);
    rebuild.showStatus(" Build Completed ");
    rebuild.progress(100);
    TrimWorkingSet();
    return Status::Ok();
}

Status RebuildAdjustedModel(const ModelRebuild& rebuild)
{
    BuilderState& state = *rebuild.state;
    rebuild.releaseDrawData();
    rebuild.progress(0);
    // Each step's start means the one before it is done: ten percent a step.
    const auto stepStarted = [&rebuild](int step, const char* text) {
        if (step > 0)
            rebuild.progress(10 * step);
        rebuild.showStatus(text);
    };
    const Status rebuilt = RebuildModelAfterAdjustments(state.store, state.AdjustPatchData,
                                                        state.measures, stepStarted);
    if (!rebuilt.ok)
        return rebuilt;
    rebuild.progress(60);
    ShowRebuiltModel(rebuild);
    rebuild.progress(70);
    rebuild.showStatus(" Build Completed ");
    rebuild.progress(100);
    return Status::Ok();
}

} // namespace builder
