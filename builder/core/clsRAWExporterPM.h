#pragma once

#include <filesystem>

#include "builder/core/clsExportProtocol.h"
#include "builder/core/rmResourceManagerPM.h"

namespace builder {

// Writes the visible triangles of store.model as a RAW text file: the line "OBJECT1", then one
// line per visible triangle with its nine corner coordinates x0 y0 z0 x1 y1 z1 x2 y2 z2 in the
// 8-digit general form, separated by single blanks; CR LF line ends.
//
// Steps "Header " and "Vertices ", completion text "RAW File Export Completed". The cancel flag
// is also looked at while the triangles are written, and a cancel stops the job there.
// A target that cannot be created shows "RAW File Export Failed" (warning icon) and returns the
// failure; a cancel or a failed write returns a failure too. In every failed case the previous
// file (or its absence) is left as it was.
common::Status ExportRaw(const std::filesystem::path& fileName, const ResourceStore& store,
                         ExportContext& context);

} // namespace builder
