/*
 * Tests the XYZ point exporter through shared export helpers: points set on a grid built by
 * EmptyGrid are exported to a temporary file, and the written text is compared with expected
 * lines. Each line is x, the row index and z, joined by single blanks and ended by CR LF. A table
 * of header counts checks that the output stays within the allocated grid. A large grid checks the
 * line count and line shape, and further tests cover failed file creation and cancellation; every
 * test uses kXyzWriter.
 */
#include "builder/core/clsXYZExporterPM.h"

#include <charconv>

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

namespace {

// Describes the XYZ export to the shared helpers: the export function, the file extension, the
// title and icon of the failure box, and two further strings passed along with them.
const ModelWriter kXyzWriter{ExportXyz,
                             ".xyz",
                             "XYZ File Export Failed",
                             MessageIcon::Warning,
                             {"Points ", "XYZ File Export Completed"}};

// A built grid of `frames` x `rows` with no point present.
ResourceStore EmptyGrid(int32_t frames, int32_t rows)
{
    ResourceStore store;
    store.header.FrameCount = frames;
    store.header.RowCount = rows;
    // The grid is allocated and then initialised for `rows`. A cell counts as present only after
    // SetPoint, as the first export test shows: cells that are never set produce no line.
    AllocPointGrid(store, rows);
    InitPointGrid(store, rows);
    return store;
}

void SetPoint(ResourceStore& store, int32_t frame, int32_t row, double x, double z)
{
    store.grid.At(frame, row).X = x;
    store.grid.At(frame, row).Z = z;
}

// True when `line` is three numbers separated by single blanks, the middle one a whole number.
bool IsXyzLine(const std::string& line)
{
    // Finds the two blanks. When the first is missing, `second` takes npos so the next check
    // rejects the line; a third blank also rejects it.
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos || line.find(' ', second + 1) != std::string::npos)
        return false;
    const char* begin = line.data();
    const char* end = line.data() + line.size();
    double x = 0, z = 0;
    long row = 0;
    // Each field must parse to its end, so a parse that stops early, as in "1x 0 2", leaves ptr
    // short of the blank and fails. For "1 0 2", first is 1 and second is 3.
    const auto xr = std::from_chars(begin, begin + first, x);
    const auto rr = std::from_chars(begin + first + 1, begin + second, row);
    const auto zr = std::from_chars(begin + second + 1, end, z);
    // The length checks reject empty fields, such as a leading blank or two blanks in a row.
    return xr.ec == std::errc() && xr.ptr == begin + first && rr.ec == std::errc() &&
           rr.ptr == begin + second && zr.ec == std::errc() && zr.ptr == end && first > 0 &&
           second > first + 1 && second + 1 < line.size();
}

TEST(ExportXyz, WritesPresentPointsFrameByFrameWithTheRowIndex)
{
    // Frame 0 has rows 0 and 3, frames 1 and 2 have row 0, and frame 2 also has row 2. The
    // expected text lists them frame by frame, rows ascending, with the row as the middle number.
    ResourceStore store = EmptyGrid(3, 4);
    SetPoint(store, 0, 0, 12.5, -3);
    SetPoint(store, 0, 3, 1.5e-5, 2e9);
    SetPoint(store, 1, 0, -0.0003, 7);
    // A point at (0, 0) is still written, so presence does not depend on the coordinates being
    // nonzero.
    SetPoint(store, 2, 0, 0, 0);
    SetPoint(store, 2, 2, 3.14159265358, -1);
    store.grid.At(2, 2).Keep = 0; // deleted with the delete tools: written all the same
    // Outside the used frames and rows: never written.
    SetPoint(store, 3, 0, 99, 99);
    SetPoint(store, 0, 4, 99, 99);
    TempDir dir;
    // The expected text shows exponent form with three exponent digits (1.5e-5 as 1.5E-005) and pi
    // cut to 3.1415927, eight significant digits.
    EXPECT_EQ(ExportAndCheckJob(kXyzWriter, store, dir / "points.xyz"), "12.5 0 -3\r\n"
                                                                        "1.5E-005 3 2E009\r\n"
                                                                        "-0.0003 0 7\r\n"
                                                                        "0 0 0\r\n"
                                                                        "3.1415927 2 -1\r\n");
}

struct GridCase {
    const char* what;
    int32_t headerFrames, headerRows; // what the header claims
    bool allocate;                    // a 2 x 3 grid with two points, or none at all
    const char* expected;
};

class ExportXyzGrid : public ::testing::TestWithParam<GridCase> {};

// A header that claims more than the grid holds, or no grid at all, gives the points that
// exist and never reads beyond the grid (the address sanitizer watches the reads).
TEST_P(ExportXyzGrid, ReadsOnlyTheAllocatedGrid)
{
    const GridCase& c = GetParam();
    SCOPED_TRACE(c.what);
    // In the no-grid case the store stays default-constructed, and only the header counts below
    // are set on it.
    ResourceStore store;
    if (c.allocate) {
        store = EmptyGrid(2, 3);
        SetPoint(store, 0, 0, 1, 2);
        SetPoint(store, 1, 2, 3, 4);
    }
    // The counts are overwritten after the grid is built, so the grid stays 2 x 3 while the header
    // may claim more, fewer or negative counts.
    store.header.FrameCount = c.headerFrames;
    store.header.RowCount = c.headerRows;
    TempDir dir;
    EXPECT_EQ(ExportAndCheckJob(kXyzWriter, store, dir / "points.xyz"), c.expected);
}

// Within the 2 x 3 grid, (0, 0) gives "1 0 2" and (1, 2) gives "3 2 4". A frame count of 1 keeps
// only the first line, and zero or negative counts or no grid give empty output.
INSTANTIATE_TEST_SUITE_P(
    Table, ExportXyzGrid,
    ::testing::Values(GridCase{"as allocated", 2, 3, true, "1 0 2\r\n3 2 4\r\n"},
                      GridCase{"more frames than allocated", 5000, 3, true, "1 0 2\r\n3 2 4\r\n"},
                      GridCase{"more rows than allocated", 2, 5000, true, "1 0 2\r\n3 2 4\r\n"},
                      GridCase{"one frame", 1, 3, true, "1 0 2\r\n"},
                      GridCase{"no frames", 0, 3, true, ""},
                      GridCase{"negative counts", -4, -4, true, ""},
                      GridCase{"no grid", 360, 1000, false, ""}),
    CaseNameFrom<&GridCase::what>());

TEST(ExportXyz, EveryLineIsThreeNumbersOnePerPresentPointOnAnyThreadCount)
{
    // 40 x 3000 grid points: several chunks of the parallel formatter.
    ResourceStore store = EmptyGrid(40, 3000);
    int present = 0;
    for (int32_t f = 0; f < 40; ++f) {
        for (int32_t r = 0; r < 3000; ++r) {
            if ((f * 7 + r * 3) % 5 == 0)
                continue; // a missing point
            // Rows divisible by 11 get the small z 1.5e-5, which mixes exponent output in among
            // the plain decimals.
            SetPoint(store, f, r, (f - 20) * 1.25 + r * 1e-6, r % 11 == 0 ? 1.5e-5 : -r * 0.01);
            ++present;
        }
    }
    const std::string bytes = ExpectSameBytesOnOneAndEightThreads(kXyzWriter, store);
    const std::vector<std::string> lines = SplitCrLfLines(bytes);
    // The line count must equal the number of points set: missing points give no line and no point
    // is written twice.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(present));
    for (std::size_t k = 0; k < lines.size(); ++k)
        ASSERT_TRUE(IsXyzLine(lines[k])) << "line " << k << ": " << lines[k];
    // Frame 0, row 0 is skipped because 0 % 5 == 0, so the first line is frame 0, row 1: x = -20 *
    // 1.25 + 1e-6 = -24.999999, and since 1 % 11 != 0, z = -0.01.
    EXPECT_EQ(lines[0], "-24.999999 1 -0.01");
}

TEST(ExportXyz, FailureToCreateShowsWarningBoxAndLeavesNoTrace)
{
    ResourceStore store = EmptyGrid(2, 2);
    SetPoint(store, 0, 0, 1, 1);
    ExpectCreateFailuresLeaveNoTrace(kXyzWriter, store);
}

TEST(ExportXyz, CancelKeepsTheOldFile)
{
    ResourceStore store = EmptyGrid(40, 3000);
    // One point per frame, in row 0, over the same 40 x 3000 grid as the line-shape test.
    for (int32_t f = 0; f < 40; ++f)
        SetPoint(store, f, 0, f, f);
    for (const int cancelAfter : {0, 1, 2}) {
        SCOPED_TRACE(cancelAfter);
        ExpectCancelKeepsTarget(kXyzWriter, store, cancelAfter);
    }
}

} // namespace
