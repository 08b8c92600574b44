#pragma once

#include <filesystem>

#include "builder/core/clsExportProtocol.h"
#include "builder/core/rmResourceManagerPM.h"

namespace builder {

// Writes the visible triangles of store.model as a DXF file of 3DFACE entities: group codes and
// values on alternate lines, CR LF line ends. The file opens with the comment (999) "Harbelt
// Pelmora V2 3D Scanner " plus kMakerWebHost and an ENTITIES section, and has no HEADER, TABLES
// or BLOCKS section. Per visible triangle one entity of 30 lines: 0 "3DFACE", 8 "1" (layer),
// 62 "1" (colour), then codes 10/20/30, 11/21/31, 12/22/32 with corners 0, 1, 2 and 13/23/33
// repeating corner 2, because a 3DFACE always has four corners. Every y is written negated, x
// and z as stored, in the 8-digit general form. It ends with 0 "ENDSEC" and 0 "EOF".
//
// Steps "Header " and "Vertices ", completion text "DXF File Export Completed". A target that
// cannot be created shows "DXF File Export Failed" (error icon) and returns the failure; a
// cancel or a failed write returns a failure too. In every failed case the previous file (or
// its absence) is left as it was.
common::Status ExportDxf(const std::filesystem::path& fileName, const ResourceStore& store,
                         ExportContext& context);

} // namespace builder
