#include "builder/core/ModelFileRoad.h"

#include "builder/core/gtSurfaceNormalsPM.h"
#include "builder/core/ioFilePakagingPM.h"
#include "builder/core/msrTriangulationPM.h"
#include "builder/core/stnSmoothTriangleNormalsPM.h"

#include <new>
#include <string>
#include <system_error>

using namespace common;

namespace builder {

namespace {

// The text is unpacked into memory and read from there; the scratch file "data/tf" of older
// versions is only removed, so a stale copy is never mistaken for this model.
void RemoveStaleScratchText(const ResourceStore& store)
{
    if (store.DataRoot.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(store.DataRoot + "data/tf"), ignored);
}

// The box of a model file that could not be unpacked or built: the reason on a line of its own.
ModelFileReading UnpackFailed(Status reason)
{
    std::string box = std::string(kModelFileUnpackFailedText) + "\r\n" + reason.message;
    return {ModelFileLoad::Failed,
            BoxStatus::Fail(std::move(box), MessageIcon::Error, std::move(reason))};
}

ModelFileReading BuildFromModelFile(ResourceStore& store, const std::filesystem::path& modelFile,
                                    ModelMeasures& measures, const BuildStepObserver& observer,
                                    unsigned threads)
{
    int step = 0;
    auto begin = [&] {
        if (observer)
            observer(step, kModelFileSteps[step]);
        ++step;
    };

    store.header.RawBackupPending = true;
    FreeNormalGrid(store);
    FreePointGrid(store);
    FreeModel(store);
    RemoveStaleScratchText(store);

    begin();
    std::string unpacked;
    if (Status opened = UnpackModelText(modelFile, unpacked); !opened.ok)
        return UnpackFailed(std::move(opened));
    begin();
    ModelFileReading loaded = LoadModelText(store, unpacked, modelFile.string());
    unpacked = std::string(); // the text of a full scan is large; the build needs the memory
    if (loaded.load != ModelFileLoad::LoadedGrid)
        return loaded;

    begin();
    Triangulate(store, threads);
    begin();
    CenterModel(store, measures, threads);
    begin();
    ComputeFaceNormals(store, threads);
    begin();
    AverageNormalsWithHistory(store);
    return loaded;
}

} // namespace

ModelFileReading BuildModelFromModelFile(ResourceStore& store,
                                         const std::filesystem::path& modelFile,
                                         ModelMeasures& measures, const BuildStepObserver& observer,
                                         unsigned threads)
{
    try {
        return BuildFromModelFile(store, modelFile, measures, observer, threads);
    } catch (const std::bad_alloc&) {
        // What was built so far goes, so the program has its memory back to show the refusal.
        ReleaseModelData(store);
        measures = ModelMeasures{};
        return UnpackFailed(Status::Fail(NotEnoughMemoryText(modelFile)));
    }
}

} // namespace builder
