// A model file opened, saved and opened again: the second opening gives the header and points
// that were saved, and saving that model again writes the same text.

#include <cstdint>
#include <string>

#include "builder/core/ModelFileRoad.h"
#include "fuzz/targets/FuzzModels.h"

using namespace builder;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // Inputs that declare more cells than kRoundTripCells end the run before any packing or
    // building.
    if (fuzz::DeclaredCells(fuzz::BytesOf(data, size), 4) > fuzz::kRoundTripCells)
        return 0;
    // The fuzz bytes are the text of a model; PackText turns that text into the content of the
    // file written below, and a text it cannot pack fails the run.
    const common::Result<std::string> packed = PackText(fuzz::BytesOf(data, size), 1);
    FUZZ_CHECK(packed.status.ok, packed.status.message);
    const std::filesystem::path input = fuzz::WriteScratchFile("input.kmf", packed.value);

    ResourceStore store;
    ModelMeasures measures;
    // Only input that loads as a grid goes on; any other load result ends the run without a check.
    if (BuildModelFromModelFile(store, input, measures, {}, 2).load != ModelFileLoad::LoadedGrid)
        return 0;
    const std::string sizes = std::to_string(measures.ModelSizeX) + " " +
                              std::to_string(measures.ModelSizeY) + " " +
                              std::to_string(measures.ModelSizeZ);
    FUZZ_CHECK(measures.ModelSizeX >= 0 && measures.ModelSizeZ >= 0, sizes);

    const std::filesystem::path first = fuzz::ScratchFolder() / "first.kmf";
    fuzz::SaveModel(store, first);
    (void)fuzz::CheckSavedModelReopens(store, first);

    ResourceStore reopened;
    ModelMeasures again;
    // The saved first.kmf is rebuilt into a fresh store and must load as a grid again.
    const ModelFileReading rebuilt = BuildModelFromModelFile(reopened, first, again, {}, 2);
    FUZZ_CHECK(rebuilt.load == ModelFileLoad::LoadedGrid,
               "the saved model does not build: " + rebuilt.refusal.box);
    const std::filesystem::path second = fuzz::ScratchFolder() / "second.kmf";
    fuzz::SaveModel(reopened, second);
    // The input text itself may differ from first.kmf; only the save of the reopened model must
    // repeat first.kmf's unpacked text exactly.
    FUZZ_CHECK(fuzz::UnpackedText(first) == fuzz::UnpackedText(second),
               "saving the reopened model wrote another text");
    return 0;
}
