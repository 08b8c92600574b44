#pragma once

#include <filesystem>

#include "builder/core/clsExportProtocol.h"
#include "builder/core/rmResourceManagerPM.h"

namespace builder {

// Writes the visible triangles of store.model as a RenderMan RIB scene `fileName`: one frame
// rendered to "<fileName>.tif" (the whole path as given, ".tif" appended), a fixed perspective
// camera, an ambient and a distant light, a plastic surface in the Surface colour, and one
// polygon per triangle with its face normal.
//
// Reports its steps and progress through `context` ("RIB File Export Completed" at 100). The
// file is replaced only when complete; a cancelled or failed export leaves it as it was. A file
// that cannot be created shows "RIB File Export Failed" (error icon). Formats on
// context.threads threads; the bytes do not depend on the thread count.
common::Status ExportRib(const std::filesystem::path& fileName, const ResourceStore& store,
                         ExportContext& context);

} // namespace builder
