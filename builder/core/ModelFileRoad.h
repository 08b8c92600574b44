#pragma once

#include <filesystem>

#include "builder/core/gtModelMeasuresPM.h"
#include "builder/core/msrScanBuildRoadPM.h"
#include "builder/core/rmResourceManagerPM.h"
#include "common/ParallelFor.h"

namespace builder {

// The builder's road from a native model file (".kmf") to a triangle model, without any window:
// unpack the file, read its text, triangulate the grid it holds, centre, compute the face
// normals and soften them again as its stored history says. The window adds the specular level,
// the texture, the display preparation and the paint.

// The steps in the order they run. Unpacking and loading write the status bar only, so they
// have no splash text.
inline constexpr BuildStepTexts kModelFileSteps[] = {
    {nullptr, " Unpacking KMF File Data  "},
    {nullptr, " Loading KMF File  "},
    {"Triangulating 3D Data", " Triangulating 3D Data "},
    {"Reseting Model Around Origin", " Reseting Model Around Origin "},
    {"Setting Surface Normals", " Setting Surface Normals "},
    {"Averaging Surface Normals", " Averaging Surface Normals "},
};

// Index into kModelFileSteps of the first step after the file was read: the model's own
// surface settings are known from here on.
inline constexpr int kModelFileFirstBuildStep = 2;

// The box a model file that cannot be unpacked shows; the unpacker's reason follows on a line
// of its own.
inline constexpr const char* kModelFileUnpackFailedText = "Opening of KMF file Failed";

// Frees the normal grid, the point grid and the model (the delete list stays), sets
// RawBackupPending, removes the stale scratch copy store.DataRoot + "data/tf" that older
// versions unpacked into (when the store has a data root), then unpacks `modelFile` in memory
// and reads it with LoadModelText, naming the file in its reasons as it is spelled. Only after
// LoadedGrid does it build: triangles, centring (`measures` receives the centring measures),
// face normals and the replay of the stored soften history. Returns what the read returned; a
// file that cannot be unpacked fails with the box kModelFileUnpackFailedText and the reason, as
// a refused text fails with LoadModelText's box; the caller shows it. `observer` is told before
// each step starts, with its index into kModelFileSteps. Steps spread their work over `threads`
// threads with the same result as one thread. Memory running out on the way fails with the box
// kModelFileUnpackFailedText and NotEnoughMemoryText, the store's grids and model released.
ModelFileReading BuildModelFromModelFile(ResourceStore& store,
                                         const std::filesystem::path& modelFile,
                                         ModelMeasures& measures,
                                         const BuildStepObserver& observer = {},
                                         unsigned threads = common::kAllCores);

} // namespace builder
