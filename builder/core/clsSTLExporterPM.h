#pragma once

#include <filesystem>

#include "builder/core/clsExportProtocol.h"
#include "builder/core/rmResourceManagerPM.h"

namespace builder {

// Writes the visible triangles of store.model as an ASCII STL file: "solid OBJECT", then per
// visible triangle the lines "facet normal nx ny nz" (its FaceNormals entry), "outer loop",
// "vertex x y z" for corners 0, 1, 2, "endloop" and "endfacet", and last "endsolid OBJECT".
// Numbers in the 8-digit general form, CR LF line ends, no indentation.
//
// Steps "Header " and "Vertices ", completion text "STL File Export Completed". A target that
// cannot be created shows "STL File Export Failed" (warning icon) and returns the failure; a
// cancel or a failed write returns a failure too. In every failed case the previous file (or
// its absence) is left as it was.
common::Status ExportStl(const std::filesystem::path& fileName, const ResourceStore& store,
                         ExportContext& context);

} // namespace builder
