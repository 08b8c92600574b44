#pragma once

#include <filesystem>

#include "builder/core/clsExportProtocol.h"
#include "builder/core/rmResourceManagerPM.h"

namespace builder {

// Writes the visible triangles of store.model as a Wavefront OBJ file `fileName` and its
// material file beside it (the same name with the extension ".mtl", material named after the
// file's base name, diffuse colour and alpha from the Surface colour). Corners are not shared:
// three "v" lines per triangle, one "vn" line (its face normal) that all three corners use, and
// with `withTexture` three "vt" lines (U, V in 0..1 of the texture picture) and a "map_Kd" line
// naming the picture "<base name>.jpg", which the caller writes beside the file.
//
// Reports its steps and progress through `context` ("OBJ File Export Completed" at 100). Both
// files are replaced only when both are complete; a cancelled or failed export leaves both as
// they were. A file that cannot be created shows "OBJ File Saving Failed" or "OBJ MTL File
// Saving Failed" (error icon). Without the material file the OBJ file is still written, and
// the result is the failure of the material file. Formats on context.threads threads; the bytes
// do not depend on the thread count.
common::Status ExportObj(const std::filesystem::path& fileName, const ResourceStore& store,
                         ExportContext& context, bool withTexture);

} // namespace builder
