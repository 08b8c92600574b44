/*
 * Checks the ASCII STL exporter. The file holds a solid OBJECT line, seven lines per visible
 * triangle carrying the stored face normal and the three vertices, and an endsolid OBJECT line.
 * Table cases pin the exact bytes. Further tests show where the triangle walk stops, that one and
 * eight threads produce the same bytes, and that failed creation or cancelling leave no trace. A
 * last test runs two external STL readers on a closed box and skips itself when they cannot be
 * started.
 */
#include "builder/core/clsSTLExporterPM.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

namespace {

// Writer description for the shared helpers; failures show a warning box.
const ModelWriter kStlWriter{ExportStl,
                             ".stl",
                             "STL File Export Failed",
                             MessageIcon::Warning,
                             {"Header ", "Vertices ", "STL File Export Completed"}};

// Returns a changed copy, so a fixture triangle can be given any stored normal inside an
// initializer list.
FixtureTriangle WithNormal(FixtureTriangle t, double nx, double ny, double nz)
{
    t.normal = {nx, ny, nz};
    return t;
}

struct StlCase {
    const char* what;
    std::vector<FixtureTriangle> triangles;
    std::string expected;
};

class ExportStlFile : public ::testing::TestWithParam<StlCase> {};

TEST_P(ExportStlFile, WritesSevenLinesPerVisibleTriangle)
{
    const StlCase& c = GetParam();
    SCOPED_TRACE(c.what);
    ResourceStore store;
    SetModelTriangles(store, c.triangles);
    TempDir dir;
    EXPECT_EQ(ExportAndCheckJob(kStlWriter, store, dir / "model.stl"), c.expected);
}

// The third case shows that the written normal is the stored one, here 0, -0.70710678, 1.5e-5,
// rather than one computed from the corners. Small values take the same E-005 form as in the other
// exporters.
INSTANTIATE_TEST_SUITE_P(
    Table, ExportStlFile,
    ::testing::Values(StlCase{"no triangles", {}, "solid OBJECT\r\nendsolid OBJECT\r\n"},
                      StlCase{"only hidden triangles",
                              {MakeFixtureTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false)},
                              "solid OBJECT\r\nendsolid OBJECT\r\n"},
                      StlCase{"hidden between visible; the stored normal is written as it is",
                              {WithNormal(MakeFixtureTriangle({0, 2, 0}, {1, 2, 0}, {0, 3, 1}), 0,
                                          -0.70710678, 1.5e-5),
                               MakeFixtureTriangle({9, 9, 9}, {8, 8, 8}, {9, 8, 7}, false),
                               MakeFixtureTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0})},
                              "solid OBJECT\r\n"
                              "facet normal 0 -0.70710678 1.5E-005\r\n"
                              "outer loop\r\n"
                              "vertex 0 2 0\r\n"
                              "vertex 1 2 0\r\n"
                              "vertex 0 3 1\r\n"
                              "endloop\r\n"
                              "endfacet\r\n"
                              "facet normal 0 0 1\r\n"
                              "outer loop\r\n"
                              "vertex 0 0 0\r\n"
                              "vertex 1 0 0\r\n"
                              "vertex 0 1 0\r\n"
                              "endloop\r\n"
                              "endfacet\r\n"
                              "endsolid OBJECT\r\n"}),
    CaseNameFrom<&StlCase::what>());

TEST(ExportStl, StopsAtTheEndMarkAndAtTheShortestArray)
{
    ResourceStore store;
    SetModelTriangles(store, {MakeFixtureTriangle({1, 1, 1}, {2, 1, 1}, {1, 2, 1}),
                              MakeFixtureTriangle({4, 4, 4}, {5, 4, 4}, {4, 5, 4}),
                              MakeFixtureTriangle({7, 7, 7}, {8, 7, 7}, {7, 8, 7})});
    // An end mark on the third entry leaves two facets: 2 solid lines plus 2 * 7 = 16 lines.
    store.model.TriangleInfos[2].Frame = kNothing;
    TempDir dir;
    const std::string twoFacets = ExportAndCheckJob(kStlWriter, store, dir / "a.stl");
    EXPECT_EQ(SplitCrLfLines(twoFacets).size(), 2u + 2u * 7u);

    // The normals array ends after the first triangle: nothing is read beyond it.
    store.model.FaceNormals.resize(1, FaceNormal{});
    // The end mark stays, but the shorter normals array now ends the walk after one facet: 2 + 7 =
    // 9 lines.
    const std::string oneFacet = ExportAndCheckJob(kStlWriter, store, dir / "b.stl");
    EXPECT_EQ(SplitCrLfLines(oneFacet).size(), 2u + 7u);
}

TEST(ExportStl, OneAndEightThreadsWriteTheSameFile)
{
    ResourceStore store;
    SetModelTriangles(store, VariedTriangles(100000, 5));
    const std::string bytes = ExpectSameBytesOnOneAndEightThreads(kStlWriter, store);
    // The count assumes 100000 / 5 = 20000 hidden triangles, which leaves 80000 facets and 2 + 7 *
    // 80000 = 560002 line ends.
    EXPECT_EQ(CountCrLf(bytes), 2u + 7u * (100000u - 100000u / 5u));
    // The file ends with the last facet followed directly by endsolid, with nothing after its
    // CRLF.
    EXPECT_TRUE(bytes.ends_with("endfacet\r\nendsolid OBJECT\r\n"));
}

TEST(ExportStl, FailureToCreateShowsWarningBoxAndLeavesNoTrace)
{
    ResourceStore store;
    SetModelTriangles(store, ClosedBoxWithHiddenTriangles());
    ExpectCreateFailuresLeaveNoTrace(kStlWriter, store);
}

TEST(ExportStl, CancelKeepsTheOldFile)
{
    ResourceStore store;
    SetModelTriangles(store, VariedTriangles(kTrianglesForTwoChunks, 0));
    // Three cancel points are checked on the same two-chunk model: before the job, after the first
    // progress call, and after the third.
    for (const int cancelAfter : {0, 1, 3}) {
        SCOPED_TRACE(cancelAfter);
        ExpectCancelKeepsTarget(kStlWriter, store, cancelAfter);
    }
}

// Other programs must read what we write: the closed box, with hidden triangles among its
// faces, arrives as its twelve facets.
TEST(ExportStlClients, AssimpAndAdmeshReadTheVisibleFacets)
{
    ResourceStore store;
    SetModelTriangles(store, ClosedBoxWithHiddenTriangles());
    TempDir dir;
    const std::filesystem::path target = dir / "box.stl";
    ExportAndCheckJob(kStlWriter, store, target);

    const ToolResult assimp = RunTool({"assimp", "info", target.string()});
    const ToolResult admesh = RunTool({"admesh", target.string()});
    // If either reader cannot be started, the test is skipped rather than failed.
    if (!assimp.started || !admesh.started)
        GTEST_SKIP() << "assimp (assimp-utils) or admesh is not installed; "
                        "scripts/install-deps.sh installs them";
    EXPECT_EQ(assimp.exitCode, 0) << assimp.output;
    // The reader's face count must equal the box's twelve visible facets; the hidden ones are not
    // in the file.
    EXPECT_EQ(NumberAfterLabel(assimp.output, "\nFaces:"), 12) << assimp.output;
    EXPECT_EQ(admesh.exitCode, 0) << admesh.output;
    // The second reader must recognise the file as ASCII STL rather than binary.
    EXPECT_NE(admesh.output.find("ASCII STL"), std::string::npos) << admesh.output;
    // The first column is the file as read, before admesh's own repairs.
    EXPECT_EQ(NumberAfterLabel(admesh.output, "Number of facets"), 12) << admesh.output;
    // No disconnected facets: as read from the file, the box's facets join along their edges.
    EXPECT_EQ(NumberAfterLabel(admesh.output, "Total disconnected facets"), 0) << admesh.output;
}

} // namespace
