#include "scanner/preview/objExporterPM.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "common/FileCopy.h"
#include "common/MakerInfo.h"
#include "common/MessageSink.h"
#include "common/NumberFormat.h"

using namespace common;

namespace scanner {

namespace {

// The files' text, built in memory: both files are written whole before either replaces an old
// one. Lines end with CR LF.
class ObjText {
public:
    explicit ObjText(std::size_t expectedBytes = 0) { m_text.reserve(expectedBytes); }

    ObjText& Put(std::string_view text)
    {
        m_text.append(text);
        return *this;
    }
    ObjText& Put(char c)
    {
        m_text.push_back(c);
        return *this;
    }
    ObjText& Int(int64_t value)
    {
        char buf[kMaxNumberText];
        return Put(std::string_view(buf, FormatIntTo(buf, value)));
    }
    ObjText& General12(double value)
    {
        char buf[kMaxNumberText];
        return Put(std::string_view(buf, FormatGeneral12To(buf, value)));
    }
    ObjText& General15(double value)
    {
        char buf[kMaxNumberText];
        return Put(std::string_view(buf, FormatGeneral15To(buf, value)));
    }
    ObjText& EndLine() { return Put("\r\n"); }

    // Hands the text over; the builder is empty afterwards.
    std::string Take() { return std::move(m_text); }

private:
    std::string m_text;
};

// A triangle's three "v" lines and its "f" line take about this many bytes.
constexpr std::size_t kBytesPerTriangle = 160;

void WriteObjHeader(ObjText& obj, const std::filesystem::path& objPath)
{
    obj.Put("#Created with Harbelt Pelmora 3D Circumference Scanner V2, ")
        .Put(kMakerWebHost)
        .EndLine();
    obj.Put("mtllib ").Put(ObjMaterialPath(objPath).filename().string()).EndLine();
}

void PutVertex(ObjText& obj, const PreviewVector& v)
{
    obj.Put("v ").General12(v.X).Put(' ').General12(v.Y).Put(' ').General12(v.Z).EndLine();
}

// The triangles before the list's end entry; the list's length bounds them too.
std::size_t TriangleCount(const ScannerStore& store)
{
    std::size_t count = 0;
    while (count < store.PreviewTriangles.size() && !IsPreviewEnd(store.PreviewTriangles[count]))
        ++count;
    return count;
}

void WriteObjVertices(ObjText& obj, const ScannerStore& store, std::size_t triangles)
{
    for (std::size_t k = 0; k < triangles; ++k) {
        const PreviewTriangle& t = store.PreviewTriangles[k];
        PutVertex(obj, t.Vertex1);
        PutVertex(obj, t.Vertex2);
        PutVertex(obj, t.Vertex3);
    }
}

void WriteObjFaces(ObjText& obj, std::size_t triangles)
{
    for (std::size_t k = 0; k < triangles; ++k) {
        const auto first = static_cast<int64_t>(3 * k + 1);
        obj.Put("f ").Int(first).Put(' ').Int(first + 1).Put(' ').Int(first + 2).EndLine();
    }
}

std::string MaterialText(const std::filesystem::path& objPath, const ObjColor& color)
{
    ObjText mtl;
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
    return mtl.Take();
}

std::string ModelText(const std::filesystem::path& objPath, const ScannerStore& store)
{
    const std::size_t triangles = TriangleCount(store);
    ObjText obj(triangles * kBytesPerTriangle + 256);
    WriteObjHeader(obj, objPath);
    WriteObjVertices(obj, store, triangles);
    obj.Put("usemtl ").Put(ObjMaterialName(objPath)).EndLine();
    WriteObjFaces(obj, triangles);
    return obj.Take();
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

Status ExportPreviewObj(const std::filesystem::path& objPath, const ScannerStore& store,
                        const ObjColor& color, MessageSink& messages)
{
    if (!store.ModelAllocated)
        return Status::Fail("There is no preview model to export.");
    // Both files are written beside their targets first and replace the old pair together, so a
    // failed OBJ file (a full disc) never leaves a new material file beside the old model.
    FileBatch pair;
    FileBatch objOnly;
    FileBatch* batch = &pair;
    if (!pair.AddBytes(ObjMaterialPath(objPath), MaterialText(objPath, color)).ok) {
        // A material file that cannot be written still lets the model be written, alone.
        messages.ShowMessage("Could Not Save OBJ MTL File", MessageIcon::Error);
        batch = &objOnly;
    }
    if (Status added = batch->AddBytes(objPath, ModelText(objPath, store)); !added.ok) {
        messages.ShowMessage("Could Not Save OBJ File", MessageIcon::Error);
        return added;
    }
    return batch->Commit();
}

} // namespace scanner
