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

ModelFileLoad BuildFromModelFile(ResourceStore& store, const std::filesystem::path& modelFile,
                                 MessageSink& messages, ModelMeasures& measures,
                                 const BuildStepObserver& observer, unsigned threads)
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
    if (Status opened = UnpackModelText(modelFile, unpacked); !opened.ok) {
        messages.ShowMessage(std::string(kModelFileUnpackFailedText) + "\r\n" + opened.message,
                             MessageIcon::Error);
        return ModelFileLoad::Failed;
    }
    begin();
    const ModelFileLoad loaded = LoadModelText(store, unpacked, modelFile.string(), messages);
    unpacked = std::string(); // the text of a full scan is large; the build needs the memory
    if (loaded != ModelFileLoad::LoadedGrid)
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

ModelFileLoad BuildModelFromModelFile(ResourceStore& store, const std::filesystem::path& modelFile,
                                      MessageSink& messages, ModelMeasures& measures,
                                      const BuildStepObserver& observer, unsigned threads)
{
    try {
        return BuildFromModelFile(store, modelFile, messages, measures, observer, threads);
    } catch (const std::bad_alloc&) {
        // What was built so far goes, so the program has its memory back to show the refusal.
        ReleaseModelData(store);
        measures = ModelMeasures{};
        messages.ShowMessage(std::string(kModelFileUnpackFailedText) + "\r\n" +
                                 NotEnoughMemoryText(modelFile),
                             MessageIcon::Error);
        return ModelFileLoad::Failed;
    }
}

} // namespace builder
