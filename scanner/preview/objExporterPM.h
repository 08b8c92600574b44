#pragma once

#include <filesystem>

#include "common/Status.h"
#include "scanner/acquisition/compute/msrRecordMapsPM.h"

namespace common {
class MessageSink;
}

namespace scanner {

// The preview model as a Wavefront OBJ file with its MTL material file, for other programs:
// every triangle of the preview list as three unshared vertices and one face, no normals and no
// texture coordinates. Both files are text with CR LF line ends.

// The material's colour, each part 0 to 1: the preview's surface colour.
struct ObjColor {
    double red = 0, green = 0, blue = 0, alpha = 1;
};

// The MTL file of the OBJ file `objPath`: its extension changed to ".mtl".
std::filesystem::path ObjMaterialPath(const std::filesystem::path& objPath);
// The material's name: the OBJ file's name without folder and extension ("cup" for cup.obj).
std::string ObjMaterialName(const std::filesystem::path& objPath);

// Writes the preview list of `store` up to its end entry (and never past the list's length) as
// the OBJ file `objPath`, with its MTL file. Both files are written whole beside their targets
// before either replaces an old one, and then replace the old pair together. A material file that
// cannot be written is reported with "Could Not Save OBJ MTL File" and the OBJ file is still
// written, naming it; an OBJ file that cannot be written is reported with "Could Not Save OBJ
// File" (both error boxes). Fails, leaving both old files as they were, when the model has no
// preview list or the OBJ file cannot be written.
common::Status ExportPreviewObj(const std::filesystem::path& objPath, const ScannerStore& store,
                                const ObjColor& color, common::MessageSink& messages);

} // namespace scanner
