#pragma once

#include <filesystem>

#include "builder/core/clsExportProtocol.h"
#include "builder/core/rmResourceManagerPM.h"

namespace builder {

// Writes the present points of store.grid (X not kNothingValue) as an XYZ text file, frame by
// frame from 0 to FrameCount - 1 and inside a frame row by row from 0 to RowCount - 1: one line
// "X r Z" per point, X and Z in the 8-digit general form and r the grid row as a decimal
// integer (the row stands for the height; it is neither negated nor shifted). The Keep flag is
// not consulted, so points hidden by the delete tools are written too. Frames and rows beyond
// the allocated grid are left out. CR LF line ends.
//
// Step "Points ", completion text "XYZ File Export Completed". A target that cannot be created
// shows "XYZ File Export Failed" (warning icon) and returns the failure; a cancel or a failed
// write returns a failure too. In every failed case the previous file (or its absence) is left
// as it was.
common::Status ExportXyz(const std::filesystem::path& fileName, const ResourceStore& store,
                         ExportContext& context);

} // namespace builder
