/*
 * Writes a VRML 2.0 file with one Shape holding an IndexedFaceSet. The visible entry list is built
 * before the file is opened. Every list step then walks the same items in the same order, so item
 * i owns coordinate points 3i..3i+2, normal i and, with a texture, texture points 3i..3i+2, and
 * its face line is 3i, 3i+1, 3i+2, -1. Each step writes only when SetProgress returns true. The
 * four list steps get 25-wide shares of progress starting at 0, 25, 50 and 75, and FinishExport
 * ends the job with the completion text.
 */
#include "builder/core/clsVRMLExporterPM.h"

#include <algorithm>
#include <cstdint>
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

} // namespace

Status ExportVrml(const std::filesystem::path& fileName, const ResourceStore& store,
                  ExportContext& context, bool withTexture)
{
    const TriangleModel& model = store.model;
    const int64_t entries = ExportEntriesToWalk(store, withTexture);
    const std::vector<int32_t> visible = VisibleTriangleEntries(store, entries);
    const auto count = static_cast<int64_t>(visible.size());
    const ColorEntity& surface = store.settings.ColorSettings.Surface;

    TextWriter out;
    if (Status opened =
            OpenExportFile(context, out, fileName, "VRML File Saving Failed", MessageIcon::Error);
        !opened.ok)
        return opened;

    // Maps an item position in the written lists back to its model entry, for the arrays that are
    // indexed by entry.
    const auto entryOf = [&visible](int64_t item) {
        return static_cast<std::size_t>(visible[static_cast<std::size_t>(item)]);
    };
    // Items of the entry right before the end mark close their list without a comma. When that
    // entry is hidden, every written item keeps its comma, which VRML reads as white space.
    const auto separator = [&](int64_t item) {
        // Example: with entries 5 and visible entries 0, 2, 4, item 2 is entry 4 and ends its
        // lines with a bare CR LF, while items 0 and 1 get a comma.
        return static_cast<int64_t>(entryOf(item)) == entries - 1 ? "\r\n" : ",\r\n";
    };

    if (SetProgress(context, "Header ")) {
        // The file declares UTF-8, and a comment ends at the line end: the name loses what
        // would break either.
        out.Put("#VRML V2.0 utf8").EndLine();
        // Only the file name, without the directory, goes into the comment.
        out.Put("# ")
            .Put(OneLineText(fileName.filename().string(), '?', true))
            .Put(" Created with Pelmora 3D Circumference Scanner V2, ")
            .Put(kMakerWebHost)
            .EndLine();
        // Opens the Background node and closes it, then opens Shape and its Appearance, which
        // later steps close.
        PutLines(out, {"Background", "{", "skyColor [ 0.3 0.3 0.3 ]", "}", "Shape", "{",
                       "appearance Appearance", "{"});
    }
    // The diffuse colour uses the 15-digit general form, while the point data uses the 8-digit
    // form.
    if (SetProgress(context, "Materials ")) {
        PutLines(out, {"material Material", "{", "ambientIntensity 0.35"});
        out.Put("diffuseColor ").General15(surface.Red).Put(" ").General15(surface.Green);
        out.Put(" ").General15(surface.Blue).EndLine();
        PutLines(out, {"specularColor 0.5 0.5 0.5", "emissiveColor 0 0 0", "shininess 0.2"});
        // Alpha 1 gives transparency 0, and Alpha 0.25 gives 0.75.
        out.Put("transparency ").General15(1.0 - surface.Alpha).EndLine();
        out.Put("}").EndLine();
        if (withTexture) {
            // The texture name is the export name with its extension replaced, so scan.wrl refers
            // to scan.jpg. It is given as a bare file name, which VRML resolves relative to the
            // file.
            std::filesystem::path texturePath = fileName;
            texturePath.replace_extension(".jpg");
            // url is a URI inside a string: percent-encoding keeps blanks, '#', quotes and
            // backslashes of the name from changing its meaning.
            out.Put("texture ImageTexture").EndLine();
            out.Put("{url \"")
                .Put(EscapeVrmlString(PercentEncodeUriSegment(texturePath.filename().string())))
                .Put("\"}")
                .EndLine();
        }
        // normalPerVertex FALSE makes the Normals step's one vector per item apply per face.
        PutLines(out, {"}", "geometry IndexedFaceSet", "{", "ccw    TRUE", "convex TRUE",
                       "solid  FALSE", "normalPerVertex FALSE"});
    }
    if (SetProgress(context, "Indices ")) {
        PutLines(out, {"coordIndex", "["});
        WriteItemsInParallel(context, out, count, 0, 25,
                             [&](int64_t begin, int64_t end, std::string& text) {
                                 for (int64_t item = begin; item < end; ++item) {
                                     // Corners are not shared: item 2 writes 6, 7, 8, -1, where -1
                                     // ends the face.
                                     const int64_t k = 3 * item;
                                     AppendIntText(text, k);
                                     text += ", ";
                                     AppendIntText(text, k + 1);
                                     text += ", ";
                                     AppendIntText(text, k + 2);
                                     text += ", -1";
                                     text += separator(item);
                                 }
                             });
        PutLines(out, {"]"});
    }
    if (SetProgress(context, "Vertices ")) {
        PutLines(out, {"coord Coordinate", "{", "point", "["});
        WriteItemsInParallel(
            context, out, count, 25, 25, [&](int64_t begin, int64_t end, std::string& text) {
                for (int64_t item = begin; item < end; ++item) {
                    const TriangleVertices& v = model.ModelVertices[entryOf(item)];
                    const double corners[3][3] = {
                        {v.X0, v.Y0, v.Z0}, {v.X1, v.Y1, v.Z1}, {v.X2, v.Y2, v.Z2}};
                    // The first two corners always take a comma; only the third uses the item's
                    // separator.
                    for (int j = 0; j < 3; ++j) {
                        AppendGeneral8Text(text, corners[j][0]);
                        text += ' ';
                        AppendGeneral8Text(text, corners[j][1]);
                        text += ' ';
                        AppendGeneral8Text(text, corners[j][2]);
                        text += j < 2 ? ",\r\n" : separator(item);
                    }
                }
            });
        PutLines(out, {"]", "}"});
    }
    if (SetProgress(context, "Normals ")) {
        PutLines(out, {"normal Normal", "{", "vector", "["});
        WriteItemsInParallel(context, out, count, 50, 25,
                             [&](int64_t begin, int64_t end, std::string& text) {
                                 for (int64_t item = begin; item < end; ++item) {
                                     const FaceNormal& n = model.FaceNormals[entryOf(item)];
                                     AppendGeneral8Text(text, n.NX);
                                     text += ' ';
                                     AppendGeneral8Text(text, n.NY);
                                     text += ' ';
                                     AppendGeneral8Text(text, n.NZ);
                                     text += separator(item);
                                 }
                             });
        PutLines(out, {"]", "}"});
    }
    // No texCoordIndex is written, so under VRML rules the coordIndex faces also index these
    // points, pairing texture point 3i+j with coordinate point 3i+j.
    if (withTexture && SetProgress(context, "Texture Coords ")) {
        PutLines(out, {"texCoord TextureCoordinate", "{", "point", "["});
        WriteItemsInParallel(
            context, out, count, 75, 25, [&](int64_t begin, int64_t end, std::string& text) {
                for (int64_t item = begin; item < end; ++item) {
                    const TriangleTexCoords& c = model.TexCoords[entryOf(item)];
                    const double corners[3][2] = {{c.U0, c.V0}, {c.U1, c.V1}, {c.U2, c.V2}};
                    for (int j = 0; j < 3; ++j) {
                        AppendGeneral8Text(text, corners[j][0]);
                        text += ' ';
                        AppendGeneral8Text(text, corners[j][1]);
                        text += j < 2 ? ",\r\n" : separator(item);
                    }
                }
            });
        PutLines(out, {"]", "}"});
    }
    // Closes the IndexedFaceSet and the Shape opened in the earlier steps.
    if (SetProgress(context, "Closure "))
        PutLines(out, {"}", "}"});

    return FinishExport(context, out, "WRL File Export Completed");
}

} // namespace builder
