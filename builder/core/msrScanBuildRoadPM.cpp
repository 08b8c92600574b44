#include "builder/core/msrScanBuildRoadPM.h"

#include "builder/core/gtSurfaceNormalsPM.h"
#include "builder/core/msrBuild3DDataPM.h"
#include "builder/core/msrPatchDataPM.h"
#include "builder/core/msrPreSmoothDataPM.h"
#include "builder/core/msrTriangulationPM.h"
#include "builder/core/stnSmoothTriangleNormalsPM.h"

Status BuildModelFromScanFile(ResourceStore& store, const std::filesystem::path& scanFile,
                              MessageSink& messages, ModelMeasures& measures,
                              const BuildStepObserver& observer, unsigned threads)
{
    int step = 0;
    auto begin = [&] {
        if (observer)
            observer(step, kScanBuildSteps[step]);
        ++step;
    };

    store.header.RawBackupPending = true;
    FreeIndexList(store);
    FreeNormalGrid(store);
    FreePointGrid(store);
    FreeModel(store);
    measures = ModelMeasures{};

    begin();
    if (LoadRawScan(store, scanFile, messages) != RawScanLoad::LoadedGrid)
        return Status::Fail(kScanBuildFailedText);
    begin();
    PatchData(store);
    begin();
    PreSmooth(store, true, false);
    begin();
    if (Status built = Build3DData(store, threads); !built.ok)
        return built;
    begin();
    Triangulate(store, threads);
    begin();
    CenterModel(store, measures, threads);
    begin();
    ComputeFaceNormals(store, threads);
    begin();
    AverageNormals(store);
    return Status::Ok();
}
