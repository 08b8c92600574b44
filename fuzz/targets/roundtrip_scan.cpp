// A raw scan built into a model: the build finishes or fails with a reason, the model's measures
// are sane, every export writes, and the model file saved from it opens again with the same
// header and points.

#include <cstdint>
#include <string>

#include "builder/core/ModelFileRoad.h"
#include "builder/core/msrScanBuildRoadPM.h"
#include "fuzz/targets/FuzzModels.h"

using namespace builder;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view bytes = fuzz::BytesOf(data, size);
    // Only the first line is counted, up to the first CR or LF, or the whole input when there is
    // none; a larger declared size ends the run.
    if (fuzz::DeclaredCells(bytes.substr(0, bytes.find_first_of("\r\n")), 0) >
        fuzz::kRoundTripCells)
        return 0;
    const std::filesystem::path scan = fuzz::WriteScratchFile("scan.rsd", bytes);
    ResourceStore store;
    fuzz::QuietMessages messages;
    ModelMeasures measures;
    const common::Result<RawScanReading> built =
        BuildModelFromScanFile(store, scan, measures, {}, 2);
    // A failed build must carry a message and then ends the run, just as a build that read no grid
    // does below.
    if (!built.status.ok) {
        FUZZ_CHECK(!built.status.message.empty(), "a failed build without a reason");
        return 0;
    }
    if (built.value.load != RawScanLoad::LoadedGrid)
        return 0;
    const std::string sizes = std::to_string(measures.ModelSizeX) + " " +
                              std::to_string(measures.ModelSizeY) + " " +
                              std::to_string(measures.ModelSizeZ);
    // Unlike the model round trip, this check covers Y as well as X and Z.
    FUZZ_CHECK(measures.ModelSizeX >= 0 && measures.ModelSizeY >= 0 && measures.ModelSizeZ >= 0,
               sizes);

    // Set by the .kmf entry of the loop below, then rebuilt at the end.
    std::filesystem::path model;
    // Each format writes to "export" plus its extension; .kmf goes through SaveModel, and every
    // other format goes through ExportFile with a fresh progress sink and must report success.
    for (const ExportFormat& format : kExportFormats) {
        const std::filesystem::path target =
            fuzz::ScratchFolder() / ("export" + std::string(format.extension));
        if (format.extension == ".kmf") {
            fuzz::SaveModel(store, target);
            model = target;
            continue;
        }
        fuzz::QuietProgress progress;
        ExportContext context{progress, messages, 2};
        const common::Status written = ExportFile(target, ExportJob{store, {}, false}, context);
        FUZZ_CHECK(written.ok, std::string(format.extension) + ": " + written.message);
    }
    (void)fuzz::CheckSavedModelReopens(store, model);

    // The saved .kmf file is rebuilt into a fresh store and must load as a grid.
    ResourceStore reopened;
    ModelMeasures again;
    const ModelFileReading loaded = BuildModelFromModelFile(reopened, model, again, {}, 2);
    FUZZ_CHECK(loaded.load == ModelFileLoad::LoadedGrid,
               "the saved model does not build: " + loaded.refusal.box);
    return 0;
}
