/*
 * Tests the model measuring and texturing steps: CenterModel, FitView, ComputeCylindricalTexCoords
 * and FixTextureSeam. MakeModel fills the leading entries of fixed-capacity model arrays and
 * leaves the rest default; a default entry acts as the end mark the functions stop at. Most tests
 * trace a small model by hand to exact numbers. Parameter tables cover FitView's scaling and
 * refusals, the angle used for U and the seam rule. Two tests compare a one-thread run with an
 * eight-thread run through SameBits, so even signed zeros must agree.
 */
#include "builder/core/gtModelMeasuresPM.h"

#include "builder/core/msrTriangulationPM.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace builder;

namespace {

// Passed as the optional thread-count argument; the tests that omit it leave the count to the
// functions' default.
constexpr unsigned kOneThread = 1;
// More threads than most test machines have cores, so the split is exercised everywhere.
constexpr unsigned kManyThreads = 8;

// A model of the given triangles followed by end-marked entries up to `capacity`; every
// triangle gets the corner codes 1, 2, 2 and frame 0.
ResourceStore MakeModel(const std::vector<TriangleVertices>& triangles, std::size_t capacity)
{
    ResourceStore store;
    TriangleModel& model = store.model;
    // Every array is sized to `capacity` with default entries. A default TriangleVertices has X0
    // equal to kNothingValue, which the end-mark tests read. Every test here passes a capacity
    // above the triangle count, so at least one end mark follows the triangles.
    model.ModelVertices.resize(capacity, TriangleVertices{});
    model.FaceNormals.resize(capacity, FaceNormal{});
    model.TexCoords.resize(capacity, TriangleTexCoords{});
    model.TriangleInfos.resize(capacity, TriangleInfo{});
    // A default store lacks this flag, and the empty-model test uses such a store as its
    // unallocated case.
    model.ModelAllocated = true;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        model.ModelVertices[t] = triangles[t];
        model.TexCoords[t].Corner0 = 1;
        model.TexCoords[t].Corner1 = 2;
        model.TexCoords[t].Corner2 = 2;
        model.TriangleInfos[t] = TriangleInfo{0, 1};
    }
    return store;
}

bool SameBits(double a, double b)
{
    // Compares bit patterns rather than values, so 0.0 and -0.0 differ and a NaN matches an
    // identical NaN. The thread comparisons and the unchanged-box checks rely on this strictness.
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

bool SameCorners(const TriangleVertices& a, const TriangleVertices& b)
{
    return SameBits(a.X0, b.X0) && SameBits(a.Y0, b.Y0) && SameBits(a.Z0, b.Z0) &&
           SameBits(a.X1, b.X1) && SameBits(a.Y1, b.Y1) && SameBits(a.Z1, b.Z1) &&
           SameBits(a.X2, b.X2) && SameBits(a.Y2, b.Y2) && SameBits(a.Z2, b.Z2);
}

TEST(CenterModel, CentresRowsAndTurnsThemUp)
{
    // Rows run from 100 to 300, so the offset is minus their midpoint, -200. The expected size 400
    // is twice the span of 200, just as the extents test expects 20 for a span of 10.
    ResourceStore store =
        MakeModel({{10, 100, 5, 10, 200, 5, 12, 100, 6}, {10, 200, 5, 11, 300, 4, 12, 200, 6}}, 4);
    ModelMeasures m;

    CenterModel(store, m);

    EXPECT_EQ(m.ModelOffsetY, -200);
    EXPECT_EQ(m.ModelSizeY, 400);
    const TriangleVertices& first = store.model.ModelVertices[0];
    // Corner 2 (row 100) became corner 0 at y = 100; corner 0 (row 100) is now corner 2.
    EXPECT_EQ(first.Y0, 100.0);
    EXPECT_EQ(first.Y1, 0.0);
    EXPECT_EQ(first.Y2, 100.0);
    const TriangleVertices& second = store.model.ModelVertices[1];
    EXPECT_EQ(second.Y1, -100.0); // row 300 is the bottom
}

TEST(CenterModel, ExchangesCornersZeroAndTwoButNotTheirCodes)
{
    ResourceStore store = MakeModel({{1, 10, 2, 3, 20, 4, 5, 30, 6}}, 2);
    store.model.TexCoords[0].Corner0 = 2;
    store.model.TexCoords[0].Corner1 = 1;
    store.model.TexCoords[0].Corner2 = 1;
    ModelMeasures m;

    CenterModel(store, m);

    ASSERT_EQ(m.ModelOffsetY, -20);
    const TriangleVertices& v = store.model.ModelVertices[0];
    // (x, y, z) -> (x, -(y - 20), z), corner order 2, 1, 0.
    EXPECT_EQ(v.X0, 5.0);
    EXPECT_EQ(v.Y0, -10.0);
    EXPECT_EQ(v.Z0, 6.0);
    EXPECT_EQ(v.X1, 3.0);
    EXPECT_EQ(v.Y1, 0.0);
    EXPECT_EQ(v.Z1, 4.0);
    EXPECT_EQ(v.X2, 1.0);
    EXPECT_EQ(v.Y2, 10.0);
    EXPECT_EQ(v.Z2, 2.0);
    EXPECT_EQ(store.model.TexCoords[0].Corner0, 2);
    EXPECT_EQ(store.model.TexCoords[0].Corner1, 1);
    EXPECT_EQ(store.model.TexCoords[0].Corner2, 1);
}

TEST(CenterModel, MeasuresExtentsFromEveryCorner)
{
    ResourceStore store =
        MakeModel({{-30, 0, 0, 0, 10, 10.4, 20, 0, 0}, {0, 0, -20, 50.5, 5, 0, 0, 0, 0}}, 3);
    store.model.TriangleInfos[1].Visible = 0; // hidden triangles count too
    ModelMeasures m;

    CenterModel(store, m);

    // X and Z are not shifted: their offsets stay 0 and the bounds are measured from the origin,
    // BoundMinX being |-30| and BoundMinZ being |-20|.
    EXPECT_EQ(m.ModelOffsetX, 0);
    EXPECT_EQ(m.ModelOffsetZ, 0);
    EXPECT_EQ(m.ModelOffsetY, -5);
    EXPECT_EQ(m.ModelSizeX, 2 * 81); // RoundHalfUp(50.5 + 30) = 81
    EXPECT_EQ(m.ModelSizeY, 20);
    EXPECT_EQ(m.ModelSizeZ, 2 * 30); // RoundHalfUp(10.4 + 20) = 30
    EXPECT_EQ(m.BoundMinX, 30);
    EXPECT_EQ(m.BoundMaxX, 51); // a half rounds up
    EXPECT_EQ(m.BoundMinZ, 20);
    // 10.4 rounds down to 10.
    EXPECT_EQ(m.BoundMaxZ, 10);
}

TEST(CenterModel, SizesBeyondTheInt32RangeSaturateInsteadOfWrapping)
{
    // Twice a rounded extent overflowed for corners near the int32 limit (a raw value of 1e9 at
    // a 30 degree camera gives x = 2e9): the sizes came out negative, or anything at all.
    ResourceStore store = MakeModel({{2e9, 0, 1.5e9, -2e9, 2, -1.5e9, 1, 1e300, 0}}, 2);
    ModelMeasures m;

    CenterModel(store, m, kOneThread);

    EXPECT_EQ(m.ModelSizeX, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(m.ModelSizeY, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(m.ModelSizeZ, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(m.BoundMaxX, 2'000'000'000);

    // Far below the limit the doubling is exact.
    ResourceStore near = MakeModel({{5e8, 0, 0, -5e8, 2, 0, 1, 4, 0}}, 2);
    CenterModel(near, m, kOneThread);
    EXPECT_EQ(m.ModelSizeX, 2'000'000'000);
}

TEST(CenterModel, StopsAtTheEndMark)
{
    // With capacity 3, triangle 0 is real, entry 1 keeps its default end mark and entry 2 is the
    // stray record.
    ResourceStore store = MakeModel({{0, 100, 0, 0, 300, 0, 1, 100, 1}}, 3);
    // A stray record behind the end mark: not measured and not moved.
    store.model.ModelVertices[2] = {900, 900, 900, 900, 900, 900, 900, 900, 900};
    ModelMeasures m;

    CenterModel(store, m);

    // The x corners 0, 0 and 1 give ModelSizeX = 2; the stray 900 values would have made it far
    // larger.
    EXPECT_EQ(m.ModelSizeX, 2);
    EXPECT_EQ(m.ModelOffsetY, -200);
    EXPECT_EQ(store.model.ModelVertices[2].Y0, 900.0);
    EXPECT_EQ(store.model.ModelVertices[1].X0, kNothingValue);
}

TEST(CenterModel, ModelWithoutTrianglesGetsZeroMeasuresAndStaysAsItIs)
{
    ResourceStore store = MakeModel({}, 2);
    store.model.ModelVertices[1] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    const ModelArray<TriangleVertices> before = store.model.ModelVertices;
    // The ten values fill the ten fields checked below, so each one must be reset to 0 for this
    // model.
    ModelMeasures m{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; // stale values from an earlier model

    CenterModel(store, m);

    EXPECT_EQ(m.ModelOffsetX, 0);
    EXPECT_EQ(m.ModelOffsetY, 0);
    EXPECT_EQ(m.ModelOffsetZ, 0);
    EXPECT_EQ(m.ModelSizeX, 0);
    EXPECT_EQ(m.ModelSizeY, 0);
    EXPECT_EQ(m.ModelSizeZ, 0);
    EXPECT_EQ(m.BoundMinX, 0);
    EXPECT_EQ(m.BoundMaxX, 0);
    EXPECT_EQ(m.BoundMinZ, 0);
    EXPECT_EQ(m.BoundMaxZ, 0);
    // Entry 0 is already the end mark, so neither it nor the stray entry of 7s may change.
    for (std::size_t t = 0; t < before.size(); ++t)
        EXPECT_TRUE(SameCorners(store.model.ModelVertices[t], before[t])) << t;

    ResourceStore unallocated;
    // The same `m` is reused, and only ModelSizeY is rechecked for the unallocated store.
    CenterModel(unallocated, m);
    EXPECT_EQ(m.ModelSizeY, 0);
}

TEST(CenterModel, ManyThreadsGiveTheBitsOfOne)
{
    ResourceStore one;
    constexpr int32_t kFrames = 173, kRows = 59; // odd sizes: chunks of unequal length
    one.header.FrameCount = kFrames;
    one.header.RowCount = kRows;
    AllocPointGrid(one, kRows);
    InitPointGrid(one, kRows);
    uint32_t seed = 77;
    for (int32_t i = 0; i < kFrames; ++i) {
        for (int32_t j = 0; j < kRows; ++j) {
            seed = seed * 1664525u + 1013904223u; // fixed-seed LCG: varied, reproducible data
            one.grid.At(i, j).X = static_cast<double>(seed % 20011) / 7.0 - 1400.0;
            one.grid.At(i, j).Z = static_cast<double>(seed / 20011 % 30011) / 11.0 - 1300.0;
        }
    }
    // Triangulating the grid yields a model large enough for the eight-thread split to be
    // exercised.
    ASSERT_GT(Triangulate(one), 10000);
    // Copied before centring, so both runs start from identical corners.
    ResourceStore many = one;
    ModelMeasures m1, m8;

    CenterModel(one, m1, kOneThread);
    CenterModel(many, m8, kManyThreads);

    EXPECT_EQ(m1.ModelOffsetY, m8.ModelOffsetY);
    EXPECT_EQ(m1.ModelSizeX, m8.ModelSizeX);
    EXPECT_EQ(m1.ModelSizeY, m8.ModelSizeY);
    EXPECT_EQ(m1.ModelSizeZ, m8.ModelSizeZ);
    EXPECT_EQ(m1.BoundMinX, m8.BoundMinX);
    EXPECT_EQ(m1.BoundMaxX, m8.BoundMaxX);
    EXPECT_EQ(m1.BoundMinZ, m8.BoundMinZ);
    EXPECT_EQ(m1.BoundMaxZ, m8.BoundMaxZ);
    // Every vertex entry, the end-marked tail included, must match bit for bit.
    for (std::size_t t = 0; t < one.model.ModelVertices.size(); ++t)
        ASSERT_TRUE(SameCorners(one.model.ModelVertices[t], many.model.ModelVertices[t])) << t;
}

// Box sides keep their proportion to OrthoLeft; a few roundings of a division.
constexpr double kBoxTolerance = 1e-12;

struct FitCase {
    const char* name;
    int32_t sizeX, sizeY;
    OrthoBox before;
    double left; // OrthoLeft after the fit: -S / 2.6
};

class FitViewTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitViewTest, LeftSideEndsAtLargerSizeOverTwoPointSix)
{
    const FitCase c = GetParam();
    ModelMeasures m;
    m.ModelSizeX = c.sizeX;
    m.ModelSizeY = c.sizeY;
    OrthoBox box = c.before;

    EXPECT_TRUE(FitView(m, box));

    EXPECT_NEAR(box.OrthoLeft, c.left, kBoxTolerance);
    // The factor is read off the left side, and the other three sides must scale by it. For
    // example, OffCentre's left side goes from -3 to -200, so its right side 5 becomes 5 * 200 /
    // 3, about 333.33.
    const double scale = c.left / c.before.OrthoLeft;
    EXPECT_NEAR(box.OrthoRight, c.before.OrthoRight * scale, kBoxTolerance);
    EXPECT_NEAR(box.OrthoBottom, c.before.OrthoBottom * scale, kBoxTolerance);
    EXPECT_NEAR(box.OrthoTop, c.before.OrthoTop * scale, kBoxTolerance);
}

// ZoomedIn traced: max(520, 400) = 520 and 520 / 2.6 = 200, so left goes from -1 to -200. That
// factor of 200 takes right to 200, bottom to -150 and top to 150. TallerThanWide uses the larger
// height instead: 1300 / 2.6 = 500.
INSTANTIATE_TEST_SUITE_P(
    Table, FitViewTest,
    ::testing::Values(FitCase{"ZoomedIn", 520, 400, {-1, 1, -0.75, 0.75}, -200},
                      FitCase{"ZoomedOut", 520, 400, {-5000, 5000, -3750, 3750}, -200},
                      FitCase{"OffCentre", 520, 400, {-3, 5, -2, 1}, -200},
                      FitCase{"TallerThanWide", 260, 1300, {-10, 10, -10, 10}, -500},
                      FitCase{"EqualSizes", 26, 26, {-1, 1, -1, 1}, -10}),
    [](const auto& param) { return std::string(param.param.name); });

struct NoFitCase {
    const char* name;
    int32_t sizeX, sizeY;
    OrthoBox box;
};

class FitViewRefusalTest : public ::testing::TestWithParam<NoFitCase> {};

TEST_P(FitViewRefusalTest, LeavesBoxAlone)
{
    const NoFitCase c = GetParam();
    ModelMeasures m;
    m.ModelSizeX = c.sizeX;
    m.ModelSizeY = c.sizeY;
    OrthoBox box = c.box;

    // A refused fit returns false and must leave every side bit-identical, a NaN side included.
    EXPECT_FALSE(FitView(m, box));

    EXPECT_TRUE(SameBits(box.OrthoLeft, c.box.OrthoLeft));
    EXPECT_TRUE(SameBits(box.OrthoRight, c.box.OrthoRight));
    EXPECT_TRUE(SameBits(box.OrthoBottom, c.box.OrthoBottom));
    EXPECT_TRUE(SameBits(box.OrthoTop, c.box.OrthoTop));
}

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The refusals are: no positive size (width 0 with height 0 or -40), a zero-width box, a NaN or
// infinite side, and a scale of 200 / 1e-300 = 2e302 that would push the right side of 1e300
// beyond the double range.
INSTANTIATE_TEST_SUITE_P(Table, FitViewRefusalTest,
                         ::testing::Values(NoFitCase{"NoModelSize", 0, 0, {-1, 1, -1, 1}},
                                           NoFitCase{"NegativeHeightOnly", 0, -40, {-1, 1, -1, 1}},
                                           NoFitCase{"ZeroWidthBox", 520, 400, {0, 0, -1, 1}},
                                           NoFitCase{"NanInBox", 520, 400, {-1, kNan, -1, 1}},
                                           NoFitCase{"InfiniteLeft", 520, 400, {-kInf, 1, -1, 1}},
                                           // Scaling this up would overflow the right side.
                                           NoFitCase{
                                               "WouldOverflow", 520, 400, {-1e-300, 1e300, -1, 1}}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace

namespace {

constexpr double kPi = 3.14159265358979323846;

struct AngleCase {
    double x, z;
    double angle; // expected U with one texture pixel a radian of the buffer
};

class CylindricalTexCoordsTest : public ::testing::TestWithParam<AngleCase> {};

// A model whose one triangle has all three corners at (x, y, z): U0 = U2, so the seam rule
// leaves it alone and U shows the angle itself.
ResourceStore PointTriangle(double x, double y, double z)
{
    ResourceStore store = MakeModel({{x, y, z, x, y, z, x, y, z}}, 2);
    store.texture.TextureRadiusFactor = 2048; // R = 1: U is the angle
    store.texture.TextureWidth = 2048;
    return store;
}

} // namespace

TEST_P(CylindricalTexCoordsTest, MeasuresTheAngleFromPlusXTowardPlusZ)
{
    const AngleCase c = GetParam();
    ResourceStore store = PointTriangle(c.x, 5, c.z);

    // Default measures give a zero vertical offset, and only U is checked here.
    ComputeCylindricalTexCoords(store, ModelMeasures{});

    const TriangleTexCoords tc = store.model.TexCoords[0];
    EXPECT_NEAR(tc.U0, c.angle, 1e-12);
    EXPECT_NEAR(tc.U1, c.angle, 1e-12);
    EXPECT_NEAR(tc.U2, c.angle, 1e-12);
    // A NaN would already fail EXPECT_NEAR; this line states the no-NaN rule for the zero-vector
    // cases directly.
    EXPECT_FALSE(std::isnan(tc.U0));
}

// Angles grow from +x toward +z: (0, 10) is pi/2 and (-10, 0) is pi. The -0.0 case checks that the
// sign of a zero x does not move the result away from 0.
INSTANTIATE_TEST_SUITE_P(Table, CylindricalTexCoordsTest,
                         ::testing::Values(
                             // The positive x axis is the texture's right edge, not its left.
                             AngleCase{10, 0, 2 * kPi}, AngleCase{0, 10, kPi / 2},
                             AngleCase{-10, 0, kPi}, AngleCase{0, -10, 3 * kPi / 2},
                             AngleCase{10, 10, kPi / 4}, AngleCase{-10, 10, 3 * kPi / 4},
                             AngleCase{-10, -10, 5 * kPi / 4}, AngleCase{10, -10, 7 * kPi / 4},
                             // On the axis itself there is no direction: the left edge, never NaN.
                             AngleCase{0, 0, 0}, AngleCase{-0.0, 0, 0}));

TEST(ComputeCylindricalTexCoords, ScalesByTheRadiusFactorAndLiftsByTheOffsets)
{
    // Corners 0 and 2 coincide at x = 0, z = 10, an angle of pi/2. A factor of 640 / (2 pi)
    // spreads the full circle over 640 of the 2048 units that U is divided by.
    ResourceStore store = MakeModel({{0, 50, 10, 0, -100, 10, 0, 50, 10}}, 2);
    store.texture.TextureRadiusFactor = 640 / (2 * kPi);
    store.texture.TextureWidth = 640;
    store.texture.TextureVerticalOffset = -20;
    ModelMeasures m;
    m.ModelOffsetY = -200;

    ComputeCylindricalTexCoords(store, m);

    // E = RoundHalfUp(|-200| - 20) = 180.
    const TriangleTexCoords tc = store.model.TexCoords[0];
    // V is (y + E) / 2048: (50 + 180) / 2048 for corner 0 and (-100 + 180) / 2048 for corner 1.
    EXPECT_DOUBLE_EQ(tc.V0, 230.0 / 2048);
    EXPECT_DOUBLE_EQ(tc.V1, 80.0 / 2048);
    EXPECT_DOUBLE_EQ(tc.U2, kPi / 2 * (640 / (2 * kPi)) / 2048);
}

struct SeamCase {
    double u0, u1, u2;
    int32_t corner1, corner2;
    double expectU0, expectU1; // kSeam: the seam value W
};

constexpr double kSeam = -1;

class FixTextureSeamTest : public ::testing::TestWithParam<SeamCase> {};

TEST_P(FixTextureSeamTest, MovesTheFirstCornersOfStraddlingTrianglesToTheRightEdge)
{
    const SeamCase c = GetParam();
    ResourceStore store = MakeModel({{0, 0, 0, 0, 0, 0, 0, 0, 0}}, 2);
    store.texture.TextureWidth = 1000;
    TriangleTexCoords& tc = store.model.TexCoords[0];
    tc.U0 = c.u0;
    tc.U1 = c.u1;
    tc.U2 = c.u2;
    tc.Corner1 = c.corner1;
    tc.Corner2 = c.corner2;
    // W for this width is 1000 / 2048 * 0.999, about 0.4878.
    const double w = 1000.0 / 2048 * 0.999;

    FixTextureSeam(store);

    const TriangleTexCoords after = store.model.TexCoords[0];
    EXPECT_DOUBLE_EQ(after.U0, c.expectU0 == kSeam ? w : c.expectU0);
    EXPECT_DOUBLE_EQ(after.U1, c.expectU1 == kSeam ? w : c.expectU1);
    // U2 is never changed, whatever the case.
    EXPECT_DOUBLE_EQ(after.U2, c.u2);
}

// The first two rows differ only in Corner1: with 2, only U0 moves to W, and with 1, U1 moves too.
// The last two rows have U0 not below U2 (0.9 > 0.05, 0.3 == 0.3), and both stay as they are.
INSTANTIATE_TEST_SUITE_P(Table, FixTextureSeamTest,
                         ::testing::Values(SeamCase{0.05, 0.1, 0.9, 2, 2, kSeam, 0.1},
                                           SeamCase{0.05, 0.1, 0.9, 1, 2, kSeam, kSeam},
                                           SeamCase{0.9, 0.1, 0.05, 1, 2, 0.9, 0.1},
                                           SeamCase{0.3, 0.1, 0.3, 1, 2, 0.3, 0.1}));

TEST(ComputeCylindricalTexCoords, ManyThreadsGiveTheBitsOfOneAndStopAtTheEndMark)
{
    std::vector<TriangleVertices> triangles;
    for (int i = 0; i < 257; ++i) {
        const double a = i * 0.37;
        triangles.push_back({std::cos(a) * 40, i * 0.5, std::sin(a) * 40, std::cos(a + 0.2) * 40,
                             i * 0.5 + 1, std::sin(a + 0.2) * 40, std::cos(a - 3) * 40, i * 0.5,
                             std::sin(a - 3) * 40});
    }
    ResourceStore one = MakeModel(triangles, 300);
    one.texture.TextureRadiusFactor = 800 / (2 * kPi);
    one.texture.TextureWidth = 800;
    one.texture.TextureVerticalOffset = 7;
    // Every third triangle gets Corner2 = 1, so both corner-code values appear in the compared
    // data.
    for (std::size_t t = 0; t < triangles.size(); t += 3)
        one.model.TexCoords[t].Corner2 = 1;
    ResourceStore many = one;
    ModelMeasures m;
    // By the formula traced in the radius-factor test, E = 64 + 7 = 71 here, so the V values are
    // compared with a nonzero lift.
    m.ModelOffsetY = -64;

    ComputeCylindricalTexCoords(one, m, kOneThread);
    ComputeCylindricalTexCoords(many, m, kManyThreads);

    // All 300 entries are compared, the untouched tail included.
    for (std::size_t t = 0; t < 300; ++t) {
        const TriangleTexCoords a = one.model.TexCoords[t];
        const TriangleTexCoords b = many.model.TexCoords[t];
        ASSERT_TRUE(SameBits(a.U0, b.U0) && SameBits(a.V0, b.V0) && SameBits(a.U1, b.U1) &&
                    SameBits(a.V1, b.V1) && SameBits(a.U2, b.U2) && SameBits(a.V2, b.V2))
            << "triangle " << t;
    }
    // Entry 257 is the first end mark, and its U0 keeps kNothingValue, showing the computation
    // stops there.
    EXPECT_EQ(one.model.TexCoords[257].U0, kNothingValue);
}
