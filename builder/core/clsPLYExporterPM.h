#pragma once

#include <filesystem>

#include "builder/core/clsExportProtocol.h"
#include "builder/core/rmResourceManagerPM.h"

namespace builder {

// Writes the visible triangles of store.model as an ASCII PLY file ("format ascii 1.0"), CR LF
// line ends. With V the number of visible triangles, the 14-line header declares 3V vertices
// (x, y, z as float; red, green, blue as uchar) and V faces (list uchar int vertex_index) and
// names kMakerWebHost in its first comment. Vertices are not shared: per visible triangle, in
// list order, three lines "x y z R G B" for corners 0, 1, 2 (coordinates in the 8-digit general
// form); then per visible triangle n the face line "3 3n 3n+1 3n+2". Every vertex carries the
// Surface colour of store.settings.ColorSettings, each component times 255 rounded half to even
// and kept within 0..255.
//
// Steps "Header ", "Vertices " and "Indices "; the cancel flag is looked at before each.
// Completion text "PLY File Export Completed". A target that cannot be created shows "PLY File
// Saving Failed" (error icon) and returns the failure; a cancel or a failed write returns a
// failure too. In every failed case the previous file (or its absence) is left as it was.
common::Status ExportPly(const std::filesystem::path& fileName, const ResourceStore& store,
                         ExportContext& context);

} // namespace builder
