/*
 * Checks the DXF writer through the shared fixture helpers. Each test fills a ResourceStore with
 * triangles, runs the writer that kDxfWriter describes, and compares the file text or its CRLF
 * lines with the expected layout. The table test covers empty, hidden-only and mixed inputs. The
 * other tests check the code order inside each face, the stop at a triangle whose Frame is
 * kNothing, equal bytes on one and eight threads, failure to create, cancellation, and a read-back
 * by the assimp tool.
 */
#include "builder/core/clsDXFExporterPM.h"

#include <gtest/gtest.h>

#include "common/MakerInfo.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

namespace {

// Pairs ExportDxf with the extension, the failure box text and icon, and the status texts in
// order, which the shared job checks compare against what the run showed.
const ModelWriter kDxfWriter{ExportDxf,
                             ".dxf",
                             "DXF File Export Failed",
                             MessageIcon::Error,
                             {"Header ", "Vertices ", "DXF File Export Completed"}};

// Six CRLF lines: the 999 comment code and its text, then the 0/SECTION and 2/ENTITIES pairs. The
// header count of 6 used below comes from this.
const std::string kHeader = std::string("999\r\nHarbelt Pelmora V2 3D Scanner ") + kMakerWebHost +
                            "\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n";
// Four lines, which is where the footer count of 4 used below comes from.
const std::string kFooter = "0\r\nENDSEC\r\n0\r\nEOF\r\n";

// Lines of one entity per code/value pair, as DXF lays them out.
constexpr std::size_t kLinesPerFace = 30;

// expectedEntities holds only the face lines; the test wraps them in kHeader and kFooter before
// comparing.
struct DxfCase {
    const char* what;
    std::vector<FixtureTriangle> triangles;
    std::string expectedEntities;
};

class ExportDxfFile : public ::testing::TestWithParam<DxfCase> {};

TEST_P(ExportDxfFile, WritesOneFaceEntityPerVisibleTriangle)
{
    const DxfCase& c = GetParam();
    SCOPED_TRACE(c.what);
    ResourceStore store;
    SetModelTriangles(store, c.triangles);
    TempDir dir;
    EXPECT_EQ(ExportAndCheckJob(kDxfWriter, store, dir / "model.dxf"),
              kHeader + c.expectedEntities + kFooter);
}

// In the third case the first triangle is hidden and gives no face. In the second, y 2 is written
// as -2, and the fourth corner (13/23/33) repeats the third (0, -3, 1). In the last, 1.5e-5 prints
// as 1.5E-005, y -0.5 negates to 0.5, and 2e9 prints as 2E009.
INSTANTIATE_TEST_SUITE_P(
    Table, ExportDxfFile,
    ::testing::Values(DxfCase{"no triangles", {}, ""},
                      DxfCase{"only hidden triangles",
                              {MakeFixtureTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false)},
                              ""},
                      DxfCase{
                          "y negated, the fourth corner repeats the third, hidden ones left out",
                          {MakeFixtureTriangle({9, 9, 9}, {8, 8, 8}, {9, 8, 7}, false),
                           MakeFixtureTriangle({0, 2, 0}, {1, 2, 0}, {0, 3, 1}),
                           MakeFixtureTriangle({1.5e-5, -0.5, 2e9}, {0, 0, 0}, {1, 0, 0})},
                          "0\r\n3DFACE\r\n8\r\n1\r\n62\r\n1\r\n"
                          "10\r\n0\r\n20\r\n-2\r\n30\r\n0\r\n"
                          "11\r\n1\r\n21\r\n-2\r\n31\r\n0\r\n"
                          "12\r\n0\r\n22\r\n-3\r\n32\r\n1\r\n"
                          "13\r\n0\r\n23\r\n-3\r\n33\r\n1\r\n"
                          "0\r\n3DFACE\r\n8\r\n1\r\n62\r\n1\r\n"
                          "10\r\n1.5E-005\r\n20\r\n0.5\r\n30\r\n2E009\r\n"
                          "11\r\n0\r\n21\r\n0\r\n31\r\n0\r\n"
                          "12\r\n1\r\n22\r\n0\r\n32\r\n0\r\n"
                          "13\r\n1\r\n23\r\n0\r\n33\r\n0\r\n"}),
    CaseNameFrom<&DxfCase::what>());

// The box gives 12 faces of 30 lines each. Pair p starts at offset 2p inside its face, so pair 14
// (code 33) is at offset 28 and its value is at offset 29.
TEST(ExportDxf, EveryFaceHasFifteenCodeValuePairs)
{
    ResourceStore store;
    SetModelTriangles(store, ClosedBoxWithHiddenTriangles());
    TempDir dir;
    const std::vector<std::string> lines =
        SplitCrLfLines(ExportAndCheckJob(kDxfWriter, store, dir / "box.dxf"));
    const std::size_t headerLines = 6, footerLines = 4;
    // 6 + 12 × 30 + 4 = 370 lines, with nothing between the faces.
    ASSERT_EQ(lines.size(), headerLines + 12 * kLinesPerFace + footerLines);
    const char* const codes[] = {"0",  "8",  "62", "10", "20", "30", "11", "21",
                                 "31", "12", "22", "32", "13", "23", "33"};
    for (std::size_t face = 0; face < 12; ++face) {
        for (std::size_t pair = 0; pair < std::size(codes); ++pair)
            EXPECT_EQ(lines[headerLines + face * kLinesPerFace + 2 * pair], codes[pair])
                << "face " << face << ", pair " << pair;
    }
}

TEST(ExportDxf, StopsAtTheEndMark)
{
    ResourceStore store;
    SetModelTriangles(store, {MakeFixtureTriangle({1, 1, 1}, {2, 1, 1}, {1, 2, 1}),
                              MakeFixtureTriangle({4, 4, 4}, {5, 4, 4}, {4, 5, 4})});
    // Marking the second triangle's Frame as kNothing ends the export there, so only the first
    // face is written: 6 + 30 + 4 = 40 lines.
    store.model.TriangleInfos[1].Frame = kNothing;
    TempDir dir;
    EXPECT_EQ(SplitCrLfLines(ExportAndCheckJob(kDxfWriter, store, dir / "a.dxf")).size(),
              6u + kLinesPerFace + 4u);
}

TEST(ExportDxf, OneAndEightThreadsWriteTheSameFile)
{
    ResourceStore store;
    SetModelTriangles(store, VariedTriangles(100000, 3));
    const std::string bytes = ExpectSameBytesOnOneAndEightThreads(kDxfWriter, store);
    // The count expects 100000/3 = 33333 triangles left out, so 66667 faces. That gives 10 + 30 ×
    // 66667 = 2000020 line ends, with the file still closed by the footer.
    EXPECT_EQ(CountCrLf(bytes), 10u + kLinesPerFace * (100000u - 100000u / 3u));
    EXPECT_TRUE(bytes.ends_with("0\r\nENDSEC\r\n0\r\nEOF\r\n"));
}

TEST(ExportDxf, FailureToCreateShowsErrorBoxAndLeavesNoTrace)
{
    ResourceStore store;
    SetModelTriangles(store, ClosedBoxWithHiddenTriangles());
    ExpectCreateFailuresLeaveNoTrace(kDxfWriter, store);
}

TEST(ExportDxf, CancelKeepsTheOldFile)
{
    ResourceStore store;
    SetModelTriangles(store, VariedTriangles(kTrianglesForTwoChunks, 0));
    // Each cancel point must leave the target file as it was before the export.
    for (const int cancelAfter : {0, 1, 3}) {
        SCOPED_TRACE(cancelAfter);
        ExpectCancelKeepsTarget(kDxfWriter, store, cancelAfter);
    }
}

TEST(ExportDxfClients, AssimpReadsTheVisibleFaces)
{
    ResourceStore store;
    SetModelTriangles(store, ClosedBoxWithHiddenTriangles());
    TempDir dir;
    const std::filesystem::path target = dir / "box.dxf";
    ExportAndCheckJob(kDxfWriter, store, target);

    const ToolResult assimp = RunTool({"assimp", "info", target.string()});
    // A missing tool skips the test instead of failing it.
    if (!assimp.started)
        GTEST_SKIP() << "assimp (assimp-utils) is not installed; scripts/install-deps.sh "
                        "installs it";
    EXPECT_EQ(assimp.exitCode, 0) << assimp.output;
    // Only the 12 visible faces of the box reach the reader; the hidden triangles are not in the
    // file.
    EXPECT_EQ(NumberAfterLabel(assimp.output, "\nFaces:"), 12) << assimp.output;
}

} // namespace
