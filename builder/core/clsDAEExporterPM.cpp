/*
 * Writes a triangle model as a COLLADA 1.4.1 text document and provides the ISO date-time helpers
 * that its asset stamps use. ExportDaeWithClock first gathers the store indices of the triangles
 * to write and opens the target through the export protocol. It then emits the header, materials,
 * positions, normals, optional texture coordinates, index list and scene closure, each block only
 * when SetProgress for its step returns true. The large arrays are formatted by
 * WriteItemsInParallel, whose lambdas all read the same visible list through entryOf. ExportDae is
 * the same call with the system clock, and FinishExport ends every path that got the file open.
 */
#include "builder/core/clsDAEExporterPM.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "builder/core/clsTextEscaping.h"
#include "common/MakerInfo.h"
#include "common/NumberFormat.h"

using namespace common;

namespace builder {

namespace {

// Appends the last two decimal digits of a non-negative value, zero-padded: 7 gives "07" and 2024
// gives "24"; FormatIsoDateTime builds its four-digit year from two calls.
void AppendTwoDigits(std::string& text, int value)
{
    text += static_cast<char>('0' + value / 10 % 10);
    text += static_cast<char>('0' + value % 10);
}

// The accessor's three float params, written for positions and normals alike.
void PutXyzParams(TextWriter& out)
{
    PutLines(out, {R"(<param name="X" type="float"/>)", R"(<param name="Y" type="float"/>)",
                   R"(<param name="Z" type="float"/>)"});
}

// Emits one fixed material and its Blinn effect, whose diffuse term samples texture0 through the
// texcoord set UVSET0; the scene's bind_vertex_input connects that name to the TEXCOORD input when
// a texture is written, and the block itself is identical with and without a texture.
void WriteMaterials(TextWriter& out)
{
    PutLines(out, {
                      "<library_materials>",
                      R"(<material id="material0" name="material0">)",
                      R"(<instance_effect url="#material0-fx"></instance_effect>)",
                      "</material>",
                      "</library_materials>",
                      "<library_effects> ",
                      R"(<effect id="material0-fx">)",
                      "<profile_COMMON>",
                      R"(<newparam sid="texture0-surface">)",
                      R"(<surface type="2D">)",
                      "<init_from>texture0</init_from>",
                      "<format>R8G8B8</format> ",
                      "</surface>",
                      "</newparam>",
                      R"(<newparam sid="texture0-sampler">)",
                      "<sampler2D>",
                      "<source>texture0-surface</source>",
                      "<minfilter>LINEAR</minfilter>",
                      "<magfilter>LINEAR</magfilter>",
                      "</sampler2D>",
                      "</newparam>",
                      R"(<technique sid="common">)",
                      "<blinn> ",
                      "<emission>",
                      "<color>1 0 0 1</color>",
                      "</emission>",
                      "<ambient> ",
                      "<color>1 0 0 1</color>",
                      "</ambient>",
                      "<diffuse>",
                      R"(<texture texture="texture0" texcoord="UVSET0"></texture>)",
                      "</diffuse>",
                      "<specular>",
                      "<color>1 0 0 1</color>",
                      "</specular> ",
                      "<shininess> ",
                      "<float>0.3</float>",
                      "</shininess>",
                      "<reflective>",
                      "<color>1 0 0 1</color>",
                      "</reflective>",
                      "<reflectivity>",
                      "<float>0.5</float>",
                      "</reflectivity>",
                      "<transparent>",
                      "<color>1 0 0 1</color>",
                      "</transparent>",
                      "<transparency>",
                      "<float>0</float>",
                      "</transparency>",
                      "<index_of_refraction>",
                      "<float>0</float>",
                      "</index_of_refraction>",
                      "</blinn>",
                      "</technique>",
                      "</profile_COMMON>",
                      "</effect>",
                      "</library_effects>",
                  });
}

} // namespace

// Reads the clock once and converts it with POSIX localtime_r, so the zone comes from the
// environment; tm_year counts from 1900 and tm_mon from 0, hence the two corrections, and
// tm_gmtoff holds seconds east of UTC, so 3600 becomes 60 minutes.
LocalDateTime CurrentLocalDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    LocalDateTime time;
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec;
    time.utcOffsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
    return time;
}

// Builds the string by hand from two-digit pieces, so no locale or printf formatting is involved.
// Example: year 2024, month 3, day 5, 14:07:09 with offset 60 gives "2024-03-05T14:07:09+01:00".
std::string FormatIsoDateTime(const LocalDateTime& time)
{
    std::string text;
    // Four-digit years, as XML Schema requires for years below 10000.
    const int year = std::clamp(time.year, 0, 9999);
    // The year is split into century and rest: 2024 gives "20" then "24", and 987 gives "09" then
    // "87", so the year always has four digits.
    AppendTwoDigits(text, year / 100);
    AppendTwoDigits(text, year % 100);
    text += '-';
    AppendTwoDigits(text, time.month);
    text += '-';
    AppendTwoDigits(text, time.day);
    text += 'T';
    AppendTwoDigits(text, time.hour);
    text += ':';
    AppendTwoDigits(text, time.minute);
    text += ':';
    AppendTwoDigits(text, time.second);
    const int offset = time.utcOffsetMinutes;
    // A zero offset is written with a plus sign, as "+00:00".
    text += offset < 0 ? '-' : '+';
    // Example: -330 minutes gives the sign '-' and a magnitude of 330, printed as "05:30"; any
    // larger magnitude than 840 is written as "14:00".
    const int magnitude = std::min(offset < 0 ? -offset : offset, 14 * 60); // zones reach +-14:00
    AppendTwoDigits(text, magnitude / 60);
    text += ':';
    AppendTwoDigits(text, magnitude % 60);
    return text;
}

Status ExportDae(const std::filesystem::path& fileName, const ResourceStore& store,
                 ExportContext& context, bool withTexture)
{
    // Shares the single writer below with the clock-injecting entry point; only the source of the
    // time stamps differs.
    return ExportDaeWithClock(fileName, store, context, withTexture, CurrentLocalDateTime);
}

Status ExportDaeWithClock(const std::filesystem::path& fileName, const ResourceStore& store,
                          ExportContext& context, bool withTexture, LocalClock clock)
{
    const TriangleModel& model = store.model;
    // visible[i] is the model index of the i-th triangle to write, and count is how many triangles
    // every array, accessor and index list below describes.
    const int64_t entries = ExportEntriesToWalk(store, withTexture);
    const std::vector<int32_t> visible = VisibleTriangleEntries(store, entries);
    const auto count = static_cast<int64_t>(visible.size());

    TextWriter out;
    // When the file cannot be opened, the failure is returned at once and nothing else runs, so
    // FinishExport is reached only with an open writer.
    if (Status opened = OpenExportFile(context, out, fileName, "COLLADA File Saving Failed",
                                       MessageIcon::Error);
        !opened.ok)
        return opened;

    // Maps a written triangle's ordinal to its index in the model arrays; positions, normals and
    // coordinates all go through it, so the three arrays list the triangles in the same order.
    const auto entryOf = [&visible](int64_t item) {
        return static_cast<std::size_t>(visible[static_cast<std::size_t>(item)]);
    };

    // Each block below is written only when SetProgress for its step returns true, and every later
    // block tests this again on its own.
    if (SetProgress(context, "Header ")) {
        PutLines(out, {R"(<COLLADA version="1.4.1">)", "<asset>", "<contributor>",
                       "<author>Harbelt</author>"});
        out.Put("<authoring_tool>Harbelt | Pelmora 3D Builder v2 ")
            .Put(kMakerWebHost)
            .Put("</authoring_tool>")
            .EndLine();
        PutLines(out, {"</contributor>", "<up_axis>Y_UP</up_axis>"});
        // clock is called once per stamp, so with the system clock the two times can differ by a
        // second when the calls straddle a second boundary.
        out.Put("<created>").Put(FormatIsoDateTime(clock())).Put("</created>").EndLine();
        out.Put("<modified>").Put(FormatIsoDateTime(clock())).Put("</modified>").EndLine();
        PutLines(out, {"</asset>"});
        if (withTexture) {
            // The image reference is derived from the target name: "models/cup.dae" gives
            // "cup.jpg", a name relative to the document's own folder.
            std::filesystem::path texturePath = fileName;
            texturePath.replace_extension(".jpg");
            // init_from holds a URI: percent-encoding makes any file name one ASCII path
            // segment, and the XML escape guards the element should the encoding ever keep
            // a character XML reserves.
            PutLines(out, {"<library_images>", R"(<image id="texture0" name="texture0">)"});
            out.Put("<init_from>")
                .Put(EscapeXmlText(PercentEncodeUriSegment(texturePath.filename().string())))
                .Put("</init_from>")
                .EndLine();
            PutLines(out, {"</image>", "</library_images>"});
        } else {
            // With no texture an empty image library is written, while the material block below
            // stays the same.
            PutLines(out, {"<library_images/>"});
        }
    }
    if (SetProgress(context, "Materials "))
        WriteMaterials(out);
    if (SetProgress(context, "Vertices ")) {
        PutLines(out, {"<library_geometries>", R"(<geometry id="mesh0-lib" name="mesh0">)",
                       "<mesh>", R"(<source id="mesh0-lib-positions" name="position">)"});
        // Nine floats per triangle, X Y Z for each of its three corners, since corners are not
        // shared: two triangles give count="18".
        out.Put(R"(<float_array id="mesh0-lib-positions-array" count=")")
            .Int(9 * count)
            .Put(R"(">)")
            .EndLine();
        // Each call formats items begin through end-1 into its own text buffer; every value is
        // followed by a space, including the last one.
        WriteItemsInParallel(context, out, count, 0, 25,
                             [&](int64_t begin, int64_t end, std::string& text) {
                                 for (int64_t item = begin; item < end; ++item) {
                                     const TriangleVertices& v = model.ModelVertices[entryOf(item)];
                                     for (const double value :
                                          {v.X0, v.Y0, v.Z0, v.X1, v.Y1, v.Z1, v.X2, v.Y2, v.Z2}) {
                                         AppendGeneral8Text(text, value);
                                         text += ' ';
                                     }
                                 }
                             });
        out.Put("</float_array>").EndLine();
    }
    // This block first closes the positions source begun above, whose accessor counts corners (3 *
    // count) in strides of three, and then opens the normals source.
    if (SetProgress(context, "Normals ")) {
        out.Put("<technique_common>").EndLine();
        out.Put(R"(<accessor count=")").Int(3 * count);
        out.Put(R"(" source="#mesh0-lib-positions-array" stride="3">)").EndLine();
        PutXyzParams(out);
        PutLines(out, {"</accessor>", "</technique_common>", "</source>",
                       R"(<source id="mesh0-lib-normals" name="normal">)"});
        // One normal per triangle, so three floats each: two triangles give count="6".
        out.Put(R"(<float_array id="mesh0-lib-normals-array" count=")")
            .Int(3 * count)
            .Put(R"(">)")
            .EndLine();
        WriteItemsInParallel(context, out, count, 25, 25,
                             [&](int64_t begin, int64_t end, std::string& text) {
                                 for (int64_t item = begin; item < end; ++item) {
                                     const FaceNormal& n = model.FaceNormals[entryOf(item)];
                                     for (const double value : {n.NX, n.NY, n.NZ}) {
                                         AppendGeneral8Text(text, value);
                                         text += ' ';
                                     }
                                 }
                             });
        out.Put("</float_array>").EndLine();
        out.Put("<technique_common>").EndLine();
        // The normals accessor counts triangles, not corners, because the index list reuses one
        // normal for all three corners of a triangle.
        out.Put(R"(<accessor count=")").Int(count);
        out.Put(R"(" source="#mesh0-lib-normals-array" stride="3">)").EndLine();
        PutXyzParams(out);
        PutLines(out, {"</accessor>", "</technique_common>", "</source>"});
    }
    // With withTexture false the texture-coordinate source is left out entirely, and the index
    // list then carries two numbers per corner instead of three.
    if (withTexture && SetProgress(context, "Texture Coords ")) {
        out.Put(R"(<source id="mesh0-lib-map" name="map">)").EndLine();
        // Six floats per triangle, a U and a V per corner; the accessor below reads them as 3 *
        // count pairs with a stride of 2.
        out.Put(R"(<float_array id="mesh0-lib-map-array" count=")")
            .Int(6 * count)
            .Put(R"(">)")
            .EndLine();
        WriteItemsInParallel(
            context, out, count, 50, 25, [&](int64_t begin, int64_t end, std::string& text) {
                for (int64_t item = begin; item < end; ++item) {
                    const TriangleTexCoords& c = model.TexCoords[entryOf(item)];
                    for (const double value : {c.U0, c.V0, c.U1, c.V1, c.U2, c.V2}) {
                        AppendGeneral8Text(text, value);
                        text += ' ';
                    }
                }
            });
        out.Put("</float_array>").EndLine();
        out.Put("<technique_common>").EndLine();
        out.Put(R"(<accessor count=")").Int(3 * count);
        out.Put(R"(" source="#mesh0-lib-map-array" stride="2">)").EndLine();
        PutLines(out, {R"(<param name="U" type="float"></param>)",
                       R"(<param name="V" type="float"></param>)", "</accessor>",
                       "</technique_common>", "</source>"});
    }
    if (SetProgress(context, "Indices ")) {
        // The triangles' VERTEX input refers to this vertices element, which in turn wraps the
        // positions source.
        PutLines(out,
                 {R"(<vertices id="mesh0-lib-vertices">)",
                  R"(<input semantic="POSITION" source="#mesh0-lib-positions"/>)", "</vertices>"});
        if (withTexture) {
            // Only the textured form names material0 on the triangles; the offsets below fix each
            // input's slot within a corner's index group: vertex, normal, then texture coordinate.
            out.Put(R"(<triangles count=")").Int(count).Put(R"(" material="material0">)").EndLine();
            PutLines(
                out,
                {R"(<input offset="0" semantic="VERTEX" source="#mesh0-lib-vertices"></input>)",
                 R"(<input offset="1" semantic="NORMAL" source="#mesh0-lib-normals"></input>)",
                 R"(<input offset="2" semantic="TEXCOORD" source="#mesh0-lib-map"></input>)"});
        } else {
            out.Put(R"(<triangles count=")").Int(count).Put(R"(">)").EndLine();
            PutLines(out, {R"(<input offset="0" semantic="VERTEX" source="#mesh0-lib-vertices"/>)",
                           R"(<input offset="1" semantic="NORMAL" source="#mesh0-lib-normals"/>)"});
        }
        PutLines(out, {"<p>"});
        // Per corner the group is the position index, the normal index and, with a texture, the
        // coordinate index. Example: triangle ordinal 2 gives "6 2 6 7 2 7 8 2 8 " with a texture
        // and "6 2 7 2 8 2 " without one.
        WriteItemsInParallel(context, out, count, 75, 25,
                             [&](int64_t begin, int64_t end, std::string& text) {
                                 for (int64_t item = begin; item < end; ++item) {
                                     // Positions (and texture coordinates) are three per written
                                     // triangle; the normal is the triangle's own, numbered by its
                                     // ordinal.
                                     const int64_t k = 3 * item;
                                     for (int64_t j = 0; j < 3; ++j) {
                                         AppendIntText(text, k + j);
                                         text += ' ';
                                         AppendIntText(text, item);
                                         text += ' ';
                                         if (withTexture) {
                                             AppendIntText(text, k + j);
                                             text += ' ';
                                         }
                                     }
                                 }
                             });
        out.Put("</p>").EndLine();
    }
    // Closes the triangles, mesh and geometry opened in the earlier blocks and places the mesh
    // once in a visual scene with the material bound.
    if (SetProgress(context, "Closure ")) {
        PutLines(out, {"</triangles>", "</mesh>", "</geometry>", "</library_geometries>",
                       "<library_visual_scenes>",
                       R"(<visual_scene id="VisualSceneNode" name="VisualScene">)",
                       R"(<node id="node" name="node">)", R"(<instance_geometry url="#mesh0-lib">)",
                       "<bind_material>", "<technique_common>",
                       R"(<instance_material symbol="material0" target="#material0">)"});
        if (withTexture) {
            // The two literals concatenate into one line; the element maps the effect's UVSET0
            // texcoord name onto the TEXCOORD input, which exists only when a texture is written.
            PutLines(out, {R"(<bind_vertex_input semantic="UVSET0" input_semantic="TEXCOORD">)"
                           R"(</bind_vertex_input>)"});
        }
        PutLines(out,
                 {"</instance_material>", "</technique_common>", "</bind_material>",
                  "</instance_geometry>", "</node>", "</visual_scene>", "</library_visual_scenes>",
                  "<scene>", R"(<instance_visual_scene url="#VisualSceneNode"/>)", "</scene>",
                  "</COLLADA>"});
    }
    // Every path after a successful open ends here, whether or not each block was written.
    return FinishExport(context, out, "COLLADA File Export Completed");
}

} // namespace builder
