#include "builder/core/clsDXFExporterPM.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/MakerInfo.h"

using namespace common;

namespace builder {

namespace {

// One corner as three code/value pairs; `codes` holds the x, y and z codes of that corner.
// DXF's y axis points the other way from the model's, hence the negated y.
void AppendCorner(std::string& text, const char* const codes[3], double x, double y, double z)
{
    const double values[3] = {x, -y, z};
    for (int k = 0; k < 3; ++k) {
        text.append(codes[k]);
        text.append("\r\n");
        AppendGeneral8Text(text, values[k]);
        text.append("\r\n");
    }
}

constexpr const char* kCorner0Codes[3] = {"10", "20", "30"};
constexpr const char* kCorner1Codes[3] = {"11", "21", "31"};
constexpr const char* kCorner2Codes[3] = {"12", "22", "32"};
constexpr const char* kCorner3Codes[3] = {"13", "23", "33"};

} // namespace

Status ExportDxf(const std::filesystem::path& fileName, const ResourceStore& store,
                 ExportContext& context)
{
    const ModelArray<TriangleVertices>& vertices = store.model.ModelVertices;
    const ModelArray<TriangleInfo>& infos = store.model.TriangleInfos;
    // Up to the end mark, and never past the array the lines come from.
    const int64_t entries =
        std::min<int64_t>(CountTriangles(store), static_cast<int64_t>(vertices.size()));

    TextWriter out;
    if (Status opened =
            OpenExportFile(context, out, fileName, "DXF File Export Failed", MessageIcon::Error);
        !opened.ok)
        return opened;

    // Both steps run as one block: the cancel flag is looked at once, before the header.
    if (!context.progress.Cancelled()) {
        SetProgress(context, "Header ");
        out.Put("999").EndLine();
        out.Put("Harbelt Pelmora V2 3D Scanner ").Put(kMakerWebHost).EndLine();
        out.Put("0").EndLine().Put("SECTION").EndLine();
        out.Put("2").EndLine().Put("ENTITIES").EndLine();
        SetProgress(context, "Vertices ");
        WriteItemsInParallel(context, out, entries, 0, 100,
                             [&](int64_t begin, int64_t end, std::string& text) {
                                 for (int64_t t = begin; t < end; ++t) {
                                     const std::size_t i = static_cast<std::size_t>(t);
                                     if (infos[i].Visible != 1)
                                         continue;
                                     const TriangleVertices& v = vertices[i];
                                     text.append("0\r\n3DFACE\r\n8\r\n1\r\n62\r\n1\r\n");
                                     AppendCorner(text, kCorner0Codes, v.X0, v.Y0, v.Z0);
                                     AppendCorner(text, kCorner1Codes, v.X1, v.Y1, v.Z1);
                                     AppendCorner(text, kCorner2Codes, v.X2, v.Y2, v.Z2);
                                     AppendCorner(text, kCorner3Codes, v.X2, v.Y2, v.Z2);
                                 }
                             });
        out.Put("0").EndLine().Put("ENDSEC").EndLine();
        out.Put("0").EndLine().Put("EOF").EndLine();
    }
    return FinishExport(context, out, "DXF File Export Completed");
}

} // namespace builder
