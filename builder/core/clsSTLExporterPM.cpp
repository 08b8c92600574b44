/*
 * Writes an ASCII STL solid. After the target is opened, one block writes the solid line, then
 * every listed entry on worker chunks, skipping hidden entries inside each chunk, then the closing
 * endsolid line. FinishExport ends the job with the completion text.
 */
#include "builder/core/clsSTLExporterPM.h"

#include <algorithm>
#include <cstdint>
#include <string>

using namespace common;

namespace builder {

namespace {

// Appends one statement line: keyword "vertex" with 1, 2, 3 gives "vertex 1 2 3" and CR LF, with
// the digits set by the general form.
void AppendPoint(std::string& text, const char* keyword, double x, double y, double z)
{
    text.append(keyword);
    text.push_back(' ');
    AppendGeneral8Text(text, x);
    text.push_back(' ');
    AppendGeneral8Text(text, y);
    text.push_back(' ');
    AppendGeneral8Text(text, z);
    text.append("\r\n");
}

} // namespace

Status ExportStl(const std::filesystem::path& fileName, const ResourceStore& store,
                 ExportContext& context)
{
    const ModelArray<TriangleVertices>& vertices = store.model.ModelVertices;
    const ModelArray<FaceNormal>& normals = store.model.FaceNormals;
    const ModelArray<TriangleInfo>& infos = store.model.TriangleInfos;
    // Up to the end mark, and never past the arrays the lines come from.
    const int64_t entries =
        std::min({static_cast<int64_t>(CountTriangles(store)),
                  static_cast<int64_t>(vertices.size()), static_cast<int64_t>(normals.size())});

    TextWriter out;
    if (Status opened =
            OpenExportFile(context, out, fileName, "STL File Export Failed", MessageIcon::Warning);
        !opened.ok)
        return opened;

    // Both steps run as one block: the cancel flag is looked at once, before the header.
    if (!context.progress.Cancelled()) {
        // The SetProgress results are ignored here, so both step names are reported and the header
        // and all facets are written whenever the flag was clear.
        SetProgress(context, "Header ");
        out.Put("solid OBJECT").EndLine();
        SetProgress(context, "Vertices ");
        // The walk covers every entry, hidden ones included, so progress runs from 0 to 100 over
        // entries rather than over visible triangles.
        WriteItemsInParallel(context, out, entries, 0, 100,
                             [&](int64_t begin, int64_t end, std::string& text) {
                                 for (int64_t t = begin; t < end; ++t) {
                                     const std::size_t i = static_cast<std::size_t>(t);
                                     // Only the value 1 counts as visible; any other value drops
                                     // the whole facet.
                                     if (infos[i].Visible != 1)
                                         continue;
                                     const FaceNormal& n = normals[i];
                                     const TriangleVertices& v = vertices[i];
                                     AppendPoint(text, "facet normal", n.NX, n.NY, n.NZ);
                                     text.append("outer loop\r\n");
                                     AppendPoint(text, "vertex", v.X0, v.Y0, v.Z0);
                                     AppendPoint(text, "vertex", v.X1, v.Y1, v.Z1);
                                     AppendPoint(text, "vertex", v.X2, v.Y2, v.Z2);
                                     text.append("endloop\r\nendfacet\r\n");
                                 }
                             });
        out.Put("endsolid OBJECT").EndLine();
    }
    return FinishExport(context, out, "STL File Export Completed");
}

} // namespace builder
