/*
 * Checks the RAW exporter through the file it writes: a header line OBJECT1, then one
 * CRLF-terminated line of nine numbers for each visible triangle. A table of small models pins the
 * exact bytes and the number format. Further tests pin where the triangle walk stops, that one and
 * eight threads give the same file, and that failed creation and cancelling leave no partial
 * output. Each test builds its model in a ResourceStore with SetModelTriangles and exports into a
 * TempDir.
 */
#include "builder/core/clsRAWExporterPM.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

namespace {

// Describes the RAW export to the shared fixture helpers: the export function, the file extension,
// the warning box expected on failure, and the status texts expected in order during a completed
// export.
const ModelWriter kRawWriter{ExportRaw,
                             ".raw",
                             "RAW File Export Failed",
                             MessageIcon::Warning,
                             {"Header ", "Vertices ", "RAW File Export Completed"}};

struct RawCase {
    const char* what;
    std::vector<FixtureTriangle> triangles;
    std::string expected;
};

class ExportRawFile : public ::testing::TestWithParam<RawCase> {};

TEST_P(ExportRawFile, WritesVisibleTrianglesAsNineNumberLines)
{
    const RawCase& c = GetParam();
    SCOPED_TRACE(c.what);
    ResourceStore store;
    SetModelTriangles(store, c.triangles);
    TempDir dir;
    EXPECT_EQ(ExportAndCheckJob(kRawWriter, store, dir / "model.raw"), c.expected);
}

// The fourth case traces the number format. 1.5e-5 is written as 1.5E-005 and 2e9 as 2E009.
// 123456789 is cut to eight significant digits as 1.2345679E008, and 3.14159265358 becomes
// 3.1415927. Short values such as 12.5 and -0.0003 stay plain.
INSTANTIATE_TEST_SUITE_P(
    Table, ExportRawFile,
    ::testing::Values(
        RawCase{"no triangles", {}, "OBJECT1\r\n"},
        RawCase{"only hidden triangles",
                {MakeFixtureTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false)},
                "OBJECT1\r\n"},
        RawCase{"one triangle",
                {MakeFixtureTriangle({0, 2, 0}, {1, 2, 0}, {0, 3, 1})},
                "OBJECT1\r\n0 2 0 1 2 0 0 3 1\r\n"},
        RawCase{"hidden between visible, numbers in both forms",
                {MakeFixtureTriangle({1.5e-5, -0.0003, 12.5}, {2e9, 7, -1}, {0, 0, 123456789}),
                 MakeFixtureTriangle({9, 9, 9}, {8, 8, 8}, {9, 8, 7}, false),
                 MakeFixtureTriangle({-0.5, 0.25, 3.14159265358}, {1, 0, 0}, {0, 1, 0})},
                "OBJECT1\r\n"
                "1.5E-005 -0.0003 12.5 2E009 7 -1 0 0 1.2345679E008\r\n"
                "-0.5 0.25 3.1415927 1 0 0 0 1 0\r\n"}),
    CaseNameFrom<&RawCase::what>());

TEST(ExportRaw, StopsAtTheEndMark)
{
    ResourceStore store;
    SetModelTriangles(store, {MakeFixtureTriangle({1, 1, 1}, {2, 2, 2}, {3, 3, 3}),
                              MakeFixtureTriangle({4, 4, 4}, {5, 5, 5}, {6, 6, 6})});
    // An end mark after the first triangle: the second lies beyond the list.
    store.model.TriangleInfos[1].Frame = kNothing;
    TempDir dir;
    EXPECT_EQ(ExportAndCheckJob(kRawWriter, store, dir / "model.raw"),
              "OBJECT1\r\n1 1 1 2 2 2 3 3 3\r\n");
}

TEST(ExportRaw, WithoutAnEndMarkStopsAtTheArraysEnd)
{
    ResourceStore store;
    SetModelTriangles(store, {MakeFixtureTriangle({1, 1, 1}, {2, 2, 2}, {3, 3, 3})});
    // Every entry is a triangle, and the vertex array is shorter than the info array.
    store.model.TriangleInfos.back() = TriangleInfo{0, 1};
    store.model.TriangleInfos.push_back(TriangleInfo{0, 1});
    store.model.ModelVertices.back() = TriangleVertices{4, 4, 4, 5, 5, 5, 6, 6, 6};
    TempDir dir;
    // The replaced last vertex entry appears as the second line, so the walk reads it and then
    // stops instead of using the extra info entry.
    EXPECT_EQ(ExportAndCheckJob(kRawWriter, store, dir / "model.raw"),
              "OBJECT1\r\n1 1 1 2 2 2 3 3 3\r\n4 4 4 5 5 5 6 6 6\r\n");
}

TEST(ExportRaw, OneAndEightThreadsWriteTheSameFile)
{
    ResourceStore store;
    SetModelTriangles(store, VariedTriangles(100000, 7));
    const std::string bytes = ExpectSameBytesOnOneAndEightThreads(kRawWriter, store);
    const std::vector<std::string> lines = SplitCrLfLines(bytes);
    // One header line plus one line per visible triangle. The count assumes 100000 / 7 = 14285
    // hidden triangles, which gives 1 + 100000 - 14285 = 85716 lines.
    ASSERT_EQ(lines.size(), 1u + 100000u - 100000u / 7u);
    EXPECT_EQ(lines.front(), "OBJECT1");
    // After splitting on CRLF no line holds a bare line feed, so every line ending in the file is
    // CRLF.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(ExportRaw, FailureToCreateShowsWarningBoxAndLeavesNoTrace)
{
    ResourceStore store;
    SetModelTriangles(store, ClosedBoxWithHiddenTriangles());
    // The closed box mixes hidden and visible triangles, so the failure path is exercised on a
    // model with real content.
    ExpectCreateFailuresLeaveNoTrace(kRawWriter, store);
}

TEST(ExportRaw, CancelBeforeStartKeepsTheOldFile)
{
    ResourceStore store;
    SetModelTriangles(store, ClosedBoxWithHiddenTriangles());
    // A cancel requested at progress call 0 must leave an existing target exactly as it was.
    ExpectCancelKeepsTarget(kRawWriter, store, 0);
}

TEST(ExportRaw, CancelDuringTheTrianglesStopsAndKeepsTheOldFile)
{
    ResourceStore store;
    SetModelTriangles(store, VariedTriangles(kTrianglesForTwoChunks, 0));
    TempDir dir;
    const std::filesystem::path target = dir / "model.raw";
    // An old file stands at the target so the test can see that it survives the cancelled export.
    WriteFileBytes(target, "old\r\n");
    ExportRun run(1);
    // The two step reports move the bar once each; the third move follows the first chunk.
    run.progress.cancelAfterPercentCalls = 3;
    const Status status = ExportRaw(target, store, run.context);
    // A cancelled export reports failure in its status.
    EXPECT_FALSE(status.ok);
    // The loop stopped at the cancel instead of formatting the remaining chunks.
    EXPECT_LT(run.progress.percents.back(), 100);
    // Only the header and vertices steps were announced; the completion text never appears.
    EXPECT_EQ(run.progress.statuses, (std::vector<std::string>{"Header ", "Vertices "}));
    EXPECT_EQ(ReadFileBytes(target), "old\r\n");
    // No temporary file is left in the folder after the cancel.
    EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);

    // The same cancel point is checked again through the shared helper that the other exporter
    // tests also use.
    ExpectCancelKeepsTarget(kRawWriter, store, 3);
}

} // namespace
