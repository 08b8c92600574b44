/*
 * Tests the routines that soften a model's face normals on a frames-by-rows grid. Triangles are
 * placed in grid cells after a row offset lifts the lowest corner height to row zero.
 * NormalsToGrid and GridToNormals copy normals between the model and the grid, and the kernels are
 * checked against the point-grid smoothing. ApplySoften runs the selected passes, writes the
 * normals back and records one history row. RestoreGridNormals undoes the last apply, and
 * AverageNormalsWithHistory reruns the base pass and replays the stored rows.
 */
#include "builder/core/stnSmoothTriangleNormalsPM.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "builder/core/msrPreSmoothDataPM.h"
#include "builder/core/rmResourceManagerPM.h"
#include "tests/support/RecordingSinks.h"

using namespace builder;

using namespace common;

namespace {

// Marks a missing corner height or an empty grid cell component; the tests compare against it
// exactly.
constexpr double M = kNothingValue;

// One triangle as the tests describe it: its frame (grid column), its three corner heights and its
// face normal.
struct Tri {
    int32_t frame;
    double y0, y1, y2;
    double nx, ny, nz;
};

// A store holding the given triangles, then (with `endMark`) one end-marked entry.
ResourceStore ModelStore(int32_t frames, int32_t rows, const std::vector<Tri>& tris,
                         bool endMark = true)
{
    ResourceStore store;
    store.header.FrameCount = frames;
    store.header.RowCount = rows;
    TriangleModel& model = store.model;
    // The extra default-initialised entry serves as the end mark that walkers such as Normals stop
    // at.
    const std::size_t size = tris.size() + (endMark ? 1 : 0);
    model.ModelVertices.resize(size, TriangleVertices{});
    model.FaceNormals.resize(size, FaceNormal{});
    model.TexCoords.resize(size, TriangleTexCoords{});
    model.TriangleInfos.resize(size, TriangleInfo{});
    for (std::size_t t = 0; t < tris.size(); ++t) {
        TriangleVertices& v = model.ModelVertices[t];
        // X and Z are fixed, so only the Y heights vary between triangles.
        v.X0 = v.X1 = v.X2 = 1;
        v.Z0 = v.Z1 = v.Z2 = 1;
        v.Y0 = tris[t].y0;
        v.Y1 = tris[t].y1;
        v.Y2 = tris[t].y2;
        model.FaceNormals[t] = FaceNormal{tris[t].nx, tris[t].ny, tris[t].nz};
        model.TriangleInfos[t] = TriangleInfo{tris[t].frame, 1};
    }
    model.ModelAllocated = true;
    return store;
}

// A store with a fresh normal grid filled from its triangles, as the Soften Surfaces window
// finds it.
ResourceStore GriddedStore(int32_t frames, int32_t rows, const std::vector<Tri>& tris)
{
    // Order matters: the grid must be allocated, then initialised to empty cells, before normals
    // are copied into it.
    ResourceStore store = ModelStore(frames, rows, tris);
    AllocNormalGrid(store);
    InitNormalGrid(store);
    NormalsToGrid(store);
    return store;
}

// One triangle per cell of a frames x rows grid (heights -row, so the offset lifts them back),
// with pseudo-random normals, and some cells left without a triangle.
std::vector<Tri> RandomTriangles(int32_t frames, int32_t rows, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> component(-1.0, 1.0);
    std::bernoulli_distribution skip(0.25);
    std::vector<Tri> tris;
    for (int32_t i = 0; i < frames; ++i) {
        for (int32_t j = 0; j < rows; ++j) {
            // The three components are drawn before the skip decision, so every cell uses the same
            // random draws whether it is skipped or not, and a seed always gives the same model.
            const double nx = component(random), ny = component(random), nz = component(random);
            if (skip(random))
                continue;
            const double y = -static_cast<double>(j);
            tris.push_back({i, y, y - 1, y, nx, ny, nz});
        }
    }
    tris.push_back({0, -(rows - 1.0), -(rows - 1.0), -(rows - 1.0), 0, 0, 1}); // keeps the offset
    return tris;
}

// Flattens NX, NY, NZ of each triangle in order and stops at the first entry whose frame is
// kNothing. A store without an end mark is walked to its full size.
std::vector<double> Normals(const ResourceStore& store)
{
    std::vector<double> values;
    for (std::size_t t = 0; t < store.model.FaceNormals.size(); ++t) {
        if (store.model.TriangleInfos[t].Frame == kNothing)
            break;
        const FaceNormal& n = store.model.FaceNormals[t];
        values.insert(values.end(), {n.NX, n.NY, n.NZ});
    }
    return values;
}

// Arguments follow SoftenStep's field order. In the rows ApplySoften records, 1 marks a pass that
// ran and -1 one that did not.
SoftenStep Row(int32_t hl, int32_t vl, int32_t hh, int32_t vh, int32_t sd)
{
    return SoftenStep{hl, vl, hh, vh, sd};
}

void ExpectRow(const SoftenStep& row, const SoftenStep& expected)
{
    EXPECT_EQ(row.HorizontalLow, expected.HorizontalLow);
    EXPECT_EQ(row.VerticalLow, expected.VerticalLow);
    EXPECT_EQ(row.HorizontalHigh, expected.HorizontalHigh);
    EXPECT_EQ(row.VerticalHigh, expected.VerticalHigh);
    EXPECT_EQ(row.SubtractData, expected.SubtractData);
}

// An unused history slot has every field set to kNothing.
const SoftenStep kEmptyRow = Row(kNothing, kNothing, kNothing, kNothing, kNothing);

// ----- grid rows -------------------------------------------------------------------------------

struct OffsetCase {
    const char* name;
    std::vector<Tri> tris;     // followed by the end mark
    std::vector<Tri> afterEnd; // behind the end mark: never looked at
    int32_t expected;
};

class GridRowOffsetTable : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(GridRowOffsetTable, LiftsTheLowestCornerToRowZero)
{
    const OffsetCase& c = GetParam();
    std::vector<Tri> all = c.tris;
    // The end mark's own heights are far below the others, so the expected offsets show its
    // corners are never counted.
    all.push_back({kNothing, -900, -900, -900, 0, 0, 0}); // the end mark's own heights
    all.insert(all.end(), c.afterEnd.begin(), c.afterEnd.end());
    // endMark is false because the mark was already appended by hand above.
    ResourceStore store = ModelStore(4, 200, all, false);

    EXPECT_EQ(GridRowOffset(store), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GridRowOffsetTable,
    ::testing::Values(OffsetCase{"LowestCornerAnywhere",
                                 {{0, -40, -10, -5, 0, 0, 1}, {1, 3, -120, -7, 0, 0, 1}},
                                 {},
                                 120},
                      OffsetCase{"NothingBelowZero", {{0, 0, 5, 9, 0, 0, 1}}, {}, 0},
                      OffsetCase{"RoundsHalfUpTowardZero", {{0, -2.5, -0.4, 1, 0, 0, 1}}, {}, 2},
                      OffsetCase{"SkipsMissingCorners", {{0, -3, M, -1, 0, 0, 1}}, {}, 3},
                      OffsetCase{"StopsAtTheEndMark",
                                 {{0, -3, -2, -1, 0, 0, 1}},
                                 {{0, -500, -500, -500, 0, 0, 1}},
                                 3}),
    [](const auto& p) { return p.param.name; });

TEST(NormalsToGrid, PutsATriangleAtItsHeightAboveTheLowestCorner)
{
    // Lowest corner -120: offset 120, so Y0 = -40 lands in row 80.
    ResourceStore store =
        ModelStore(3, 200, {{1, -120, -119, -118, 0, 0, 1}, {2, -40, -41, -40, 0.6, 0.8, 0}});
    AllocNormalGrid(store);
    InitNormalGrid(store);

    NormalsToGrid(store);

    const NormalCell& cell = store.normalGrid.At(2, 80);
    EXPECT_EQ(cell.Current.X, 0.6);
    EXPECT_EQ(cell.Current.Y, 0.8);
    EXPECT_EQ(cell.Initial.X, 0.6);
    EXPECT_EQ(cell.Initial.Y, 0.8);
    // NormalsToGrid fills Current and Initial only, so Backup keeps its empty value.
    EXPECT_EQ(cell.Backup.X, M);
    // The frame-1 triangle's Y0 of -120 plus the offset of 120 puts it in row 0, carrying its
    // normal (0, 0, 1).
    EXPECT_EQ(store.normalGrid.At(1, 0).Current.Z, 1);
}

TEST(NormalsToGrid, TheLastTriangleOfACellWins)
{
    // Both triangles are in frame 0 with Y0 = 0 and an offset of 0, so they share cell (0, 0). The
    // second normal, (0, 1, 0), overwrites the first.
    ResourceStore store = ModelStore(2, 4, {{0, 0, 1, 0, 1, 0, 0}, {0, 0, 0, 1, 0, 1, 0}});
    AllocNormalGrid(store);
    InitNormalGrid(store);

    NormalsToGrid(store);

    EXPECT_EQ(store.normalGrid.At(0, 0).Current.X, 0);
    EXPECT_EQ(store.normalGrid.At(0, 0).Current.Y, 1);
}

TEST(GridToNormals, GivesEveryTriangleOfACellTheCellsNormal)
{
    ResourceStore store = GriddedStore(
        2, 4, {{0, -1, -2, -1, 1, 0, 0}, {0, -1, -1, -2, 0, 1, 0}, {1, -2, -1, -1, 0, 0, 1}});
    // The lowest corner is -2, so the offset is 2. Both frame-0 triangles have Y0 = -1 and map to
    // row 1, while the frame-1 triangle maps to row 0 and keeps (0, 0, 1).
    store.normalGrid.At(0, 1).Current = NormalVector{0.5, 0.5, 0};

    GridToNormals(store);

    EXPECT_EQ(Normals(store), (std::vector<double>{0.5, 0.5, 0, 0.5, 0.5, 0, 0, 0, 1}));
}

TEST(GridToNormals, WalksAModelWithoutEndMarkOnlyUpToItsSize)
{
    ResourceStore store = ModelStore(2, 4, {{0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 0}}, false);
    AllocNormalGrid(store);
    InitNormalGrid(store);
    NormalsToGrid(store);
    // Without an end mark, GridToNormals still reaches the second triangle: frame 1, row 0.
    store.normalGrid.At(1, 0).Current = NormalVector{0, 0, 1};

    GridToNormals(store);

    EXPECT_EQ(Normals(store), (std::vector<double>{1, 0, 0, 0, 0, 1}));
}

// ----- kernels ---------------------------------------------------------------------------------

struct SoftenKernelCase {
    const char* name;
    void (*soften)(ResourceStore&);
    void (*smooth)(ResourceStore&);
};

class SoftenKernels : public ::testing::TestWithParam<SoftenKernelCase> {};

// For each component, the normal grid is mirrored into a point grid's X values, and the point-grid
// smoothing result must match the normal kernel exactly.
TEST_P(SoftenKernels, AverageEachComponentByTheGridSmoothingsNeighbourRules)
{
    const SoftenKernelCase& c = GetParam();
    constexpr int32_t kFrames = 7;
    constexpr int32_t kRows = 6;
    ResourceStore store = GriddedStore(kFrames, kRows, RandomTriangles(kFrames, kRows, 11));
    // The value grid mirrors one component of the normal grid at a time.
    for (int component = 0; component < 3; ++component) {
        ResourceStore values;
        values.header = store.header;
        // The header is copied first so the point grid gets the same frame count as the normal
        // grid.
        AllocPointGrid(values, kRows);
        InitPointGrid(values, kRows);
        for (int32_t i = 0; i < kFrames; ++i) {
            for (int32_t j = 0; j < kRows; ++j) {
                const NormalVector& n = store.normalGrid.At(i, j).Current;
                const double v = component == 0 ? n.X : component == 1 ? n.Y : n.Z;
                // A cell counts as empty by its X component alone, and an empty cell becomes an
                // empty value.
                values.grid.At(i, j).X = n.X == M ? M : v;
            }
        }
        // Each component starts from an unsoftened copy, so every comparison uses the same input.
        ResourceStore softened = store;

        c.soften(softened);
        c.smooth(values);

        for (int32_t i = 0; i < kFrames; ++i) {
            for (int32_t j = 0; j < kRows; ++j) {
                const NormalVector& n = softened.normalGrid.At(i, j).Current;
                const double got = component == 0 ? n.X : component == 1 ? n.Y : n.Z;
                const double want = values.grid.At(i, j).X;
                // Where a softened normal is empty, the smoothed value must be empty too; their
                // other components are not compared.
                if (n.X == M)
                    EXPECT_EQ(want, M) << i << "," << j;
                else
                    EXPECT_EQ(got, want) << "component " << component << " at " << i << "," << j;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SoftenKernels,
    ::testing::Values(SoftenKernelCase{"HorizontalLow", &SoftenHorizontalLow, &SmoothHorizontalLow},
                      SoftenKernelCase{"VerticalLow", &SoftenVerticalLow, &SmoothVerticalLow},
                      SoftenKernelCase{"HorizontalHigh", &SoftenHorizontalHigh,
                                       &SmoothHorizontalHigh},
                      SoftenKernelCase{"VerticalHigh", &SoftenVerticalHigh, &SmoothVerticalHigh}),
    [](const auto& p) { return p.param.name; });

TEST(BlendInitialNormals, HalvesTheWayBackToInitialAndLeavesEmptyCellsEmpty)
{
    // The single triangle gives cell (0, 0) the initial normal (0, 0, 2); every other cell stays
    // empty.
    ResourceStore store = GriddedStore(2, 2, {{0, 0, 0, 0, 0, 0, 2}});
    store.normalGrid.At(0, 0).Current = NormalVector{2, 4, 6};

    // Each component moves halfway back: (2+0)/2 = 1, (4+0)/2 = 2, (6+2)/2 = 4.
    BlendInitialNormals(store);

    const NormalVector& n = store.normalGrid.At(0, 0).Current;
    EXPECT_EQ(n.X, 1);
    EXPECT_EQ(n.Y, 2);
    EXPECT_EQ(n.Z, 4);
    EXPECT_EQ(store.normalGrid.At(1, 1).Current.X, M);
    EXPECT_EQ(store.normalGrid.At(1, 1).Current.Z, M);
}

// ----- base pass and history -------------------------------------------------------------------

TEST(AverageNormals, RunsTheBasePassAndClearsTheHistory)
{
    // One row, three frames: the horizontal pass wraps, the vertical one keeps lone rows, the
    // blend halves the way back to the face normals.
    ResourceStore store =
        ModelStore(3, 1, {{0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 0}, {2, 0, 0, 0, 0, 0, 1}});
    // A stale history row, which the base pass must clear.
    store.SoftenHistory[0] = Row(1, 1, 1, 1, 1);
    store.SoftenHistoryLength = 1;

    AverageNormals(store);

    const std::vector<double> expected{2.0 / 3, 1.0 / 6,  1.0 / 6,  1.0 / 18, 13.0 / 18,
                                       2.0 / 9, 2.0 / 27, 7.0 / 54, 43.0 / 54};
    const std::vector<double> got = Normals(store);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], expected[k], 1e-15) << k; // a few roundings of numbers below 1
    EXPECT_EQ(store.SoftenHistoryLength, 0);
    ExpectRow(store.SoftenHistory[0], kEmptyRow);
    // The store starts without a grid, so the base pass allocates one itself.
    EXPECT_TRUE(store.NormalGridAllocated);
}

struct SoftenStepCase {
    const char* name;
    SoftenPasses passes;
    std::vector<int> percents;
    SoftenStep row;
};

class ApplySoftenTable : public ::testing::TestWithParam<SoftenStepCase> {};

SoftenPasses Passes(bool hl, bool vl, bool hh, bool vh, bool sd)
{
    SoftenPasses p;
    p.horizontalLow = hl;
    p.verticalLow = vl;
    p.horizontalHigh = hh;
    p.verticalHigh = vh;
    p.subtractData = sd;
    return p;
}

TEST_P(ApplySoftenTable, RunsTheSelectedPassesAndRecordsOneHistoryRow)
{
    const SoftenStepCase& c = GetParam();
    const std::vector<Tri> tris = RandomTriangles(5, 4, 21);
    ResourceStore store = GriddedStore(5, 4, tris);
    // Starting at length 6 shows the new row is written at index 6 and the length grows to 7.
    store.SoftenHistoryLength = 6;
    // A second store with the same triangles runs the selected passes by hand, in the fixed order
    // HL, VL, HH, VH, blend. The final comparison is exact, so ApplySoften must use this same
    // order and then write the normals back.
    ResourceStore expected = GriddedStore(5, 4, tris);
    RecordingProgressSink progress;

    const Result<bool> result = ApplySoften(store, c.passes, progress);

    EXPECT_TRUE(result.value);
    EXPECT_TRUE(result.status.ok);
    // After 0, the table's percents step by 100/k rounded down for k selected passes: three passes
    // give 33, 66, 99, and five give 20 through 100.
    EXPECT_EQ(progress.percents, c.percents);
    ExpectRow(store.SoftenHistory[6], c.row);
    EXPECT_EQ(store.SoftenHistoryLength, 7);
    if (c.passes.horizontalLow)
        SoftenHorizontalLow(expected);
    if (c.passes.verticalLow)
        SoftenVerticalLow(expected);
    if (c.passes.horizontalHigh)
        SoftenHorizontalHigh(expected);
    if (c.passes.verticalHigh)
        SoftenVerticalHigh(expected);
    if (c.passes.subtractData)
        BlendInitialNormals(expected);
    GridToNormals(expected);
    EXPECT_EQ(Normals(store), Normals(expected));
}

INSTANTIATE_TEST_SUITE_P(Table, ApplySoftenTable,
                         ::testing::Values(SoftenStepCase{"HorizontalLowAndVerticalHigh",
                                                          Passes(true, false, false, true, false),
                                                          {0, 50, 100},
                                                          Row(1, -1, -1, 1, -1)},
                                           SoftenStepCase{"OnlySubtract",
                                                          Passes(false, false, false, false, true),
                                                          {0, 100},
                                                          Row(-1, -1, -1, -1, 1)},
                                           SoftenStepCase{"ThreeKernels",
                                                          Passes(true, true, true, false, false),
                                                          {0, 33, 66, 99},
                                                          Row(1, 1, 1, -1, -1)},
                                           SoftenStepCase{"FourWithSubtract",
                                                          Passes(false, true, true, true, true),
                                                          {0, 25, 50, 75, 100},
                                                          Row(-1, 1, 1, 1, 1)},
                                           SoftenStepCase{"AllFive",
                                                          Passes(true, true, true, true, true),
                                                          {0, 20, 40, 60, 80, 100},
                                                          Row(1, 1, 1, 1, 1)}),
                         [](const auto& p) { return p.param.name; });

TEST(ApplySoften, WithNoPassSelectedChangesNothing)
{
    ResourceStore store = GriddedStore(5, 4, RandomTriangles(5, 4, 22));
    store.SoftenHistoryLength = 3;
    const std::vector<double> before = Normals(store);
    RecordingProgressSink progress;

    const Result<bool> result = ApplySoften(store, SoftenPasses{}, progress);

    // With nothing selected, the result is false but the status is still ok. Only 0 is reported
    // and no history row is written.
    EXPECT_FALSE(result.value);
    EXPECT_TRUE(result.status.ok);
    EXPECT_EQ(progress.percents, std::vector<int>{0});
    EXPECT_EQ(store.SoftenHistoryLength, 3);
    ExpectRow(store.SoftenHistory[3], kEmptyRow);
    EXPECT_EQ(Normals(store), before);
}

TEST(RestoreGridNormals, UndoesTheLastApplyAndEmptiesItsRow)
{
    ResourceStore store = GriddedStore(5, 4, RandomTriangles(5, 4, 23));
    // With random cells, the extra triangle can share a cell with another, and the grid then holds
    // only the last one. Writing the grid back first makes `before` match what the grid restores.
    GridToNormals(store);
    const std::vector<double> before = Normals(store);
    store.SoftenHistory[0] = Row(1, -1, -1, -1, -1);
    store.SoftenHistoryLength = 1;
    RecordingProgressSink progress;
    ASSERT_TRUE(ApplySoften(store, Passes(true, false, false, true, false), progress).value);
    ASSERT_NE(Normals(store), before);

    RestoreGridNormals(store);

    EXPECT_EQ(Normals(store), before);
    ExpectRow(store.SoftenHistory[1], kEmptyRow);
    ExpectRow(store.SoftenHistory[0], Row(1, -1, -1, -1, -1));
    // Row 1 is emptied, yet the length stays at 2.
    EXPECT_EQ(store.SoftenHistoryLength, 2);
}

// The base pass plus the given passes, run by hand.
std::vector<double> BasePassThen(const std::vector<Tri>& tris, int32_t frames, int32_t rows,
                                 const std::vector<void (*)(ResourceStore&)>& passes)
{
    ResourceStore store = ModelStore(frames, rows, tris);
    AverageNormals(store);
    for (auto* pass : passes)
        pass(store);
    GridToNormals(store);
    return Normals(store);
}

TEST(AverageNormalsWithHistory, ReplaysTheStoredRowsAfterTheBasePass)
{
    const std::vector<Tri> tris = RandomTriangles(6, 5, 31);
    ResourceStore store = ModelStore(6, 5, tris);
    ClearSoftenHistory(store);
    store.SoftenHistory[0] = Row(1, -1, -1, -1, -1);
    store.SoftenHistory[1] = Row(-1, -1, -1, -1, 1);

    AverageNormalsWithHistory(store);

    // Row 0 replays SoftenHorizontalLow and row 1 replays the blend. The length is recounted as 2.
    EXPECT_EQ(Normals(store),
              BasePassThen(tris, 6, 5, {&SoftenHorizontalLow, &BlendInitialNormals}));
    EXPECT_EQ(store.SoftenHistoryLength, 2);
    ExpectRow(store.SoftenHistory[1], Row(-1, -1, -1, -1, 1));
}

TEST(AverageNormalsWithHistory, ReplaysRowsBehindAnEmptyRowButCountsOnlyUpToIt)
{
    const std::vector<Tri> tris = RandomTriangles(6, 5, 32);
    ResourceStore store = ModelStore(6, 5, tris);
    ClearSoftenHistory(store);
    // Row 0 is left empty after clearing, yet row 1 is still replayed. The length counts only the
    // rows before the first empty one, so it is 0.
    store.SoftenHistory[1] = Row(-1, -1, 1, 1, -1);

    AverageNormalsWithHistory(store);

    EXPECT_EQ(Normals(store),
              BasePassThen(tris, 6, 5, {&SoftenHorizontalHigh, &SoftenVerticalHigh}));
    EXPECT_EQ(store.SoftenHistoryLength, 0);
}

TEST(AverageNormalsWithHistory, AFullHistoryIsFullAndRefusesFurtherApplies)
{
    const std::vector<Tri> tris = RandomTriangles(4, 3, 33);
    ResourceStore store = ModelStore(4, 3, tris);
    // Every slot holds a non-empty row, so replay finds no empty row and the length reaches
    // kSoftenHistoryRows.
    for (SoftenStep& row : store.SoftenHistory)
        row = Row(-1, 1, -1, -1, -1);

    AverageNormalsWithHistory(store);
    ASSERT_EQ(store.SoftenHistoryLength, kSoftenHistoryRows);
    const std::vector<double> before = Normals(store);
    RecordingProgressSink progress;

    const Result<bool> result =
        ApplySoften(store, Passes(true, false, false, false, false), progress);

    // A full history refuses the apply with a failed status and this message. Normals and rows
    // stay untouched.
    EXPECT_FALSE(result.value);
    EXPECT_FALSE(result.status.ok);
    EXPECT_EQ(result.status.message, "The Soften History Is Full");
    EXPECT_EQ(Normals(store), before);
    EXPECT_EQ(store.SoftenHistoryLength, kSoftenHistoryRows);
    ExpectRow(store.SoftenHistory[0], Row(-1, 1, -1, -1, -1));
    ExpectRow(store.SoftenHistory[kSoftenHistoryRows - 1], Row(-1, 1, -1, -1, -1));
}

TEST(ApplySoften, AtTheLimitTheLastRowIsWrittenOnceAndUndoFreesItAgain)
{
    ResourceStore store = GriddedStore(4, 3, RandomTriangles(4, 3, 34));
    // Filling all rows but the last leaves room for exactly one more apply.
    for (int32_t k = 0; k < kSoftenHistoryRows - 1; ++k)
        store.SoftenHistory[static_cast<std::size_t>(k)] = Row(1, -1, -1, -1, -1);
    store.SoftenHistoryLength = kSoftenHistoryRows - 1;
    RecordingProgressSink progress;
    const SoftenPasses vertical = Passes(false, true, false, false, false);

    ASSERT_TRUE(ApplySoften(store, vertical, progress).value);
    EXPECT_EQ(store.SoftenHistoryLength, kSoftenHistoryRows);
    ExpectRow(store.SoftenHistory[kSoftenHistoryRows - 1], Row(-1, 1, -1, -1, -1));
    const std::vector<double> afterLast = Normals(store);

    const Result<bool> refused = ApplySoften(store, vertical, progress);
    EXPECT_FALSE(refused.status.ok);
    EXPECT_EQ(Normals(store), afterLast);
    // The refused apply neither shifted nor overwrote the earlier rows.
    ExpectRow(store.SoftenHistory[kSoftenHistoryRows - 2], Row(1, -1, -1, -1, -1));

    // Undo empties only the last row, so the next apply can write there again, while the length
    // stays at kSoftenHistoryRows.
    RestoreGridNormals(store);
    ExpectRow(store.SoftenHistory[kSoftenHistoryRows - 1], kEmptyRow);
    ExpectRow(store.SoftenHistory[kSoftenHistoryRows - 2], Row(1, -1, -1, -1, -1));

    const Result<bool> again =
        ApplySoften(store, Passes(false, false, false, false, true), progress);
    EXPECT_TRUE(again.value);
    EXPECT_TRUE(again.status.ok);
    ExpectRow(store.SoftenHistory[kSoftenHistoryRows - 1], Row(-1, -1, -1, -1, 1));
    EXPECT_EQ(store.SoftenHistoryLength, kSoftenHistoryRows);
}

} // namespace
