#include "builder/core/clsPLYExporterPM.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/MakerInfo.h"
#include "common/NumberFormat.h"

using namespace common;

namespace builder {

namespace {

// A colour component as PLY's uchar: a settings file may hold values outside 0..1, and a
// reader rejects a vertex line whose colour does not fit a byte.
int64_t ColorByte(double component)
{
    return std::clamp<int64_t>(RoundHalfEven(component * 255.0), 0, 255);
}

} // namespace

Status ExportPly(const std::filesystem::path& fileName, const ResourceStore& store,
                 ExportContext& context)
{
    const ModelArray<TriangleVertices>& vertices = store.model.ModelVertices;
    const ModelArray<TriangleInfo>& infos = store.model.TriangleInfos;
    // Up to the end mark, and never past the array the lines come from.
    const int64_t entries =
        std::min<int64_t>(CountTriangles(store), static_cast<int64_t>(vertices.size()));
    // Counted over the same entries the vertex step walks, so the header's counts always
    // equal the lines that follow.
    int64_t visible = 0;
    for (int64_t t = 0; t < entries; ++t)
        visible += infos[static_cast<std::size_t>(t)].Visible == 1 ? 1 : 0;

    const ColorEntity& surface = store.settings.ColorSettings.Surface;
    std::string colorTail; // " R G B\r\n", the same on every vertex line
    for (double component : {surface.Red, surface.Green, surface.Blue}) {
        colorTail.push_back(' ');
        AppendIntText(colorTail, ColorByte(component));
    }
    colorTail.append("\r\n");

    TextWriter out;
    if (Status opened =
            OpenExportFile(context, out, fileName, "PLY File Saving Failed", MessageIcon::Error);
        !opened.ok)
        return opened;

    if (SetProgress(context, "Header ")) {
        out.Put("ply").EndLine();
        out.Put("format ascii 1.0").EndLine();
        out.Put("comment Created with Harbelt Pelmora 3D Circumference Scanner V2, ")
            .Put(kMakerWebHost)
            .EndLine();
        out.Put("comment Triangle Mesh").EndLine();
        out.Put("element vertex ").Int(3 * visible).EndLine();
        out.Put("property float x").EndLine();
        out.Put("property float y").EndLine();
        out.Put("property float z").EndLine();
        out.Put("property uchar red").EndLine();
        out.Put("property uchar green").EndLine();
        out.Put("property uchar blue").EndLine();
        out.Put("element face ").Int(visible).EndLine();
        out.Put("property list uchar int vertex_index").EndLine();
        out.Put("end_header").EndLine();
    }

    // The bar runs over the list's entries, hidden ones included, so it stays within this
    // step's half however many triangles are hidden.
    if (SetProgress(context, "Vertices ")) {
        WriteItemsInParallel(
            context, out, entries, 0, 50, [&](int64_t begin, int64_t end, std::string& text) {
                for (int64_t t = begin; t < end; ++t) {
                    const std::size_t i = static_cast<std::size_t>(t);
                    if (infos[i].Visible != 1)
                        continue;
                    const TriangleVertices& v = vertices[i];
                    const double corners[3][3] = {
                        {v.X0, v.Y0, v.Z0}, {v.X1, v.Y1, v.Z1}, {v.X2, v.Y2, v.Z2}};
                    for (const auto& corner : corners) {
                        AppendGeneral8Text(text, corner[0]);
                        text.push_back(' ');
                        AppendGeneral8Text(text, corner[1]);
                        text.push_back(' ');
                        AppendGeneral8Text(text, corner[2]);
                        text.append(colorTail);
                    }
                }
            });
    }

    // Face n uses the vertices 3n..3n+2, so the face lines follow from the visible count
    // alone and need no second walk over the list.
    if (SetProgress(context, "Indices ")) {
        WriteItemsInParallel(context, out, visible, 50, 50,
                             [&](int64_t begin, int64_t end, std::string& text) {
                                 for (int64_t n = begin; n < end; ++n) {
                                     const int64_t k = 3 * n;
                                     text.append("3 ");
                                     AppendIntText(text, k);
                                     text.push_back(' ');
                                     AppendIntText(text, k + 1);
                                     text.push_back(' ');
                                     AppendIntText(text, k + 2);
                                     text.append("\r\n");
                                 }
                             });
    }
    return FinishExport(context, out, "PLY File Export Completed");
}

} // namespace builder
