/*
 * Builds a model from a scan file through a fixed chain of steps, and rebuilds it from the grid
 * already in the store after smoothing or adjustments. Each step is announced to an optional
 * observer with its index before it runs. The full build reports indices 0 to 7 with texts from
 * kScanBuildSteps, while the rebuilds number their shared steps on from 0 or 1. A bad_alloc
 * anywhere in the full build frees all model data and becomes a failure message.
 */
#include "builder/core/msrScanBuildRoadPM.h"

#include "builder/core/gtSurfaceNormalsPM.h"
#include "builder/core/msrBuild3DDataPM.h"
#include "builder/core/msrPatchDataPM.h"
#include "builder/core/msrPreSmoothDataPM.h"
#include "builder/core/msrTriangulationPM.h"
#include "builder/core/stnSmoothTriangleNormalsPM.h"

#include <new>

using namespace common;

namespace builder {

namespace {

Result<RawScanReading> BuildFromScanFile(ResourceStore& store,
                                         const std::filesystem::path& scanFile,
                                         ModelMeasures& measures, const BuildStepObserver& observer,
                                         unsigned threads)
{
    Result<RawScanReading> result;
    int step = 0;
    // Each call reports the current step and then advances, so kScanBuildSteps must hold at least
    // eight entries for the eight calls below.
    auto begin = [&] {
        if (observer)
            observer(step, kScanBuildSteps[step]);
        ++step;
    };

    // This is set before loading, so the Build3DData step below backs up the freshly loaded raw
    // values.
    store.header.RawBackupPending = true;
    ReleaseModelData(store);
    measures = ModelMeasures{};

    begin();
    result.value = LoadRawScan(store, scanFile);
    // Any load result other than a loaded grid stops the build before patching. The reading is
    // still returned with the failure, so the caller sees how the load ended.
    if (result.value.load != RawScanLoad::LoadedGrid) {
        result.status = Status::Fail(kScanBuildFailedText);
        return result;
    }
    begin();
    PatchData(store);
    begin();
    PreSmooth(store, true, false);
    begin();
    // A Build3DData failure is passed on with its own message, and the later steps do not run.
    if (Status built = Build3DData(store, threads); !built.ok) {
        result.status = built;
        return result;
    }
    begin();
    Triangulate(store, threads);
    begin();
    CenterModel(store, measures, threads);
    begin();
    ComputeFaceNormals(store, threads);
    begin();
    AverageNormals(store);
    return result;
}

} // namespace

void ReleaseModelData(ResourceStore& store)
{
    FreeIndexList(store);
    FreeNormalGrid(store);
    FreePointGrid(store);
    FreeModel(store);
}

std::string NotEnoughMemoryText(const std::filesystem::path& file)
{
    return "There is not enough memory to build the model of " + file.string() + ".";
}

Result<RawScanReading> BuildModelFromScanFile(ResourceStore& store,
                                              const std::filesystem::path& scanFile,
                                              ModelMeasures& measures,
                                              const BuildStepObserver& observer, unsigned threads)
{
    try {
        return BuildFromScanFile(store, scanFile, measures, observer, threads);
    } catch (const std::bad_alloc&) {
        // What was built so far goes, so the program has its memory back to show the refusal.
        ReleaseModelData(store);
        // The measures are reset as well, so nothing from the partial build stays behind.
        measures = ModelMeasures{};
        Result<RawScanReading> refused;
        refused.status = Status::Fail(NotEnoughMemoryText(scanFile));
        return refused;
    }
}

namespace {

// The steps both rebuilds share, numbered on from `firstStep`.
Status RebuildFromGrid(ResourceStore& store, ModelMeasures& measures,
                       const RebuildStepObserver& observer, unsigned threads, int firstStep)
{
    int step = firstStep;
    auto begin = [&](const char* text) {
        if (observer)
            observer(step, text);
        ++step;
    };
    // The blanks around these texts reach the observer as they stand.
    begin(" Building 3D Data ");
    if (Status built = Build3DData(store, threads); !built.ok)
        return built;
    begin(" Triangulating 3D Data ");
    Triangulate(store, threads);
    begin(" Reseting Model Around Origin ");
    CenterModel(store, measures, threads);
    begin(" Setting Surface Normals ");
    ComputeFaceNormals(store, threads);
    return Status::Ok();
}

} // namespace

Status RebuildModelAfterSmoothing(ResourceStore& store, ModelMeasures& measures,
                                  const RebuildStepObserver& observer, unsigned threads)
{
    return RebuildFromGrid(store, measures, observer, threads, 0);
}

Status RebuildModelAfterAdjustments(ResourceStore& store, bool patchData, ModelMeasures& measures,
                                    const RebuildStepObserver& observer, unsigned threads)
{
    // Step 0 is the patch or its removal, so the shared steps take 1 to 4 and normal averaging is
    // step 5.
    if (observer)
        observer(0, patchData ? " Patching Open Areas  " : kRemovePatchStatusText);
    if (patchData)
        PatchData(store);
    else
        UndoPatchData(store);
    if (Status rebuilt = RebuildFromGrid(store, measures, observer, threads, 1); !rebuilt.ok)
        return rebuilt;
    // Only this rebuild averages the normals; RebuildModelAfterSmoothing ends with the face
    // normals.
    if (observer)
        observer(5, " Averaging Surface Normals ");
    AverageNormals(store);
    return Status::Ok();
}

} // namespace builder
