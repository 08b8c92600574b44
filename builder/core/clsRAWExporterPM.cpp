#include "builder/core/clsRAWExporterPM.h"

#include <algorithm>
#include <cstdint>
#include <string>

using namespace common;

namespace builder {

Status ExportRaw(const std::filesystem::path& fileName, const ResourceStore& store,
                 ExportContext& context)
{
    const ModelArray<TriangleVertices>& vertices = store.model.ModelVertices;
    const ModelArray<TriangleInfo>& infos = store.model.TriangleInfos;
    // Up to the end mark, and never past the array the lines come from.
    const int64_t entries =
        std::min<int64_t>(CountTriangles(store), static_cast<int64_t>(vertices.size()));

    TextWriter out;
    if (Status opened =
            OpenExportFile(context, out, fileName, "RAW File Export Failed", MessageIcon::Warning);
        !opened.ok)
        return opened;

    // Both steps run as one block: the flag is looked at once before the header, then only
    // inside the triangle loop.
    if (!context.progress.Cancelled()) {
        SetProgress(context, "Header ");
        out.Put("OBJECT1").EndLine();
        SetProgress(context, "Vertices ");
        WriteItemsInParallelUntilCancelled(
            context, out, entries, 0, 100, [&](int64_t begin, int64_t end, std::string& text) {
                for (int64_t t = begin; t < end; ++t) {
                    if (infos[static_cast<std::size_t>(t)].Visible != 1)
                        continue;
                    const TriangleVertices& v = vertices[static_cast<std::size_t>(t)];
                    const double values[9] = {v.X0, v.Y0, v.Z0, v.X1, v.Y1, v.Z1, v.X2, v.Y2, v.Z2};
                    for (int k = 0; k < 9; ++k) {
                        if (k > 0)
                            text.push_back(' ');
                        AppendGeneral8Text(text, values[k]);
                    }
                    text.append("\r\n");
                }
            });
    }
    return FinishExport(context, out, "RAW File Export Completed");
}

} // namespace builder
