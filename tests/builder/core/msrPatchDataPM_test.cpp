#include "builder/core/msrPatchDataPM.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "builder/core/rmResourceManagerPM.h"
#include "geometry/GridKernels.h"

using namespace builder;
using namespace geometry;

namespace {

constexpr double kMissing = kNothingValue;

ResourceStore StoreWithGrid(int32_t frameCount, int32_t rowCount)
{
    ResourceStore store;
    store.header.FrameCount = frameCount;
    store.header.RowCount = rowCount;
    AllocPointGrid(store, rowCount);
    InitPointGrid(store, rowCount);
    return store;
}

// Sets X of frame `frame`, rows first, first+1, ... to `values` (kMissing leaves a hole).
void SetColumn(ResourceStore& store, int32_t frame, int32_t first,
               const std::vector<double>& values)
{
    for (std::size_t k = 0; k < values.size(); ++k)
        store.grid.At(frame, first + static_cast<int32_t>(k)).X = values[k];
}

// Grid values by copy: ScanPoint is packed, so a reference to one of its doubles (as
// EXPECT_EQ takes) would be misaligned.
double XAt(const ResourceStore& store, int32_t frame, int32_t row)
{
    return store.grid.At(frame, row).X;
}

double RawAt(const ResourceStore& store, int32_t frame, int32_t row)
{
    return store.grid.At(frame, row).Raw;
}

std::vector<double> ColumnX(const ResourceStore& store, int32_t frame)
{
    std::vector<double> xs;
    for (int32_t j = 0; j < store.header.RowCount; ++j)
        xs.push_back(XAt(store, frame, j));
    return xs;
}

std::vector<int> ColumnFlags(const ResourceStore& store, int32_t frame)
{
    std::vector<int> flags;
    for (int32_t j = 0; j < store.header.RowCount; ++j)
        flags.push_back(store.grid.At(frame, j).FilledInFrame);
    return flags;
}

// What the first 3D build does to the grid: Raw (and Initial) := X, each with X's fill flags.
void KeepAsFirstBuild(ResourceStore& store)
{
    for (int32_t i = 0; i < store.header.FrameCount; ++i) {
        for (int32_t j = 0; j < store.header.RowCount; ++j) {
            ScanPoint& p = store.grid.At(i, j);
            p.Initial = p.X;
            p.Raw = p.X;
            p.InitialFilledInFrame = p.FilledInFrame;
            p.RawFilledInFrame = p.FilledInFrame;
            p.InitialFilledAcrossFrames = p.FilledAcrossFrames;
            p.RawFilledAcrossFrames = p.FilledAcrossFrames;
        }
    }
}

// ----- along frames ----------------------------------------------------------------------------

TEST(PatchData, FillsGapAlongFrameByStraightLineAndFlagsBothMeasuredEnds)
{
    ResourceStore store = StoreWithGrid(3, 10);
    SetColumn(store, 1, 3, {10, kMissing, kMissing, kMissing, 18});

    PatchData(store);

    EXPECT_EQ(ColumnX(store, 1), (std::vector<double>{kMissing, kMissing, kMissing, 10, 12, 14, 16,
                                                      18, kMissing, kMissing}));
    EXPECT_EQ(ColumnFlags(store, 1), (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 1, 0, 0}));
    // Only the rows in between were made up.
    for (int32_t j = 0; j < 10; ++j)
        EXPECT_EQ(store.grid.At(1, j).PatchedValue, (j >= 4 && j <= 6) ? 1 : 0) << "row " << j;
    // Nothing to blend across frames: the frames beside it hold no points.
    for (int32_t j = 0; j < 10; ++j)
        EXPECT_EQ(store.grid.At(1, j).FilledAcrossFrames, 0);
}

struct OpenGapCase {
    const char* name;
    std::vector<double> column; // rows 0..RowCount-1 of the only frame
};

class PatchDataOpenGap : public ::testing::TestWithParam<OpenGapCase> {};

TEST_P(PatchDataOpenGap, LeavesGapUnfilledAndUnflagged)
{
    const OpenGapCase& c = GetParam();
    ResourceStore store = StoreWithGrid(1, static_cast<int32_t>(c.column.size()));
    SetColumn(store, 0, 0, c.column);

    PatchData(store);

    EXPECT_EQ(ColumnX(store, 0), c.column);
    EXPECT_EQ(ColumnFlags(store, 0), std::vector<int>(c.column.size(), 0));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PatchDataOpenGap,
    ::testing::Values(
        // From row 5 to the end of the frame.
        OpenGapCase{"RunsToEnd", {1, 2, 3, 4, 5, kMissing, kMissing, kMissing, kMissing, kMissing}},
        // Closed only by the last row, which never closes a gap.
        OpenGapCase{"ClosedByLastRow", {1, 2, 3, 4, 5, kMissing, kMissing, kMissing, kMissing, 10}},
        // The measured row just before the last row has only the last row after it.
        OpenGapCase{"OneRowBeforeLast", {1, 2, 3, 4, 5, 6, 7, 8, kMissing, 10}},
        // A hole above the first measured row has no start.
        OpenGapCase{"NoStart", {kMissing, kMissing, 3, 4, 5, 6, 7, 8, 9, 10}}),
    [](const auto& p) { return p.param.name; });

TEST(PatchData, RowZeroStartsAGapAndIsFlagged)
{
    ResourceStore store = StoreWithGrid(1, 5);
    SetColumn(store, 0, 0, {5, kMissing, 7, 8, 9});

    PatchData(store);

    EXPECT_EQ(ColumnX(store, 0), (std::vector<double>{5, 6, 7, 8, 9}));
    EXPECT_EQ(ColumnFlags(store, 0), (std::vector<int>{1, 1, 1, 0, 0}));
}

TEST(PatchData, GoesOnBehindAFilledGapAndChainsGapsSharingAMeasuredRow)
{
    ResourceStore store = StoreWithGrid(1, 11);
    SetColumn(store, 0, 1, {10, kMissing, 20, kMissing, kMissing, 50, 51, kMissing, 61});

    PatchData(store);

    EXPECT_EQ(ColumnX(store, 0),
              (std::vector<double>{kMissing, 10, 15, 20, 30, 40, 50, 51, 56, 61, kMissing}));
    EXPECT_EQ(ColumnFlags(store, 0), (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
}

// ----- across frames ---------------------------------------------------------------------------

// Row 1 of a 3-row grid: frame values and along-frame flags as FillAlongFrames would leave them.
void SetRun(ResourceStore& store, const std::vector<std::pair<double, int>>& framesOfRow)
{
    for (std::size_t i = 0; i < framesOfRow.size(); ++i) {
        ScanPoint& p = store.grid.At(static_cast<int32_t>(i), 1);
        p.X = framesOfRow[i].first;
        p.FilledInFrame = static_cast<uint8_t>(framesOfRow[i].second);
    }
}

TEST(PatchData, PullsRunAcrossFramesHalfwayTowardTheLineThroughItsNeighbours)
{
    ResourceStore store = StoreWithGrid(10, 3);
    SetRun(store, {{100, 0}, {110, 1}, {120, 1}, {130, 1}, {140, 0}});

    PatchData(store);

    const double slope = 40.0 / 3.0;
    const double expected[] = {100, (110 + 100 + slope) / 2, (120 + 100 + 2 * slope) / 2, 135, 140};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(XAt(store, i, 1), expected[i]) << "frame " << i;
        EXPECT_EQ(store.grid.At(i, 1).FilledAcrossFrames, i <= 3 ? 1 : 0) << "frame " << i;
    }
    EXPECT_NEAR(XAt(store, 1, 1), 111.6666666667, 1e-9);
    EXPECT_NEAR(XAt(store, 2, 1), 123.3333333333, 1e-9);
}

TEST(PatchData, RunStartingAtFrameTwoBlendsNothing)
{
    // count - start = 3 - 2 is below the start frame: the blend range is empty.
    ResourceStore store = StoreWithGrid(10, 3);
    SetRun(store, {{kMissing, 0}, {kMissing, 0}, {100, 0}, {110, 1}, {120, 1}, {130, 1}, {140, 0}});

    PatchData(store);

    const double expected[] = {kMissing, kMissing, 100, 110, 120, 130, 140};
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(XAt(store, i, 1), expected[i]) << "frame " << i;
        EXPECT_EQ(store.grid.At(i, 1).FilledAcrossFrames, 0) << "frame " << i;
    }
}

TEST(PatchData, WalkSkipsTheLastTwoFramesAndWrapsToFrameZero)
{
    // Six frames: an advance onto frame 4 lands on frame 0, the unflagged start, so the run is
    // frames 1..3 (count 3) and ends on the start's own value (slope 0). Frames 4 and 5 are
    // flagged too but never part of a run.
    ResourceStore store = StoreWithGrid(6, 3);
    SetRun(store, {{100, 0}, {110, 1}, {120, 1}, {130, 1}, {200, 1}, {300, 1}});

    PatchData(store);

    const double expected[] = {100, 105, 110, 115, 200, 300};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(XAt(store, i, 1), expected[i]) << "frame " << i;
        EXPECT_EQ(store.grid.At(i, 1).FilledAcrossFrames, i <= 3 ? 1 : 0) << "frame " << i;
    }
}

TEST(PatchData, EmptyWalkNeitherDividesByZeroNorFlags)
{
    // Three frames: a walk from frame 0 stops at once (frame 1 is already the third-last).
    ResourceStore store = StoreWithGrid(3, 3);
    SetRun(store, {{100, 0}, {110, 1}, {140, 0}});

    gridkernels::FillAcrossFrames(store.grid, 3, 3);

    const double expected[] = {100, 110, 140};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(std::isnan(XAt(store, i, 1)));
        EXPECT_EQ(XAt(store, i, 1), expected[i]) << "frame " << i;
        EXPECT_EQ(store.grid.At(i, 1).FilledAcrossFrames, 0) << "frame " << i;
    }
}

TEST(PatchData, RunEndingOnAMissingPointIsLeftAlone)
{
    ResourceStore store = StoreWithGrid(10, 3);
    SetRun(store, {{100, 0}, {110, 1}, {120, 1}, {kMissing, 0}});

    PatchData(store);

    EXPECT_EQ(XAt(store, 1, 1), 110);
    EXPECT_EQ(XAt(store, 2, 1), 120);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(store.grid.At(i, 1).FilledAcrossFrames, 0) << "frame " << i;
}

TEST(PatchData, RunNeedsAnUnflaggedMeasuredPointBeforeIt)
{
    // Frame 0 is itself flagged along its frame: no run starts at frame 1.
    ResourceStore store = StoreWithGrid(10, 3);
    SetRun(store, {{100, 1}, {110, 1}, {120, 1}, {130, 1}, {140, 0}});

    PatchData(store);

    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(store.grid.At(i, 1).FilledAcrossFrames, 0) << "frame " << i;
    EXPECT_EQ(XAt(store, 2, 1), 120);
}

// ----- undo ------------------------------------------------------------------------------------

TEST(UndoPatchData, RemovesMadeUpValuesAndKeepsTheMeasuredEndsInXAndRaw)
{
    ResourceStore store = StoreWithGrid(3, 10);
    SetColumn(store, 1, 3, {10, kMissing, kMissing, kMissing, 18});
    PatchData(store);
    KeepAsFirstBuild(store);

    UndoPatchData(store);

    const std::vector<double> expected{kMissing, kMissing, kMissing, 10,       kMissing,
                                       kMissing, kMissing, 18,       kMissing, kMissing};
    EXPECT_EQ(ColumnX(store, 1), expected);
    for (int32_t j = 0; j < 10; ++j) {
        const ScanPoint& p = store.grid.At(1, j);
        EXPECT_EQ(RawAt(store, 1, j), expected[static_cast<std::size_t>(j)]) << "row " << j;
        EXPECT_EQ(p.FilledInFrame + p.FilledAcrossFrames, 0) << "row " << j;
        EXPECT_EQ(p.RawFilledInFrame + p.RawFilledAcrossFrames, 0) << "row " << j;
    }
}

TEST(UndoPatchData, KeepsMeasuredRowsInsideAChainOfGapsEvenOnTheLine)
{
    // One flagged stretch, rows 3..10, on one straight line (10 + 2 per row), with the measured
    // rows 5, 6 and 8 inside it: neither the flags nor the values tell them from made-up rows.
    ResourceStore store = StoreWithGrid(1, 12);
    SetColumn(store, 0, 3, {10, kMissing, 14, 16, kMissing, 20, kMissing, 24});
    PatchData(store);
    ASSERT_EQ(ColumnFlags(store, 0), (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
    KeepAsFirstBuild(store);

    UndoPatchData(store);

    const std::vector<double> expected{kMissing, kMissing, kMissing, 10,       kMissing, 14,
                                       16,       kMissing, 20,       kMissing, 24,       kMissing};
    EXPECT_EQ(ColumnX(store, 0), expected);
    EXPECT_EQ(ColumnFlags(store, 0), std::vector<int>(12, 0));
}

TEST(UndoPatchData, KeepsTheMeasuredStartOfABlendedRunAndRemovesTheBlendedFills)
{
    // Row 1: frames 0 and 4 measured, frames 1..3 hold fills of their frames' gaps (rows 0 and 2
    // measured).
    ResourceStore store = StoreWithGrid(10, 4);
    SetColumn(store, 0, 0, {kMissing, 100, kMissing, kMissing});
    for (int32_t i = 1; i <= 3; ++i)
        SetColumn(store, i, 0, {90, kMissing, 150, kMissing});
    SetColumn(store, 4, 0, {kMissing, 140, kMissing, kMissing});
    PatchData(store);
    ASSERT_EQ(store.grid.At(0, 1).FilledAcrossFrames, 1);
    ASSERT_EQ(store.grid.At(2, 1).FilledAcrossFrames, 1);
    KeepAsFirstBuild(store);

    UndoPatchData(store);

    EXPECT_EQ(XAt(store, 0, 1), 100);
    EXPECT_EQ(RawAt(store, 0, 1), 100);
    EXPECT_EQ(store.grid.At(0, 1).FilledAcrossFrames, 0);
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(XAt(store, i, 1), kMissing) << "frame " << i;
        EXPECT_EQ(RawAt(store, i, 1), kMissing) << "frame " << i;
        EXPECT_EQ(XAt(store, i, 0), 90) << "frame " << i;
        EXPECT_EQ(XAt(store, i, 2), 150) << "frame " << i;
    }
    EXPECT_EQ(XAt(store, 4, 1), 140);
}

TEST(UndoPatchData, JudgesAMirroredCopyOfRawByTheFramesItCameFrom)
{
    // Frame 0 has the gap; Reverse Data puts its values into frame 3 of X.
    ResourceStore store = StoreWithGrid(4, 10);
    SetColumn(store, 0, 3, {10, kMissing, kMissing, kMissing, 18});
    SetColumn(store, 3, 3, {1, 2, 3, 4, 5});
    PatchData(store);
    KeepAsFirstBuild(store);
    RestoreRawGrid(store, true);

    UndoPatchData(store);

    const std::vector<double> patchedFrame{kMissing, kMissing, kMissing, 10,       kMissing,
                                           kMissing, kMissing, 18,       kMissing, kMissing};
    EXPECT_EQ(ColumnX(store, 3), patchedFrame);
    EXPECT_EQ(ColumnX(store, 0), (std::vector<double>{kMissing, kMissing, kMissing, 1, 2, 3, 4, 5,
                                                      kMissing, kMissing}));
    for (int32_t j = 0; j < 10; ++j) {
        EXPECT_EQ(RawAt(store, 0, j), patchedFrame[static_cast<std::size_t>(j)]) << "row " << j;
        EXPECT_EQ(store.grid.At(3, j).FilledInFrame, 0) << "row " << j;
    }
}

TEST(UndoPatchData, PatchingAgainFillsTheSameGaps)
{
    // Every fourth frame is measured throughout, so runs across frames start behind it.
    ResourceStore store = StoreWithGrid(10, 8);
    for (int32_t i = 0; i < 10; ++i) {
        const double d = i;
        if (i % 4 == 1)
            SetColumn(store, i, 0, {1 + d, 2 + d, 3 + d, 4 + d, 20 - d, 21, kMissing, 30});
        else
            SetColumn(store, i, 0,
                      {1 + d, kMissing, i % 3 == 0 ? 7 + d : kMissing, kMissing, 20 - d, 21,
                       kMissing, 30});
    }
    PatchData(store);
    const PointGrid patched = store.grid;
    ASSERT_EQ(patched.At(2, 1).FilledAcrossFrames, 1);
    KeepAsFirstBuild(store);

    UndoPatchData(store);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(store.grid.At(i, 1).X == kMissing, i % 4 != 1) << "frame " << i;
    PatchData(store);

    // Measured rows that the first patch blended across frames keep their blended values, so
    // only where the values are and how they are flagged is compared.
    for (int32_t i = 0; i < 10; ++i) {
        for (int32_t j = 0; j < 8; ++j) {
            const ScanPoint& now = store.grid.At(i, j);
            const ScanPoint& before = patched.At(i, j);
            EXPECT_EQ(XAt(store, i, j) == kMissing, patched.At(i, j).X == kMissing)
                << i << "," << j;
            EXPECT_EQ(now.FilledInFrame, before.FilledInFrame) << i << "," << j;
            EXPECT_EQ(now.FilledAcrossFrames, before.FilledAcrossFrames) << i << "," << j;
        }
    }
}

} // namespace
