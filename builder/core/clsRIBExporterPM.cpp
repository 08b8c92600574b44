/*
 * Writes a RenderMan scene. The visible entries are collected into a list before the file is
 * opened, and each step then writes only when SetProgress returns true. The header step writes the
 * frame, camera, lights and material requests. The vertex step formats one Polygon request per
 * listed entry on worker chunks, then closes the world and frame blocks. FinishExport ends the job
 * with the completion text.
 */
#include "builder/core/clsRIBExporterPM.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "builder/core/clsTextEscaping.h"
#include "common/NumberFormat.h"

using namespace common;

namespace builder {

namespace {

// Writes three components in the 8-digit general form, separated by blanks and without brackets;
// the caller adds the brackets. The same call fills both Color and specularcolor, so the two
// always match.
void PutColor(TextWriter& out, const ColorEntity& color)
{
    out.General8(color.Red).Put(" ").General8(color.Green).Put(" ").General8(color.Blue);
}

} // namespace

Status ExportRib(const std::filesystem::path& fileName, const ResourceStore& store,
                 ExportContext& context)
{
    const TriangleModel& model = store.model;
    // Passes false where the VRML exporter passes its withTexture flag; this file writes no
    // texture coordinates.
    const int64_t entries = ExportEntriesToWalk(store, false);
    const std::vector<int32_t> visible = VisibleTriangleEntries(store, entries);
    // Items of the parallel walk are positions in visible, so count, not entries, is the item
    // total.
    const auto count = static_cast<int64_t>(visible.size());
    const ColorEntity& surface = store.settings.ColorSettings.Surface;

    TextWriter out;
    if (Status opened =
            OpenExportFile(context, out, fileName, "RIB File Export Failed", MessageIcon::Error);
        !opened.ok)
        return opened;

    if (SetProgress(context, "Header ")) {
        out.Put("FrameBegin 1").EndLine();
        // The picture name is a RIB string: quotes, backslashes and line breaks of the path are
        // escaped so the request stays one well-formed line.
        out.Put("Display \"")
            .Put(EscapeRibString(fileName.string() + ".tif"))
            .Put("\" \"file\" \"rgba\"")
            .EndLine();
        PutLines(out,
                 {
                     R"(Declare "bgcolor" "uniform color")",
                     "PixelSamples 2 2",
                     R"(Projection "perspective" "fov" [30.000000])",
                     "Identity",
                     R"(Orientation "rh")",
                     "WorldBegin",
                     R"(LightSource "ambientlight" 1)",
                     R"(LightSource "distantlight" 2 "intensity" [1.000000] "lightcolor" )"
                     R"([1.000000 1.000000 1.000000] "from" [-381.112739 353.483475 809.440991] )"
                     R"("to" [0.094994 0.500000 0.035900])",
                     "AttributeBegin",
                     "TransformBegin",
                     "Opacity [1.000000 1.000000 1.000000]",
                 });
        out.Put("Color [");
        PutColor(out, surface);
        out.Put("]").EndLine();
        out.Put(R"(Surface "plastic" "Ka" [0.000000] "Kd" [1.000000] "Ks" [0.000000] )"
                R"("roughness" [1.000000] "specularcolor" [)");
        PutColor(out, surface);
        out.Put("]").EndLine();
        PutLines(out, {"ConcatTransform [1.000000 0.000000 0.000000 0.000000 0.000000 1.000000 "
                       "0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 "
                       "0.000000 1.000000 ]"});
    }
    if (SetProgress(context, "Vertices ")) {
        // Progress runs from 0 to 100 over the visible items only. Each line reads Polygon "P"
        // [nine corner numbers, each followed by a blank] "N" [three normal numbers, each followed
        // by a blank], so a blank always comes before both closing brackets.
        WriteItemsInParallel(
            context, out, count, 0, 100, [&](int64_t begin, int64_t end, std::string& text) {
                for (int64_t item = begin; item < end; ++item) {
                    const auto entry =
                        static_cast<std::size_t>(visible[static_cast<std::size_t>(item)]);
                    const TriangleVertices& v = model.ModelVertices[entry];
                    const FaceNormal& n = model.FaceNormals[entry];
                    text += R"(Polygon "P" [)";
                    for (const double value :
                         {v.X0, v.Y0, v.Z0, v.X1, v.Y1, v.Z1, v.X2, v.Y2, v.Z2}) {
                        AppendGeneral8Text(text, value);
                        text += ' ';
                    }
                    text += R"(] "N" [)";
                    for (const double value : {n.NX, n.NY, n.NZ}) {
                        AppendGeneral8Text(text, value);
                        text += ' ';
                    }
                    text += "]\r\n";
                }
            });
        // These close the header's TransformBegin, AttributeBegin, WorldBegin and FrameBegin in
        // reverse order, and they are written only when this step runs.
        PutLines(out, {"TransformEnd", "AttributeEnd", "WorldEnd", "FrameEnd"});
    }
    return FinishExport(context, out, "RIB File Export Completed");
}

} // namespace builder
