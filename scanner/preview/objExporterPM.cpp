#include "scanner/preview/objExporterPM.h"

#include <string>

#include "common/MakerInfo.h"
#include "common/MessageSink.h"
#include "common/NumberFormat.h"
#include "common/TextWriter.h"

using namespace common;

namespace scanner {

namespace {

void WriteObjHeader(TextWriter& obj, const std::filesystem::path& objPath)
{
    obj.Put("#Created with Harbelt Pelmora 3D Circumference Scanner V2, ")
        .Put(kMakerWebHost)
        .EndLine();
    obj.Put("mtllib ").Put(ObjMaterialPath(objPath).filename().string()).EndLine();
}

void PutVertex(TextWriter& obj, const PreviewVector& v)
{
    obj.Put("v ")
        .Put(FormatGeneral12(v.X))
        .Put(' ')
        .Put(FormatGeneral12(v.Y))
        .Put(' ')
        .Put(FormatGeneral12(v.Z))
        .EndLine();
}

// The triangles before the list's end entry; the list's length bounds them too.
std::size_t TriangleCount(const ScannerStore& store)
{
    std::size_t count = 0;
    while (count < store.PreviewTriangles.size() && !IsPreviewEnd(store.PreviewTriangles[count]))
        ++count;
    return count;
}

void WriteObjVertices(TextWriter& obj, const ScannerStore& store, std::size_t triangles)
{
    for (std::size_t k = 0; k < triangles; ++k) {
        const PreviewTriangle& t = store.PreviewTriangles[k];
        PutVertex(obj, t.Vertex1);
        PutVertex(obj, t.Vertex2);
        PutVertex(obj, t.Vertex3);
    }
}

void WriteObjFaces(TextWriter& obj, std::size_t triangles)
{
    for (std::size_t k = 0; k < triangles; ++k) {
        const auto first = static_cast<int64_t>(3 * k + 1);
        obj.Put("f ").Int(first).Put(' ').Int(first + 1).Put(' ').Int(first + 2).EndLine();
    }
}

} // namespace

std::filesystem::path ObjMaterialPath(const std::filesystem::path& objPath)
{
    std::filesystem::path material = objPath;
    return material.replace_extension(".mtl");
}

std::string ObjMaterialName(const std::filesystem::path& objPath)
{
    return objPath.stem().string();
}

Status WriteObjMaterial(const std::filesystem::path& objPath, const ObjColor& color)
{
    TextWriter mtl;
    Status status = mtl.Open(ObjMaterialPath(objPath));
    if (!status.ok)
        return status;
    mtl.Put(' ').EndLine();
    mtl.Put("newmtl ").Put(ObjMaterialName(objPath)).EndLine();
    mtl.Put("Ka 0.35 0.35 0.35 1").EndLine();
    mtl.Put("Kd ")
        .General15(color.red)
        .Put(' ')
        .General15(color.green)
        .Put(' ')
        .General15(color.blue)
        .Put(" 1")
        .EndLine();
    mtl.Put("Ks 0.5 0.5 0.5 1").EndLine();
    mtl.Put("d ").General15(color.alpha).EndLine();
    mtl.Put("Ns 0.2").EndLine();
    mtl.Put("illum 2").EndLine();
    return mtl.Commit();
}

Status ExportPreviewObj(const std::filesystem::path& objPath, const ScannerStore& store,
                        const ObjColor& color, MessageSink& messages)
{
    if (!store.ModelAllocated)
        return Status::Fail("There is no preview model to export.");
    if (!WriteObjMaterial(objPath, color).ok)
        messages.ShowMessage("Could Not Save OBJ MTL File", MessageIcon::Error);
    TextWriter obj;
    const Status opened = obj.Open(objPath);
    if (!opened.ok) {
        messages.ShowMessage("Could Not Save OBJ File", MessageIcon::Error);
        return opened;
    }
    const std::size_t triangles = TriangleCount(store);
    WriteObjHeader(obj, objPath);
    WriteObjVertices(obj, store, triangles);
    obj.Put("usemtl ").Put(ObjMaterialName(objPath)).EndLine();
    WriteObjFaces(obj, triangles);
    return obj.Commit();
}

} // namespace scanner
