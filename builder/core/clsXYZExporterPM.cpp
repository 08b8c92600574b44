#include "builder/core/clsXYZExporterPM.h"

#include <algorithm>
#include <cstdint>
#include <string>

using namespace common;

namespace builder {

Status ExportXyz(const std::filesystem::path& fileName, const ResourceStore& store,
                 ExportContext& context)
{
    const PointGrid& grid = store.grid;
    // The header's counts may exceed what is allocated (a grid freed or sized for another
    // scan); only points that exist are read.
    const int64_t rows = std::clamp<int64_t>(store.header.RowCount, 0, grid.rows);
    const int64_t allocatedFrames =
        grid.rows > 0 ? static_cast<int64_t>(grid.points.size()) / grid.rows : 0;
    const int64_t frames = std::clamp<int64_t>(store.header.FrameCount, 0,
                                               std::min<int64_t>(grid.frames, allocatedFrames));

    TextWriter out;
    if (Status opened =
            OpenExportFile(context, out, fileName, "XYZ File Export Failed", MessageIcon::Warning);
        !opened.ok)
        return opened;

    if (SetProgress(context, "Points ")) {
        // One item per grid point rather than per frame: a scan has only a few hundred frames,
        // too few to spread over the threads in chunks.
        WriteItemsInParallel(context, out, frames * rows, 0, 100,
                             [&](int64_t begin, int64_t end, std::string& text) {
                                 for (int64_t i = begin; i < end; ++i) {
                                     const int32_t frame = static_cast<int32_t>(i / rows);
                                     const int32_t row = static_cast<int32_t>(i % rows);
                                     const ScanPoint& point = grid.At(frame, row);
                                     if (point.X == kNothingValue)
                                         continue;
                                     AppendGeneral8Text(text, point.X);
                                     text.push_back(' ');
                                     AppendIntText(text, row);
                                     text.push_back(' ');
                                     AppendGeneral8Text(text, point.Z);
                                     text.append("\r\n");
                                 }
                             });
    }
    return FinishExport(context, out, "XYZ File Export Completed");
}

} // namespace builder
