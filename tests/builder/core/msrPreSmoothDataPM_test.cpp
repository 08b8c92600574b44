/*
 * Tests the pre-smoothing passes on a ResourceStore's point grid and the grid kernels behind them.
 * A plain-array Reference restates each kernel's neighbour rules by index. Parameterized cases
 * compare the four kernels against it bit for bit on random grids with holes, and hand-worked
 * tables pin down the edge behaviour. Another test runs the generic kernels on an 18-byte packed
 * scanner point and expects the same X values and fill flags as PatchGrid plus PreSmooth on the
 * store. The rest drive ApplySmooth, BlendInitialValues, RestoreGridValues, BackupGridValues and
 * KeepGridValues, checking how X, Raw, Undo and their flags move and which progress percents are
 * reported.
 */
#include "builder/core/msrPreSmoothDataPM.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

#include "builder/core/rmResourceManagerPM.h"
#include "geometry/GridKernels.h"
#include "tests/support/RecordingSinks.h"

using namespace builder;
using namespace geometry;

namespace {

// Marks an absent point; the Reference tests for it with exact equality, so every missing value
// must be this exact constant.
constexpr double kMissing = kNothingValue;

// Builds an empty store of frameCount by rowCount points. The header counts are what AllX and
// SetAllX loop over, so they must agree with the size passed to the grid allocation.
ResourceStore StoreWithGrid(int32_t frameCount, int32_t rowCount)
{
    ResourceStore store;
    store.header.FrameCount = frameCount;
    store.header.RowCount = rowCount;
    AllocPointGrid(store, rowCount);
    InitPointGrid(store, rowCount);
    return store;
}

// By copy: ScanPoint is packed, so a reference to one of its doubles would be misaligned.
double XAt(const ResourceStore& store, int32_t frame, int32_t row)
{
    return store.grid.At(frame, row).X;
}

// X of frames 0..F-1, rows 0..R-1, frame by frame.
std::vector<double> AllX(const ResourceStore& store)
{
    // The order is frame-major, index i*R+j, the same layout Reference::At uses, so this vector
    // compares element by element with Reference::v.
    std::vector<double> xs;
    for (int32_t i = 0; i < store.header.FrameCount; ++i)
        for (int32_t j = 0; j < store.header.RowCount; ++j)
            xs.push_back(XAt(store, i, j));
    return xs;
}

void SetAllX(ResourceStore& store, const std::vector<double>& xs)
{
    // xs must hold at least FrameCount*RowCount values in the frame-major order AllX produces; it
    // is read by running index without a bounds check.
    std::size_t k = 0;
    for (int32_t i = 0; i < store.header.FrameCount; ++i)
        for (int32_t j = 0; j < store.header.RowCount; ++j)
            store.grid.At(i, j).X = xs[k++];
}

// Each value is missing with probability missingShare and otherwise uniform in [-50, 50). Draws
// come from the caller's generator in sequence, so a fixed seed and the same call order give the
// same grid.
std::vector<double> RandomValues(std::mt19937& random, std::size_t count, double missingShare)
{
    std::uniform_real_distribution<double> value(-50.0, 50.0);
    std::bernoulli_distribution missing(missingShare);
    std::vector<double> xs(count);
    for (double& x : xs)
        x = missing(random) ? kMissing : value(random);
    return xs;
}

// ----- a reference written out rule by rule ----------------------------------------------------

// The kernels' neighbour rules, case by case and by index, on a plain array: an independent
// statement of the rules to compare the pointer-walking kernels against.
struct Reference {
    int32_t frames;
    int32_t rows;
    std::vector<double> v;

    // Row-major by frame: with 3 rows, frame 1 row 2 is element 1*3+2 = 5.
    double& At(int32_t i, int32_t j) { return v[static_cast<std::size_t>(i * rows + j)]; }
    bool Present(int32_t i, int32_t j)
    {
        // Indices outside the grid count as absent, so First simply skips them. For example, with
        // one frame HorizontalHigh asks for frame f-2 = -1, which is passed over.
        return i >= 0 && i < frames && j >= 0 && j < rows && At(i, j) != kMissing;
    }
    // The first present of the listed (frame, row) choices, else self.
    double First(std::initializer_list<std::pair<int32_t, int32_t>> choices, double self)
    {
        // Choices are tried in the order listed, so {j-2, j-1} prefers the farther neighbour and
        // falls back to the nearer one.
        for (const auto& [i, j] : choices)
            if (Present(i, j))
                return At(i, j);
        return self;
    }

    // Points are updated in place, frame by frame and row by row. A later point therefore sees
    // neighbours already smoothed in this pass, which the worked examples depend on. Missing
    // points are neither changed nor used.
    void Run(const std::function<double(int32_t, int32_t, double)>& average)
    {
        for (int32_t i = 0; i < frames; ++i)
            for (int32_t j = 0; j < rows; ++j)
                if (Present(i, j))
                    At(i, j) = average(i, j, At(i, j));
    }

    void VerticalLow()
    {
        Run([this](int32_t i, int32_t j, double s) {
            // At the first and last rows the absent side counts as the point itself. A present
            // neighbour is never replaced by a wrap across rows.
            const double before = j >= 1 ? First({{i, j - 1}}, s) : s;
            const double after = j <= rows - 2 ? First({{i, j + 1}}, s) : s;
            return (before + s + after) / 3.0;
        });
    }
    void HorizontalLow()
    {
        const int32_t f = frames;
        Run([this, f](int32_t i, int32_t j, double s) {
            // Frames wrap: frame 0's neighbour before is the last frame, and the last frame's
            // neighbour after is frame 0. With one frame both are the point itself.
            const double before = First({{i == 0 ? f - 1 : i - 1, j}}, s);
            const double after = First({{i == f - 1 ? 0 : i + 1, j}}, s);
            return (before + s + after) / 3.0;
        });
    }
    void VerticalHigh()
    {
        Run([this](int32_t i, int32_t j, double s) {
            // Second neighbour before: row 0 uses itself, row 1 can only reach row 0, and from row
            // 2 on it tries j-2 and then falls back to j-1.
            double b2 = s;
            if (j >= 2)
                b2 = First({{i, j - 2}, {i, j - 1}}, s);
            else if (j == 1)
                b2 = First({{i, 0}}, s);
            const double b1 = j >= 1 ? First({{i, j - 1}}, s) : s;
            const double a1 = j <= rows - 2 ? First({{i, j + 1}}, s) : s;
            double a2 = s;
            // Mirrors the rows before: rows up to R-3 try j+2 and then j+1, row R-2 can only reach
            // the last row, and the last row uses itself.
            if (j <= rows - 3)
                a2 = First({{i, j + 2}, {i, j + 1}}, s);
            else if (j == rows - 2)
                a2 = First({{i, j + 1}}, s);
            return (b2 + b1 + s + a1 + a2) / 5.0;
        });
    }
    void HorizontalHigh()
    {
        const int32_t f = frames;
        Run([this, f](int32_t i, int32_t j, double s) {
            // For frames 0 and 1 the second neighbour before is F-2 and then F-1, not a strict
            // wrap by two. Frame 1 therefore takes F-2 rather than F-1.
            const double b2 =
                i >= 2 ? First({{i - 2, j}, {i - 1, j}}, s) : First({{f - 2, j}, {f - 1, j}}, s);
            const double b1 = First({{i == 0 ? f - 1 : i - 1, j}}, s);
            const double a1 = First({{i == f - 1 ? 0 : i + 1, j}}, s);
            // The last two frames try frame 1 and then frame 0 for their second neighbour after.
            // Frame F-2 thus takes 1 rather than 0.
            const double a2 =
                i <= f - 3 ? First({{i + 2, j}, {i + 1, j}}, s) : First({{1, j}, {0, j}}, s);
            return (b2 + b1 + s + a1 + a2) / 5.0;
        });
    }
};

// Pairs a store kernel with the Reference member stating its rules; name becomes the test-name
// suffix through the lambda in the instantiation.
struct KernelCase {
    const char* name;
    void (*kernel)(ResourceStore&);
    void (Reference::*reference)();
};

class SmoothKernelRules : public ::testing::TestWithParam<KernelCase> {};

TEST_P(SmoothKernelRules, MatchesTheRulesOnSmallGridsWithHoles)
{
    const KernelCase& c = GetParam();
    std::mt19937 random(20240611); // fixed seed: the same grids every run
    // Grids of one and two frames or rows hit the cases where wrapped or clamped indices coincide
    // with the point itself or fall outside the grid.
    for (int32_t frames : {1, 2, 3, 4, 5, 7}) {
        for (int32_t rows : {1, 2, 3, 4, 6}) {
            for (int round = 0; round < 4; ++round) {
                // Round 0 has no holes; rounds 1 to 3 leave about 35% of the points missing, so
                // the fallback choices in First get exercised.
                const std::vector<double> xs = RandomValues(
                    random, static_cast<std::size_t>(frames * rows), round == 0 ? 0.0 : 0.35);
                ResourceStore store = StoreWithGrid(frames, rows);
                SetAllX(store, xs);
                Reference reference{frames, rows, xs};

                // Both sides start from the same xs and run independently, one on the packed store
                // and one on the plain vector.
                c.kernel(store);
                (reference.*c.reference)();

                // Same terms in the same order: the results agree to the last bit.
                ASSERT_EQ(AllX(store), reference.v) << frames << " frames, " << rows << " rows";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SmoothKernelRules,
    ::testing::Values(KernelCase{"VerticalLow", &SmoothVerticalLow, &Reference::VerticalLow},
                      KernelCase{"HorizontalLow", &SmoothHorizontalLow, &Reference::HorizontalLow},
                      KernelCase{"VerticalHigh", &SmoothVerticalHigh, &Reference::VerticalHigh},
                      KernelCase{"HorizontalHigh", &SmoothHorizontalHigh,
                                 &Reference::HorizontalHigh}),
    [](const auto& p) { return p.param.name; });

// ----- worked examples -------------------------------------------------------------------------

struct ExampleCase {
    const char* name;
    void (*kernel)(ResourceStore&);
    int32_t frames;
    int32_t rows;
    std::vector<double> before; // frame by frame
    std::vector<double> after;
};

class SmoothKernelExamples : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(SmoothKernelExamples, GiveTheWorkedValues)
{
    // Each case's before and after vectors hold frames*rows values in frame-major order; the size
    // check stops the comparison from reading past a short table.
    const ExampleCase& c = GetParam();
    ResourceStore store = StoreWithGrid(c.frames, c.rows);
    SetAllX(store, c.before);

    c.kernel(store);

    const std::vector<double> got = AllX(store);
    ASSERT_EQ(got.size(), c.after.size());
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_DOUBLE_EQ(got[k], c.after[k]) << "point " << k;
}

// Short name so the tables below stay readable.
constexpr double M = kMissing;

// Traced for VerticalHighFirstRows, rows {10, M, 40, M, M}: row 0 averages 10, 10, 10, missing row
// 1 as 10, and row 2 as 40, giving 80/5 = 16. Row 2 then takes the new 16 from row 0, missing row
// 1 as 40, itself, and missing rows 3 and 4 as 40, giving 176/5 = 35.2. In
// HorizontalHighFrameOneAndFMinus2, frame 4 sees only misses except its second after, the new
// frame 1 value 20, so (4*60 + 20)/5 = 52.
INSTANTIATE_TEST_SUITE_P(
    Table, SmoothKernelExamples,
    ::testing::Values(
        // The new row 0 feeds row 1, and the new row 1 feeds row 2.
        ExampleCase{"VerticalLowInPlace",
                    &SmoothVerticalLow,
                    1,
                    3,
                    {10, 20, 60},
                    {40.0 / 3, 280.0 / 9, 1360.0 / 27}},
        // Both vertical neighbours missing: the point keeps its value.
        ExampleCase{"VerticalLowLonePoint", &SmoothVerticalLow, 1, 3, {M, 20, M}, {M, 20, M}},
        ExampleCase{
            "VerticalHighLonePoint", &SmoothVerticalHigh, 1, 5, {M, M, 20, M, M}, {M, M, 20, M, M}},
        // Frame 0 takes the last frame before it; the last frame takes the new frame 0 after it.
        ExampleCase{
            "HorizontalLowWrap", &SmoothHorizontalLow, 4, 1, {10, M, M, 40}, {20, M, M, 100.0 / 3}},
        // Row 0 reaches row 2 as its second neighbour after; row 2 takes the new row 0.
        ExampleCase{"VerticalHighFirstRows",
                    &SmoothVerticalHigh,
                    1,
                    5,
                    {10, M, 40, M, M},
                    {16, M, 35.2, M, M}},
        // Row 1 takes row 0 for both neighbours before it.
        ExampleCase{"VerticalHighRowOne",
                    &SmoothVerticalHigh,
                    1,
                    5,
                    {10, 20, M, M, M},
                    {14, 17.6, M, M, M}},
        // Row R-2 takes the last row for both after; the last row takes only itself after.
        ExampleCase{"VerticalHighLastRows",
                    &SmoothVerticalHigh,
                    1,
                    5,
                    {M, M, M, 30, 50},
                    {M, M, M, 38, 45.2}},
        // Frame 1 takes frame F-2 (4) as its second before, where a strict wrap gives F-1;
        // frame F-2 takes frame 1 as its second after, where a strict wrap gives 0.
        ExampleCase{"HorizontalHighFrameOneAndFMinus2",
                    &SmoothHorizontalHigh,
                    6,
                    1,
                    {M, 10, M, M, 60, M},
                    {M, 20, M, M, 52, M}},
        // Frame 0 takes F-2 as its second before; F-2 falls back from frame 1 to frame 0.
        ExampleCase{"HorizontalHighFrameZero",
                    &SmoothHorizontalHigh,
                    6,
                    1,
                    {10, M, M, M, 60, M},
                    {20, M, M, M, 52, M}},
        // Frame 1 falls back from F-2 to F-1; the last frame takes frame 1 as second after.
        ExampleCase{"HorizontalHighLastFrame",
                    &SmoothHorizontalHigh,
                    6,
                    1,
                    {M, 10, M, M, M, 60},
                    {M, 20, M, M, M, 52}}),
    [](const auto& p) { return p.param.name; });

// ----- the scanner's grid ----------------------------------------------------------------------

#pragma pack(push, 1)
// The scanner's 18-byte preview point.
struct MapPoint {
    // Fields default to missing and unset flags, so points the test does not fill stay absent.
    double X = kMissing;
    double Z = kMissing;
    uint8_t FilledInFrame = 0;
    uint8_t FilledAcrossFrames = 0;
};
#pragma pack(pop)
// Packed layout: two 8-byte doubles and two 1-byte flags with no padding.
static_assert(sizeof(MapPoint) == 18);

TEST(GridKernels, RunOnTheScannersPointGridWithTheSameResults)
{
    constexpr int32_t kFrames = 9;
    constexpr int32_t kRows = 12;
    std::mt19937 random(7);
    const std::vector<double> xs = RandomValues(random, kFrames * kRows, 0.3);
    ResourceStore store = StoreWithGrid(kFrames, kRows);
    SetAllX(store, xs);
    // The scanner grid gets the same X values at the same (frame, row) as the store; Z is left
    // missing.
    FrameRowGrid<MapPoint> scanner{kFrames, kRows,
                                   UninitializedArray<MapPoint>(kFrames * kRows, MapPoint{})};
    for (int32_t i = 0; i < kFrames; ++i)
        for (int32_t j = 0; j < kRows; ++j)
            scanner.At(i, j).X = xs[static_cast<std::size_t>(i * kRows + j)];

    // Both grids are patched first and then smoothed in the same kernel order, so the fill flags
    // set by patching and the smoothed X can be compared point by point.
    gridkernels::PatchGrid(store.grid, kFrames, kRows);
    PreSmooth(store, true, true);
    gridkernels::PatchGrid(scanner, kFrames, kRows);
    // Vertical low, horizontal low, vertical high, horizontal high: the same order PreSmooth is
    // expected to use with both pairs on.
    for (auto* kernel :
         {&gridkernels::SmoothVerticalLow<gridkernels::PointValue, FrameRowGrid<MapPoint>>,
          &gridkernels::SmoothHorizontalLow<gridkernels::PointValue, FrameRowGrid<MapPoint>>,
          &gridkernels::SmoothVerticalHigh<gridkernels::PointValue, FrameRowGrid<MapPoint>>,
          &gridkernels::SmoothHorizontalHigh<gridkernels::PointValue, FrameRowGrid<MapPoint>>})
        kernel(scanner, kFrames, kRows);

    int filled = 0;
    for (int32_t i = 0; i < kFrames; ++i) {
        for (int32_t j = 0; j < kRows; ++j) {
            const MapPoint& m = scanner.At(i, j);
            const ScanPoint& p = store.grid.At(i, j);
            // double{m.X} copies the packed field out, because EXPECT_EQ takes its arguments by
            // reference.
            EXPECT_EQ(double{m.X}, XAt(store, i, j)) << i << "," << j;
            EXPECT_EQ(m.FilledInFrame, p.FilledInFrame) << i << "," << j;
            EXPECT_EQ(m.FilledAcrossFrames, p.FilledAcrossFrames) << i << "," << j;
            filled += m.FilledInFrame;
        }
    }
    // Guards against a seed that leaves no gaps, where the flag comparison would prove nothing.
    EXPECT_GT(filled, 0) << "the random grid should have had gaps to fill";
}

// ----- passes on the store ---------------------------------------------------------------------

TEST(PreSmooth, RunsTheLowPairThenTheHighPairVerticalFirst)
{
    std::mt19937 random(3);
    const std::vector<double> xs = RandomValues(random, 5 * 6, 0.2);
    // All four on/off combinations; with both off the grid is expected to stay exactly as set.
    for (const auto& [low, high] : {std::pair{true, false}, std::pair{false, true},
                                    std::pair{true, true}, std::pair{false, false}}) {
        ResourceStore store = StoreWithGrid(5, 6);
        SetAllX(store, xs);
        Reference expected{5, 6, xs};
        // The expected order is vertical before horizontal inside each pair, with the low pair
        // before the high pair.
        if (low) {
            expected.VerticalLow();
            expected.HorizontalLow();
        }
        if (high) {
            expected.VerticalHigh();
            expected.HorizontalHigh();
        }

        PreSmooth(store, low, high);

        EXPECT_EQ(AllX(store), expected.v) << "low " << low << ", high " << high;
    }
}

// expected is 0.6*x + 0.4*initial when both are present; for example 100 and 110 give 66 + 40 =
// 106, and -50 and 50 give 30 - 20 = 10. A missing value on either side leaves x unchanged.
struct BlendCase {
    double initial;
    double x;
    double expected;
};

class BlendInitialValuesTable : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendInitialValuesTable, BlendsTwoFifthsTowardInitialWhereBothArePresent)
{
    const BlendCase c = GetParam();
    ResourceStore store = StoreWithGrid(1, 1);
    store.grid.At(0, 0).Initial = c.initial;
    store.grid.At(0, 0).X = c.x;

    BlendInitialValues(store);

    EXPECT_DOUBLE_EQ(XAt(store, 0, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, BlendInitialValuesTable,
                         ::testing::Values(BlendCase{100, 110, 106}, BlendCase{100, M, M},
                                           BlendCase{M, 110, 110}, BlendCase{-50, 50, 10}));

// A grid whose X holds 3D coordinates and whose Raw holds the raw values with fill flags, as
// after a build; Undo holds something else again.
ResourceStore BuiltStore(int32_t frames, int32_t rows, uint32_t seed)
{
    // The same seed rebuilds an identical store, which the tests use to form their expected
    // results.
    std::mt19937 random(seed);
    ResourceStore store = StoreWithGrid(frames, rows);
    const std::vector<double> raw =
        RandomValues(random, static_cast<std::size_t>(frames * rows), 0.2);
    std::size_t k = 0;
    for (int32_t i = 0; i < frames; ++i) {
        for (int32_t j = 0; j < rows; ++j) {
            ScanPoint& p = store.grid.At(i, j);
            p.Raw = raw[k++];
            // The flag patterns differ from point to point, so a flag copied from the wrong field
            // or point shows up.
            p.RawFilledInFrame = static_cast<uint8_t>((i + j) % 2);
            p.RawFilledAcrossFrames = static_cast<uint8_t>((i + j) % 3 == 0);
            // X is set apart from Raw (raw*7+1), so a result that started from X rather than Raw
            // would not match.
            p.X = p.Raw == kMissing ? kMissing : p.Raw * 7 + 1;
            p.Initial = p.Raw;
            // A value no smoothing would produce, so the tests can see whether Undo was
            // overwritten.
            p.Undo = 999;
        }
    }
    return store;
}

// Copies each packed Raw out by value, in the same frame-major order as AllX.
std::vector<double> AllRaw(const ResourceStore& store)
{
    std::vector<double> values;
    for (int32_t i = 0; i < store.header.FrameCount; ++i)
        for (int32_t j = 0; j < store.header.RowCount; ++j)
            values.push_back(double{store.grid.At(i, j).Raw});
    return values;
}

std::vector<double> AllUndo(const ResourceStore& store)
{
    std::vector<double> values;
    for (int32_t i = 0; i < store.header.FrameCount; ++i)
        for (int32_t j = 0; j < store.header.RowCount; ++j)
            values.push_back(double{store.grid.At(i, j).Undo});
    return values;
}

struct StepCase {
    int passCount;
    std::vector<int> percents;
};

class ApplySmoothProgress : public ::testing::TestWithParam<StepCase> {};

TEST_P(ApplySmoothProgress, StepsByHalfTheShareOfEachPass)
{
    const StepCase c = GetParam();
    SmoothPasses passes;
    // subtractData counts as a pass here, so passCount k selects the first k of these five.
    bool* boxes[] = {&passes.verticalLow, &passes.horizontalLow, &passes.verticalHigh,
                     &passes.horizontalHigh, &passes.subtractData};
    for (int k = 0; k < c.passCount; ++k)
        *boxes[k] = true;
    ResourceStore store = BuiltStore(4, 5, 1);
    RecordingProgressSink progress;

    EXPECT_TRUE(ApplySmooth(store, passes, progress));

    EXPECT_EQ(progress.percents, c.percents);
}

// The steps here are 50/n per pass rounded to a whole percent after a leading 0: three passes give
// about 16.7, so 0, 17, 34, 51, and four passes give 12.5, so 13 each.
INSTANTIATE_TEST_SUITE_P(Table, ApplySmoothProgress,
                         ::testing::Values(StepCase{1, {0, 50}}, StepCase{2, {0, 25, 50}},
                                           StepCase{3, {0, 17, 34, 51}},
                                           StepCase{4, {0, 13, 26, 39, 52}},
                                           StepCase{5, {0, 10, 20, 30, 40, 50}}));

TEST(ApplySmooth, WithNoPassSelectedChangesNothing)
{
    ResourceStore store = BuiltStore(4, 5, 2);
    // A full copy of the grid, taken so X and Undo can be compared afterwards.
    const PointGrid before = store.grid;
    RecordingProgressSink progress;

    EXPECT_FALSE(ApplySmooth(store, SmoothPasses{}, progress));

    // Only the starting 0 is reported, and ApplySmooth returns false.
    EXPECT_EQ(progress.percents, std::vector<int>{0});
    for (std::size_t k = 0; k < before.points.size(); ++k) {
        EXPECT_EQ(double{store.grid.points[k].X}, double{before.points[k].X});
        EXPECT_EQ(double{store.grid.points[k].Undo}, double{before.points[k].Undo});
    }
}

TEST(ApplySmooth, StartsFromRawRunsPassesInFixedOrderAndKeepsTheResultInRaw)
{
    ResourceStore store = BuiltStore(5, 6, 3);
    // Raw is captured before the call; it is expected to end up in Undo.
    const std::vector<double> raw = AllRaw(store);
    SmoothPasses passes;
    passes.horizontalLow = true; // runs after the vertical pass although listed first
    passes.verticalLow = true;
    passes.subtractData = true;
    RecordingProgressSink progress;

    ASSERT_TRUE(ApplySmooth(store, passes, progress));

    // The expected result starts from Raw rather than X, runs vertical then horizontal low, then
    // the subtractData blend toward Initial, which BuiltStore set equal to Raw.
    ResourceStore expected = BuiltStore(5, 6, 3);
    SetAllX(expected, raw);
    SmoothVerticalLow(expected);
    SmoothHorizontalLow(expected);
    BlendInitialValues(expected);
    EXPECT_EQ(AllX(store), AllX(expected));
    EXPECT_EQ(AllRaw(store), AllX(expected));
    // Undo is expected to hold the Raw from before the call, replacing the 999 sentinel.
    EXPECT_EQ(AllUndo(store), raw);
    for (int32_t i = 0; i < 5; ++i) {
        for (int32_t j = 0; j < 6; ++j) {
            const ScanPoint& p = store.grid.At(i, j);
            // The live flags and the Undo flags both follow the Raw flag pattern BuiltStore wrote.
            EXPECT_EQ(p.FilledInFrame, (i + j) % 2);
            EXPECT_EQ(p.UndoFilledInFrame, (i + j) % 2);
            EXPECT_EQ(p.RawFilledAcrossFrames, (i + j) % 3 == 0 ? 1 : 0);
        }
    }
}

TEST(ApplySmooth, AfterReverseDataStartsFromTheUnmirroredRaw)
{
    ResourceStore store = BuiltStore(5, 6, 4);
    const std::vector<double> raw = AllRaw(store);
    // Called with true before the apply; the smoothing is still expected to start from the Raw
    // values BuiltStore wrote.
    RestoreRawGrid(store, true);
    SmoothPasses passes;
    passes.verticalHigh = true;
    RecordingProgressSink progress;

    ASSERT_TRUE(ApplySmooth(store, passes, progress));

    ResourceStore expected = BuiltStore(5, 6, 4);
    SetAllX(expected, raw);
    SmoothVerticalHigh(expected);
    EXPECT_EQ(AllX(store), AllX(expected));
}

TEST(RestoreGridValues, PutsUndoBackIntoXAndRawWithItsFlags)
{
    // One apply moves the original Raw into Undo, so the restore below should bring those values
    // back.
    ResourceStore store = BuiltStore(5, 6, 5);
    const std::vector<double> raw = AllRaw(store);
    SmoothPasses passes;
    passes.horizontalHigh = true;
    RecordingProgressSink progress;
    ASSERT_TRUE(ApplySmooth(store, passes, progress));

    RestoreGridValues(store);

    // Both X and Raw are expected to return to the pre-apply Raw, and all four flags to the
    // BuiltStore pattern.
    EXPECT_EQ(AllX(store), raw);
    EXPECT_EQ(AllRaw(store), raw);
    for (int32_t i = 0; i < 5; ++i) {
        for (int32_t j = 0; j < 6; ++j) {
            const ScanPoint& p = store.grid.At(i, j);
            EXPECT_EQ(p.FilledInFrame, (i + j) % 2);
            EXPECT_EQ(p.RawFilledInFrame, (i + j) % 2);
            EXPECT_EQ(p.FilledAcrossFrames, (i + j) % 3 == 0 ? 1 : 0);
            EXPECT_EQ(p.RawFilledAcrossFrames, (i + j) % 3 == 0 ? 1 : 0);
        }
    }
}

TEST(RestoreGridValues, TheNextApplyStartsFromTheValuesBeforeTheUndoneOne)
{
    // Two identical stores: one is smoothed once, the other twice with the second apply undone,
    // then smoothed again.
    ResourceStore once = BuiltStore(5, 6, 6);
    ResourceStore twice = BuiltStore(5, 6, 6);
    SmoothPasses passes;
    passes.verticalLow = true;
    RecordingProgressSink progress;

    ASSERT_TRUE(ApplySmooth(once, passes, progress));
    ASSERT_TRUE(ApplySmooth(twice, passes, progress));
    // Undoing the second apply puts back the once-smoothed values, so the next apply should match
    // a single apply on that store: both X and Raw are compared.
    RestoreGridValues(twice);
    ASSERT_TRUE(ApplySmooth(twice, passes, progress));

    EXPECT_EQ(AllX(twice), AllX(once));
    EXPECT_EQ(AllRaw(twice), AllRaw(once));
}

TEST(KeepAndBackupGridValues, CopyEachValueWithItsOwnFlags)
{
    // Point (1, 2) gets X and Raw with opposite flags, so a crossed copy of a value or flag is
    // detectable.
    ResourceStore store = BuiltStore(3, 4, 8);
    store.grid.At(1, 2).X = 5;
    store.grid.At(1, 2).FilledInFrame = 1;
    store.grid.At(1, 2).FilledAcrossFrames = 0;
    store.grid.At(1, 2).Raw = 6;
    store.grid.At(1, 2).RawFilledInFrame = 0;
    store.grid.At(1, 2).RawFilledAcrossFrames = 1;

    // Backup runs first, so Undo receives the old Raw (6) before Keep overwrites Raw with X (5).
    BackupGridValues(store);
    KeepGridValues(store);

    const ScanPoint& p = store.grid.At(1, 2);
    EXPECT_EQ(double{p.Undo}, 6);
    EXPECT_EQ(p.UndoFilledInFrame, 0);
    EXPECT_EQ(p.UndoFilledAcrossFrames, 1);
    EXPECT_EQ(double{p.Raw}, 5);
    EXPECT_EQ(p.RawFilledInFrame, 1);
    EXPECT_EQ(p.RawFilledAcrossFrames, 0);
}

} // namespace
