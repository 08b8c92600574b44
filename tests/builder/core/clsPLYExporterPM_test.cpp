/*
 * Checks the PLY exporter. Each visible triangle becomes three unshared vertex lines carrying
 * coordinates and the surface colour as bytes, followed by one face line per triangle with
 * zero-based indices, all under a fourteen-line header whose counts must match those lines. A
 * table of small stores is compared byte for byte, while larger generated stores check counts,
 * thread-independence and the end mark. The shared support helpers drive the failure and cancel
 * cases through kPlyWriter, and assimp, when installed, confirms that an outside reader sees the
 * right face count.
 */
#include "builder/core/clsPLYExporterPM.h"

#include <gtest/gtest.h>

#include "common/MakerInfo.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

namespace {

// Bundles ExportPly with its extension, failure box, icon and the status texts expected in order,
// for use by the shared helpers.
const ModelWriter kPlyWriter{ExportPly,
                             ".ply",
                             "PLY File Saving Failed",
                             MessageIcon::Error,
                             {"Header ", "Vertices ", "Indices ", "PLY File Export Completed"}};

// Builds the fourteen-line ASCII header. The vertex and face arguments fill the two element
// counts, which must equal the numbers of lines that follow.
std::string Header(int vertices, int faces)
{
    return "ply\r\n"
           "format ascii 1.0\r\n"
           "comment Created with Harbelt Pelmora 3D Circumference Scanner V2, " +
           std::string(kMakerWebHost) +
           "\r\n"
           "comment Triangle Mesh\r\n"
           "element vertex " +
           std::to_string(vertices) +
           "\r\n"
           "property float x\r\n"
           "property float y\r\n"
           "property float z\r\n"
           "property uchar red\r\n"
           "property uchar green\r\n"
           "property uchar blue\r\n"
           "element face " +
           std::to_string(faces) +
           "\r\n"
           "property list uchar int vertex_index\r\n"
           "end_header\r\n";
}

// Lines before the first vertex line. The element vertex line sits at index 4 and the element face
// line at index 11.
constexpr std::size_t kHeaderLines = 14;

ResourceStore StoreWith(const std::vector<FixtureTriangle>& triangles, double red, double green,
                        double blue)
{
    ResourceStore store;
    SetModelTriangles(store, triangles);
    // Only the first three surface values reach the file, as the red, green and blue bytes.
    store.settings.ColorSettings.Surface = {red, green, blue, 1.0, 0.5, 0.0};
    return store;
}

struct PlyCase {
    const char* what;
    std::vector<FixtureTriangle> triangles;
    double red, green, blue;
    std::string expected;
};

class ExportPlyFile : public ::testing::TestWithParam<PlyCase> {};

TEST_P(ExportPlyFile, WritesUnsharedColouredVerticesAndFaces)
{
    const PlyCase& c = GetParam();
    SCOPED_TRACE(c.what);
    const ResourceStore store = StoreWith(c.triangles, c.red, c.green, c.blue);
    TempDir dir;
    EXPECT_EQ(ExportAndCheckJob(kPlyWriter, store, dir / "model.ply"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExportPlyFile,
    ::testing::Values(PlyCase{"no triangles", {}, 1, 1, 1, Header(0, 0)},
                      PlyCase{"only hidden triangles",
                              {MakeFixtureTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false)},
                              1,
                              1,
                              1,
                              Header(0, 0)},
                      PlyCase{"hidden between visible; colour rounded half to even",
                              {MakeFixtureTriangle({0, 2, 0}, {1, 2, 0}, {0, 3, 1}),
                               MakeFixtureTriangle({9, 9, 9}, {8, 8, 8}, {9, 8, 7}, false),
                               MakeFixtureTriangle({1.5e-5, -0.5, 2e9}, {0, 0, 0}, {1, 0, 0})},
                              48.0 / 255,
                              168.0 / 255,
                              0.5 / 255, // 0.5 rounds to the even 0
                              Header(6, 2) + "0 2 0 48 168 0\r\n"
                                             "1 2 0 48 168 0\r\n"
                                             "0 3 1 48 168 0\r\n"
                                             "1.5E-005 -0.5 2E009 48 168 0\r\n"
                                             "0 0 0 48 168 0\r\n"
                                             "1 0 0 48 168 0\r\n"
                                             "3 0 1 2\r\n"
                                             "3 3 4 5\r\n"},
                      PlyCase{"colours outside 0..1 kept to a byte",
                              {MakeFixtureTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0})},
                              1.5,
                              -0.2,
                              1.5 / 255, // 1.5 rounds to the even 2
                              Header(3, 1) + "0 0 0 255 0 2\r\n"
                                             "1 0 0 255 0 2\r\n"
                                             "0 1 0 255 0 2\r\n"
                                             "3 0 1 2\r\n"}),
    CaseNameFrom<&PlyCase::what>());

// The counts in the header equal the lines that follow, with many triangles hidden; the bar
// stays within 0..100 although most entries of the list are hidden.
TEST(ExportPly, HeaderCountsMatchTheLinesWithHiddenTriangles)
{
    // Every other triangle is hidden, leaving 50000 visible: 150000 vertex lines and 50000 face
    // lines after the header.
    const ResourceStore store = StoreWith(VariedTriangles(100000, 2), 0.2, 0.4, 0.6);
    const int visible = 100000 - 100000 / 2;
    const std::string bytes = ExpectSameBytesOnOneAndEightThreads(kPlyWriter, store);
    const std::vector<std::string> lines = SplitCrLfLines(bytes);
    ASSERT_EQ(lines.size(), kHeaderLines + 3u * visible + visible);
    EXPECT_EQ(lines[4], "element vertex " + std::to_string(3 * visible));
    EXPECT_EQ(lines[11], "element face " + std::to_string(visible));
    for (int n = 0; n < visible; ++n) {
        const std::string& vertex = lines[kHeaderLines + 3 * static_cast<std::size_t>(n)];
        // 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153. Only the first corner line of each
        // triangle is checked.
        ASSERT_TRUE(vertex.ends_with(" 51 102 153")) << "vertex line " << 3 * n << ": " << vertex;
        const int k = 3 * n;
        // Face n references the unshared vertices 3n, 3n+1 and 3n+2, so for n = 2 the line is 3 6
        // 7 8.
        ASSERT_EQ(lines[kHeaderLines + 3u * visible + static_cast<std::size_t>(n)],
                  "3 " + std::to_string(k) + " " + std::to_string(k + 1) + " " +
                      std::to_string(k + 2));
    }
}

TEST(ExportPly, StopsAtTheEndMark)
{
    ResourceStore store = StoreWith({MakeFixtureTriangle({1, 1, 1}, {2, 1, 1}, {1, 2, 1}),
                                     MakeFixtureTriangle({4, 4, 4}, {5, 4, 4}, {4, 5, 4})},
                                    0, 0, 0);
    // Setting the second entry's Frame to kNothing ends the walk there, so only 3 vertex lines and
    // 1 face line follow the header.
    store.model.TriangleInfos[1].Frame = kNothing;
    TempDir dir;
    const std::vector<std::string> lines =
        SplitCrLfLines(ExportAndCheckJob(kPlyWriter, store, dir / "a.ply"));
    ASSERT_EQ(lines.size(), kHeaderLines + 3u + 1u);
    EXPECT_EQ(lines[4], "element vertex 3");
    EXPECT_EQ(lines[11], "element face 1");
}

TEST(ExportPly, FailureToCreateShowsErrorBoxAndLeavesNoTrace)
{
    const ResourceStore store = StoreWith(ClosedBoxWithHiddenTriangles(), 1, 1, 1);
    ExpectCreateFailuresLeaveNoTrace(kPlyWriter, store);
}

TEST(ExportPly, CancelSkipsTheRemainingStepsAndKeepsTheOldFile)
{
    const ResourceStore store = StoreWith(VariedTriangles(kTrianglesForTwoChunks, 0), 1, 1, 1);
    for (const int cancelAfter : {0, 1, 2, 4}) {
        SCOPED_TRACE(cancelAfter);
        ExpectCancelKeepsTarget(kPlyWriter, store, cancelAfter);
    }
    // Cancelled during the vertices: the indices step is skipped, no text of its own.
    TempDir dir;
    ExportRun run;
    run.progress.cancelAfterPercentCalls = 3;
    EXPECT_FALSE(ExportPly(dir / "model.ply", store, run.context).ok);
    // Only the two started steps left a status, and the target was not created.
    EXPECT_EQ(run.progress.statuses, (std::vector<std::string>{"Header ", "Vertices "}));
    EXPECT_FALSE(std::filesystem::exists(dir / "model.ply"));
}

TEST(ExportPlyClients, AssimpReadsTheVisibleFaces)
{
    const ResourceStore store =
        StoreWith(ClosedBoxWithHiddenTriangles(), 48.0 / 255, 168.0 / 255, 48.0 / 255);
    TempDir dir;
    const std::filesystem::path target = dir / "box.ply";
    ExportAndCheckJob(kPlyWriter, store, target);

    // The export runs before the tool probe, so an export failure still fails the test when assimp
    // is missing.
    const ToolResult assimp = RunTool({"assimp", "info", target.string()});
    if (!assimp.started)
        GTEST_SKIP() << "assimp (assimp-utils) is not installed; scripts/install-deps.sh "
                        "installs it";
    EXPECT_EQ(assimp.exitCode, 0) << assimp.output;
    // The leading newline ties the label to the start of a line in the tool's output.
    EXPECT_EQ(NumberAfterLabel(assimp.output, "\nFaces:"), 12) << assimp.output;
}

} // namespace
