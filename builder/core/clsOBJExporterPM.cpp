/*
 * Writes the visible triangles of the model as an OBJ file together with a one-material MTL file,
 * whose map_Kd line names a texture with the same stem and a .jpg extension. The triangles are
 * chosen once, and every section walks that same list, so the ordinals of vertices, texture
 * coordinates and normals match the face lines. Each section runs only when its SetProgress step
 * was not cancelled, and it is formatted in parallel over its own quarter of the bar. The OBJ file
 * is finished first; the MTL file is committed only after that succeeds, and it is discarded when
 * the OBJ file cannot be opened or finished.
 */
#include "builder/core/clsOBJExporterPM.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "builder/core/clsTextEscaping.h"
#include "common/MakerInfo.h"
#include "common/NumberFormat.h"

using namespace common;

namespace builder {

namespace {

// The ambient, specular, shininess and illumination values are fixed. Only the diffuse colour and
// the dissolve value come from the surface colour, each in the 15-digit general form.
void WriteMtl(TextWriter& mtl, const ColorEntity& surface, const std::string& materialName,
              const std::string& textureName, bool withTexture)
{
    mtl.Put(" ").EndLine();
    mtl.Put("newmtl ").Put(materialName).EndLine();
    mtl.Put("Ka 0.35 0.35 0.35 1").EndLine();
    mtl.Put("Kd ").General15(surface.Red).Put(" ").General15(surface.Green).Put(" ");
    mtl.General15(surface.Blue).Put(" 1").EndLine();
    mtl.Put("Ks 0.5 0.5 0.5 1").EndLine();
    mtl.Put("d ").General15(surface.Alpha).EndLine();
    mtl.Put("Ns 0.2").EndLine();
    mtl.Put("illum 2").EndLine();
    if (withTexture)
        mtl.Put("map_Kd ").Put(textureName).EndLine();
}

} // namespace

Status ExportObj(const std::filesystem::path& fileName, const ResourceStore& store,
                 ExportContext& context, bool withTexture)
{
    const TriangleModel& model = store.model;
    const int64_t entries = ExportEntriesToWalk(store, withTexture);
    const std::vector<int32_t> visible = VisibleTriangleEntries(store, entries);
    const auto count = static_cast<int64_t>(visible.size());

    std::filesystem::path mtlPath = fileName;
    mtlPath.replace_extension(".mtl");
    std::filesystem::path texturePath = fileName;
    texturePath.replace_extension(".jpg");
    // OBJ and MTL have no quoting: a name runs to the end of its line, so only what would end
    // the line must go. Control characters become '_'; the bytes of the name stay otherwise.
    const std::string materialName = OneLineText(fileName.stem().string(), '_', false);
    const std::string mtlName = OneLineText(mtlPath.filename().string(), '_', false);
    const std::string textureName = OneLineText(texturePath.filename().string(), '_', false);

    // The material file is prepared whatever the cancel flag says; it is only kept together with
    // a complete OBJ file.
    SetProgress(context, "Creating MTL File ");
    TextWriter mtl;
    const Status mtlOpened =
        OpenExportFile(context, mtl, mtlPath, "OBJ MTL File Saving Failed", MessageIcon::Error);
    if (mtlOpened.ok)
        WriteMtl(mtl, store.settings.ColorSettings.Surface, materialName, textureName, withTexture);

    TextWriter out;
    if (Status opened =
            OpenExportFile(context, out, fileName, "OBJ File Saving Failed", MessageIcon::Error);
        !opened.ok) {
        // When the OBJ file cannot be opened, the prepared material file is dropped, so no MTL
        // file is left without its OBJ file.
        mtl.Discard();
        return opened;
    }

    // Maps an output ordinal to the index of its triangle in the model arrays. The arrays are safe
    // to index because `visible` only holds entries below ExportEntriesToWalk.
    const auto entryOf = [&visible](int64_t item) {
        return static_cast<std::size_t>(visible[static_cast<std::size_t>(item)]);
    };

    if (SetProgress(context, "Header ")) {
        out.Put("#Created with Harbelt Pelmora 3D Circumference Scanner V2, ")
            .Put(kMakerWebHost)
            .EndLine();
        out.Put("mtllib ").Put(mtlName).EndLine();
    }
    if (SetProgress(context, "Vertices ")) {
        // Moves the bar from 0 to 25 and writes three "v" lines per visible triangle, so the
        // vertex ordinals run 1, 2, 3 for the first triangle.
        WriteItemsInParallel(
            context, out, count, 0, 25, [&](int64_t begin, int64_t end, std::string& text) {
                for (int64_t item = begin; item < end; ++item) {
                    const TriangleVertices& v = model.ModelVertices[entryOf(item)];
                    const double corners[3][3] = {
                        {v.X0, v.Y0, v.Z0}, {v.X1, v.Y1, v.Z1}, {v.X2, v.Y2, v.Z2}};
                    for (const auto& corner : corners) {
                        text += "v ";
                        AppendGeneral8Text(text, corner[0]);
                        text += ' ';
                        AppendGeneral8Text(text, corner[1]);
                        text += ' ';
                        AppendGeneral8Text(text, corner[2]);
                        text += "\r\n";
                    }
                }
            });
    }
    // Without texture this section is skipped and the bar stays at 25 until the normals move it on
    // from 50.
    if (withTexture && SetProgress(context, "Texture Coords ")) {
        WriteItemsInParallel(
            context, out, count, 25, 25, [&](int64_t begin, int64_t end, std::string& text) {
                for (int64_t item = begin; item < end; ++item) {
                    const TriangleTexCoords& c = model.TexCoords[entryOf(item)];
                    const double corners[3][2] = {{c.U0, c.V0}, {c.U1, c.V1}, {c.U2, c.V2}};
                    for (const auto& corner : corners) {
                        text += "vt ";
                        AppendGeneral8Text(text, corner[0]);
                        text += ' ';
                        AppendGeneral8Text(text, corner[1]);
                        text += "\r\n";
                    }
                }
            });
    }
    if (SetProgress(context, "Normals ")) {
        // Writes one "vn" line per triangle, so normal ordinal n belongs to output triangle n.
        WriteItemsInParallel(context, out, count, 50, 25,
                             [&](int64_t begin, int64_t end, std::string& text) {
                                 for (int64_t item = begin; item < end; ++item) {
                                     const FaceNormal& n = model.FaceNormals[entryOf(item)];
                                     text += "vn ";
                                     AppendGeneral8Text(text, n.NX);
                                     text += ' ';
                                     AppendGeneral8Text(text, n.NY);
                                     text += ' ';
                                     AppendGeneral8Text(text, n.NZ);
                                     text += "\r\n";
                                 }
                             });
    }
    if (SetProgress(context, "Indices ")) {
        // The usemtl line is written directly to the file before the face chunks, so it comes
        // first in the face section.
        out.Put("usemtl ").Put(materialName).EndLine();
        WriteItemsInParallel(context, out, count, 75, 25,
                             [&](int64_t begin, int64_t end, std::string& text) {
                                 for (int64_t item = begin; item < end; ++item) {
                                     // OBJ indices start at 1; each written triangle owns three
                                     // vertices (and texture coordinates) of its own and the normal
                                     // with its own ordinal.
                                     const int64_t n = item + 1;
                                     // For example, item 0 gives n=1 and k=1, which writes "f
                                     // 1/1/1 2/2/1 3/3/1". Item 1 gives k=4 and writes "f 4/4/2
                                     // 5/5/2 6/6/2". Without texture the first line is "f 1//1
                                     // 2//1 3//1".
                                     const int64_t k = 3 * n - 2;
                                     text += 'f';
                                     for (int64_t j = 0; j < 3; ++j) {
                                         text += ' ';
                                         AppendIntText(text, k + j);
                                         if (withTexture) {
                                             text += '/';
                                             AppendIntText(text, k + j);
                                             text += '/';
                                         } else {
                                             text += "//";
                                         }
                                         AppendIntText(text, n);
                                     }
                                     text += "\r\n";
                                 }
                             });
    }
    // The result is ignored, because FinishExport reads the cancel flag itself.
    SetProgress(context, "Closure ");

    Status finished = FinishExport(context, out, "OBJ File Export Completed");
    // A cancelled job or a failed commit of the OBJ file drops the material file as well.
    if (!finished.ok) {
        mtl.Discard();
        return finished;
    }
    // The OBJ file is already committed here; the MTL open failure, whose box was shown earlier,
    // becomes the result.
    if (!mtlOpened.ok)
        return mtlOpened;
    Status mtlCommitted = mtl.Commit();
    if (!mtlCommitted.ok)
        context.messages.ShowMessage("OBJ MTL File Saving Failed", MessageIcon::Error);
    return mtlCommitted;
}

} // namespace builder
