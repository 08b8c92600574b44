#pragma once

#include <filesystem>

#include "builder/core/clsExportProtocol.h"
#include "builder/core/rmResourceManagerPM.h"

namespace builder {

// Writes the visible triangles of store.model as a VRML97 file `fileName`: one Shape with a
// Material in the Surface colour and an IndexedFaceSet of unshared corners with one normal per
// face. With `withTexture` it adds an ImageTexture whose url is "<base name>.jpg" (the picture
// the caller writes beside the file) and the texture coordinates U, V (0..1) of every corner.
//
// Reports its steps and progress through `context` ("WRL File Export Completed" at 100). The
// file is replaced only when complete; a cancelled or failed export leaves it as it was. A file
// that cannot be created shows "VRML File Saving Failed" (error icon). Formats on
// context.threads threads; the bytes do not depend on the thread count.
common::Status ExportVrml(const std::filesystem::path& fileName, const ResourceStore& store,
                          ExportContext& context, bool withTexture);

} // namespace builder
