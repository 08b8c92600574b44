// The preview's OBJ and MTL export.
#include "scanner/preview/objExporterPM.h"

#include <gtest/gtest.h>

#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace scanner;

namespace {

// Builds a triangle with an upward normal and Frame 0; the expected files show only the three
// corners reach the OBJ, with no normal lines.
PreviewTriangle Triangle(PreviewVector a, PreviewVector b, PreviewVector c)
{
    PreviewTriangle t;
    t.Normal = {0, 0, 1};
    t.Vertex1 = a;
    t.Vertex2 = b;
    t.Vertex3 = c;
    t.Frame = 0;
    return t;
}

// With endEntry the list closes with a default-constructed triangle, the end entry the export
// stops at; passing false gives a list that must end at its length instead.
ScannerStore ListOf(std::vector<PreviewTriangle> triangles, bool endEntry = true)
{
    ScannerStore store;
    if (endEntry)
        triangles.push_back(PreviewTriangle{});
    store.PreviewTriangles = std::move(triangles);
    store.ModelAllocated = true;
    return store;
}

// Kd takes the first three components with alpha written as 1 ("Kd 0.5 1 0.25 1"), and d takes the
// last one ("d 0.75").
const ObjColor kColor{0.5, 1, 0.25, 0.75};

// Each test gets a fresh temporary folder and a sink that records the messages the export reports.
class ObjExport : public ::testing::Test {
protected:
    TempDir dir;
    RecordingMessageSink messages;
};

TEST_F(ObjExport, WritesEachTriangleAsThreeVerticesAndAFaceWithItsMaterial)
{
    // Vertices are numbered from 1 across the whole file, so the second face is "f 4 5 6"; 1e-5 is
    // written as 1E-05, and 123456789012345 keeps twelve significant digits as 1.23456789012E14.
    const ScannerStore store =
        ListOf({Triangle({1, 2, 3}, {-0.5, 1e-5, 123456789012345.0}, {0, 0, 0}),
                Triangle({4, 5, 6}, {7, 8, 9}, {10, 11, 12.25})});
    ASSERT_TRUE(ExportPreviewObj(dir / "cup.obj", store, kColor, messages).ok);

    EXPECT_EQ(ReadFileBytes(dir / "cup.obj"),
              "#Created with Harbelt Pelmora 3D Circumference Scanner V2, www.pelmora.example\r\n"
              "mtllib cup.mtl\r\n"
              "v 1 2 3\r\nv -0.5 1E-05 1.23456789012E14\r\nv 0 0 0\r\n"
              "v 4 5 6\r\nv 7 8 9\r\nv 10 11 12.25\r\n"
              "usemtl cup\r\n"
              "f 1 2 3\r\nf 4 5 6\r\n");
    // Only Kd and d come from kColor; Ka, Ks, Ns and illum do not depend on the colour passed.
    EXPECT_EQ(ReadFileBytes(dir / "cup.mtl"), " \r\nnewmtl cup\r\nKa 0.35 0.35 0.35 1\r\n"
                                              "Kd 0.5 1 0.25 1\r\nKs 0.5 0.5 0.5 1\r\nd 0.75\r\n"
                                              "Ns 0.2\r\nillum 2\r\n");
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(ObjExport, ADottedNameKeepsItsDotsInEveryName)
{
    // Only the final ".obj" is replaced, so the MTL file, the mtllib line and the material name
    // all keep the inner ".v2".
    ASSERT_TRUE(ExportPreviewObj(dir / "cup.v2.obj", ListOf({}), kColor, messages).ok);
    EXPECT_TRUE(std::filesystem::exists(dir / "cup.v2.mtl"));
    const std::string obj = ReadFileBytes(dir / "cup.v2.obj");
    EXPECT_NE(obj.find("\r\nmtllib cup.v2.mtl\r\n"), std::string::npos);
    // No triangle: the header and the material line only.
    EXPECT_EQ(obj.substr(obj.find("mtllib")), "mtllib cup.v2.mtl\r\nusemtl cup.v2\r\n");
    EXPECT_NE(ReadFileBytes(dir / "cup.v2.mtl").find("newmtl cup.v2\r\n"), std::string::npos);
}

TEST_F(ObjExport, AListWithoutEndEntryEndsAtItsLength)
{
    const ScannerStore store = ListOf({Triangle({1, 1, 1}, {2, 2, 2}, {3, 3, 3})}, false);
    ASSERT_TRUE(ExportPreviewObj(dir / "a.obj", store, kColor, messages).ok);
    const std::string obj = ReadFileBytes(dir / "a.obj");
    EXPECT_EQ(obj.substr(obj.find("usemtl")), "usemtl a\r\nf 1 2 3\r\n");
}

TEST_F(ObjExport, WithoutAPreviewModelNothingIsWrittenAndAnOldFileStays)
{
    // The default store holds no model, so the export fails before touching any file: the old OBJ
    // keeps "old" and no MTL appears.
    WriteFileBytes(dir / "old.obj", "old");
    ScannerStore store;
    EXPECT_FALSE(ExportPreviewObj(dir / "old.obj", store, kColor, messages).ok);
    EXPECT_EQ(ReadFileBytes(dir / "old.obj"), "old");
    EXPECT_FALSE(std::filesystem::exists(dir / "old.mtl"));
}

TEST_F(ObjExport, AMaterialFileThatCannotBeWrittenStillLetsTheObjFileBeWritten)
{
    // The MTL write fails and is reported, yet the result stays ok and the OBJ still holds the
    // face.
    std::filesystem::create_directory(dir / "m.mtl"); // a folder where the file would go
    const ScannerStore store = ListOf({Triangle({1, 1, 1}, {2, 2, 2}, {3, 3, 3})});
    EXPECT_TRUE(ExportPreviewObj(dir / "m.obj", store, kColor, messages).ok);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Could Not Save OBJ MTL File"});
    EXPECT_NE(ReadFileBytes(dir / "m.obj").find("f 1 2 3"), std::string::npos);
}

TEST_F(ObjExport, AnObjFileThatCannotBeCreatedFails)
{
    const ScannerStore store = ListOf({Triangle({1, 1, 1}, {2, 2, 2}, {3, 3, 3})});
    // The missing folder makes both writes fail; the messages come MTL first, then OBJ, and only
    // the OBJ failure makes the result not ok.
    EXPECT_FALSE(ExportPreviewObj(dir / "missing" / "m.obj", store, kColor, messages).ok);
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"Could Not Save OBJ MTL File", "Could Not Save OBJ File"}));
}

} // namespace
