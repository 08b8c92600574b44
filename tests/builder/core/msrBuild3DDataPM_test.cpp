#include "builder/core/msrBuild3DDataPM.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/support/CaseNames.h"

using namespace builder;

using namespace common;

namespace {

// ScanPoint and TriangleInfo are packed records: their fields may sit at odd addresses, and
// the comparison macros take references, so packed fields go through a copy.
template <class T> T Copy(T value)
{
    return value;
}

// Rounding of a handful of operations on values of a few hundred pixels.
constexpr double kCoordinateTolerance = 1e-9;
// cos(90 degrees) with pi rounded to double is about 6e-17; on a radius of 200 that leaves
// about 1.2e-14, far below this bound and far above zero.
constexpr double kTinyX = 1e-10;

constexpr unsigned kOneThread = 1;
// More threads than most test machines have cores, so the split is exercised everywhere.
constexpr unsigned kManyThreads = 8;

ResourceStore MakeStore(int32_t frames, int32_t rows)
{
    ResourceStore store;
    store.header.ScanType = 2;
    store.header.CameraAngle = 30;
    store.header.CenterMark = 320;
    store.header.FrameCount = frames;
    store.header.RowCount = rows;
    AllocPointGrid(store, rows);
    InitPointGrid(store, rows);
    return store;
}

bool SameBits(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Field-by-field bit equality of the used part of two grids.
void ExpectSameGrid(const ResourceStore& a, const ResourceStore& b)
{
    for (int32_t i = 0; i < a.header.FrameCount; ++i) {
        for (int32_t j = 0; j < a.header.RowCount; ++j) {
            const ScanPoint& p = a.grid.At(i, j);
            const ScanPoint& q = b.grid.At(i, j);
            ASSERT_TRUE(SameBits(p.X, q.X) && SameBits(p.Z, q.Z) &&
                        SameBits(p.Initial, q.Initial) && SameBits(p.Raw, q.Raw) &&
                        SameBits(p.Undo, q.Undo) && p.RawFilledInFrame == q.RawFilledInFrame &&
                        p.InitialFilledAcrossFrames == q.InitialFilledAcrossFrames)
                << "frame " << i << " row " << j;
        }
    }
}

// One raw value in one frame and the coordinates it must become.
struct PointCase {
    const char* name;
    int32_t frames;
    int32_t frame;
    double raw;
    double x; // expected X; NAN: "tiny but not zero"
    double z;
};

class Build3DPointTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(Build3DPointTest, TurnsRawValueIntoCoordinates)
{
    const PointCase c = GetParam();
    ResourceStore store = MakeStore(c.frames, 4);
    store.grid.At(c.frame, 2).X = c.raw;

    ASSERT_TRUE(Build3DData(store).ok);

    const ScanPoint& p = store.grid.At(c.frame, 2);
    if (std::isnan(c.x)) {
        EXPECT_NE(Copy(p.X), 0.0);
        EXPECT_LT(std::fabs(p.X), kTinyX);
    } else {
        EXPECT_NEAR(p.X, c.x, kCoordinateTolerance);
    }
    EXPECT_NEAR(p.Z, c.z, kCoordinateTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Build3DPointTest,
    ::testing::Values(
        PointCase{"FrameZeroKeepsRadiusOnX", 360, 0, 420, 200, 0},
        // a = 90 as the sum of 90 steps of 1 degree; Z must come from X before the turn.
        PointCase{"QuarterTurnMovesRadiusToZ", 360, 90, 420, NAN, 200},
        PointCase{"HalfTurnNegatesX", 360, 180, 420, -200, 0},
        PointCase{"PointLeftOfAxis", 4, 1, 220, 0, -200},
        PointCase{"OnAxisFrameZero", 360, 0, 320, 0, 0},
        PointCase{"OnAxisQuarterTurn", 360, 90, 320, 0, 0},
        PointCase{"OnAxisOddFrame", 7, 5, 320, 0, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Build3DData, FrameZeroGivesExactRadius)
{
    ResourceStore store = MakeStore(360, 4);
    store.grid.At(0, 1).X = 420;
    ASSERT_TRUE(Build3DData(store).ok);
    // sin 30 degrees in extended precision is 0.5 to within the last extended digit, which
    // the rounding to double removes.
    EXPECT_EQ(Copy(store.grid.At(0, 1).X), 200.0);
    EXPECT_EQ(Copy(store.grid.At(0, 1).Z), 0.0);
}

TEST(Build3DData, RawValueOnAxisGivesExactZeroInEveryFrame)
{
    ResourceStore store = MakeStore(12, 3);
    for (int32_t i = 0; i < 12; ++i)
        store.grid.At(i, 0).X = 320;
    ASSERT_TRUE(Build3DData(store).ok);
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(Copy(store.grid.At(i, 0).X), 0.0) << "frame " << i;
        EXPECT_EQ(Copy(store.grid.At(i, 0).Z), 0.0) << "frame " << i;
    }
}

TEST(Build3DData, MissingPointsStayMissing)
{
    ResourceStore store = MakeStore(6, 3);
    store.grid.At(2, 1).X = 400; // one present point among missing ones
    ASSERT_TRUE(Build3DData(store).ok);
    for (int32_t i = 0; i < 6; ++i) {
        for (int32_t j = 0; j < 3; ++j) {
            if (i == 2 && j == 1)
                continue;
            EXPECT_EQ(Copy(store.grid.At(i, j).X), kNothingValue) << i << "," << j;
            EXPECT_EQ(Copy(store.grid.At(i, j).Z), kNothingValue) << i << "," << j;
        }
    }
    EXPECT_NE(Copy(store.grid.At(2, 1).Z), kNothingValue);
}

TEST(Build3DData, SetsAngleStep)
{
    ResourceStore store = MakeStore(800, 2);
    ASSERT_TRUE(Build3DData(store).ok);
    EXPECT_EQ(store.header.AngleStep, 360.0 / 800);
}

TEST(Build3DData, FirstBuildKeepsRawValuesWithTheirFlags)
{
    ResourceStore store = MakeStore(3, 3);
    ScanPoint& filled = store.grid.At(1, 2);
    filled.X = 410;
    filled.FilledInFrame = 1;
    filled.FilledAcrossFrames = 0;
    ScanPoint& blended = store.grid.At(2, 0);
    blended.X = 300;
    blended.FilledAcrossFrames = 1;
    store.grid.At(0, 0).Raw = 123; // a missing point's stale Raw is overwritten too

    ASSERT_TRUE(Build3DData(store).ok);

    EXPECT_FALSE(store.header.RawBackupPending);
    EXPECT_EQ(Copy(filled.Initial), 410);
    EXPECT_EQ(Copy(filled.Raw), 410);
    EXPECT_EQ(filled.InitialFilledInFrame, 1);
    EXPECT_EQ(filled.RawFilledInFrame, 1);
    EXPECT_EQ(filled.InitialFilledAcrossFrames, 0);
    EXPECT_EQ(filled.RawFilledAcrossFrames, 0);
    EXPECT_EQ(Copy(blended.Raw), 300);
    EXPECT_EQ(blended.RawFilledAcrossFrames, 1);
    EXPECT_EQ(blended.InitialFilledAcrossFrames, 1);
    EXPECT_EQ(blended.RawFilledInFrame, 0);
    EXPECT_EQ(Copy(store.grid.At(0, 0).Raw), kNothingValue);
    EXPECT_EQ(Copy(store.grid.At(0, 0).Initial), kNothingValue);
}

TEST(Build3DData, LaterBuildLeavesInitialAndRawAlone)
{
    ResourceStore store = MakeStore(3, 3);
    store.grid.At(1, 1).X = 400;
    ASSERT_TRUE(Build3DData(store).ok);

    // A rebuild starts again from raw values, here smoothed ones.
    store.grid.At(1, 1).X = 390;
    store.grid.At(1, 1).FilledInFrame = 1;
    ASSERT_TRUE(Build3DData(store).ok);

    EXPECT_EQ(Copy(store.grid.At(1, 1).Initial), 400);
    EXPECT_EQ(Copy(store.grid.At(1, 1).Raw), 400);
    EXPECT_EQ(store.grid.At(1, 1).RawFilledInFrame, 0);
}

TEST(Build3DData, OtherScanTypesStayRaw)
{
    ResourceStore store = MakeStore(4, 3);
    store.header.ScanType = 3;
    store.grid.At(1, 1).X = 400;
    const ResourceStore before = store;

    EXPECT_TRUE(Build3DData(store).ok);

    ExpectSameGrid(store, before);
    EXPECT_TRUE(store.header.RawBackupPending);
    EXPECT_EQ(store.header.AngleStep, 0.0);
}

class Build3DUnusableAngleTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(Build3DUnusableAngleTest, RefusesAndChangesNothing)
{
    ResourceStore store = MakeStore(4, 3);
    store.header.CameraAngle = GetParam();
    store.grid.At(1, 1).X = 400;
    store.grid.At(0, 0).X = 320;
    const ResourceStore before = store;

    const Status status = Build3DData(store);

    EXPECT_FALSE(status.ok);
    EXPECT_FALSE(status.message.empty());
    ExpectSameGrid(store, before);
    EXPECT_TRUE(store.header.RawBackupPending);
    EXPECT_EQ(store.header.AngleStep, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Table, Build3DUnusableAngleTest, ::testing::Values(0, 180, -180, 360),
                         CaseNameOfNumber{"Degrees"});

TEST(Build3DData, NegativeAngleMirrorsButStaysFinite)
{
    ResourceStore store = MakeStore(4, 3);
    store.header.CameraAngle = -30;
    store.grid.At(0, 1).X = 420;
    ASSERT_TRUE(Build3DData(store).ok);
    EXPECT_NEAR(store.grid.At(0, 1).X, -200, kCoordinateTolerance);
}

TEST(Build3DData, NoFramesIsNothingToDo)
{
    ResourceStore store = MakeStore(0, 3);
    EXPECT_TRUE(Build3DData(store).ok);
    EXPECT_EQ(store.header.AngleStep, 0.0);
    EXPECT_TRUE(store.header.RawBackupPending);
}

// The scanner's grid point: coordinates and fill flags only.
#pragma pack(push, 1)
struct LightPoint {
    double X = kNothingValue;
    double Z = kNothingValue;
    uint8_t FilledInFrame = 0;
    uint8_t FilledAcrossFrames = 0;
};
#pragma pack(pop)

TEST(Build3DSteps, GiveTheSameCoordinatesOnALighterGrid)
{
    constexpr int32_t kFrames = 9, kRows = 5;
    ResourceStore store = MakeStore(kFrames, kRows);
    FrameRowGrid<LightPoint> light{kFrames, kRows, {}};
    light.points.resize(static_cast<std::size_t>(kFrames * kRows), LightPoint{});
    for (int32_t i = 0; i < kFrames; ++i) {
        for (int32_t j = 0; j < kRows; ++j) {
            if ((i + j) % 4 == 0)
                continue; // leave some points missing
            const double raw = 250 + 13 * i + 7.5 * j;
            store.grid.At(i, j).X = raw;
            light.At(i, j).X = raw;
        }
    }
    ASSERT_TRUE(Build3DData(store).ok);

    SubtractCenterMark(light, kFrames, kRows, 320);
    DivideByCameraSine(light, kFrames, kRows, 30);
    RotateFrames(light, kFrames, kRows);

    for (int32_t i = 0; i < kFrames; ++i) {
        for (int32_t j = 0; j < kRows; ++j) {
            EXPECT_TRUE(SameBits(light.At(i, j).X, store.grid.At(i, j).X)) << i << "," << j;
            EXPECT_TRUE(SameBits(light.At(i, j).Z, store.grid.At(i, j).Z)) << i << "," << j;
        }
    }
}

TEST(Build3DData, ManyThreadsGiveTheBitsOfOne)
{
    constexpr int32_t kFrames = 437, kRows = 61; // odd sizes: chunks of unequal length
    ResourceStore one = MakeStore(kFrames, kRows);
    uint32_t seed = 12345;
    for (int32_t i = 0; i < kFrames; ++i) {
        for (int32_t j = 0; j < kRows; ++j) {
            seed = seed * 1664525u + 1013904223u; // fixed-seed LCG: varied, reproducible data
            if (seed % 7 == 0)
                continue;
            one.grid.At(i, j).X = 100 + (seed >> 8) % 44000 / 100.0;
            one.grid.At(i, j).FilledInFrame = static_cast<uint8_t>(seed >> 30 & 1);
        }
    }
    ResourceStore many = one;

    ASSERT_TRUE(Build3DData(one, kOneThread).ok);
    ASSERT_TRUE(Build3DData(many, kManyThreads).ok);

    ExpectSameGrid(one, many);
    EXPECT_EQ(one.header.AngleStep, many.header.AngleStep);
}

} // namespace
