/*
 * Tests the plain arithmetic behind the 3D view panel without any GL context. It covers fitting
 * the orthographic box to a model and moving its depth planes, placing the pick region in device
 * pixels, sizing the select buffer, the default isolation limits and their sliders, and the
 * corner-zero isolation test. It also checks how visible, non-isolated triangles are packed into
 * float draw arrays, both by the one-call fill and by the plan-then-write pair, which must agree
 * with a plain walk. Table-driven suites carry worked numbers as parameters.
 */
#include "builder/view/gtViewArithmetic.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

using namespace builder;

namespace {

TEST(FitViewBox, FitsTheLargerSizeAndKeepsEmptyModelsAlone)
{
    // The box for an 800×600 panel starts with OrthoLeft at -400, as the untouched box below
    // shows.
    ViewBox box = PanelViewBox(800, 600);
    ZoomOutBox(box);
    ModelMeasures m;
    m.ModelSizeX = 520;
    m.ModelSizeY = 400;
    // For 520×400 the fitted box has half-width 200 and half-height 150, keeping the panel's 4:3
    // aspect, and the near plane is moved to -800.
    ASSERT_TRUE(FitViewBox(m, box));
    EXPECT_DOUBLE_EQ(box.OrthoLeft, -200);
    EXPECT_DOUBLE_EQ(box.OrthoTop, 150);
    EXPECT_EQ(box.OrthoNear, -800);
    ViewBox untouched = PanelViewBox(800, 600);
    // A model with all sizes zero makes the fit return false and leave the box as it was.
    EXPECT_FALSE(FitViewBox(ModelMeasures{}, untouched));
    EXPECT_EQ(untouched.OrthoLeft, -400);
}

TEST(PickRegionAt, CentresOnTheMouseWithYUpInDevicePixels)
{
    const ViewportRect viewport = PanelViewport(200, 100, 2.0);
    // Mouse (50, 20) at scale 2.0 gives x = 100. Y is flipped from the top, so y = height − 40,
    // and the side of 4 grows to 8.
    const PickRegion r = PickRegionAt(50, 20, 4, viewport, 2.0);
    EXPECT_DOUBLE_EQ(r.centerX, 100);
    EXPECT_DOUBLE_EQ(r.centerY, viewport.height - 40);
    EXPECT_DOUBLE_EQ(r.size, 8);
}

TEST(SelectBufferEntriesForAllHits, HoldsOneRecordPerTriangle)
{
    // Four entries per record, for one more record than the triangle count: 300 → 4 × 301. Small
    // or negative counts fall back to the initial size.
    EXPECT_EQ(SelectBufferEntriesForAllHits(10), kInitialSelectBufferEntries);
    EXPECT_EQ(SelectBufferEntriesForAllHits(300), 4u * 301u);
    EXPECT_EQ(SelectBufferEntriesForAllHits(-1), kInitialSelectBufferEntries);
}

TEST(DefaultIsolationLimits, LieWellOutsideTheModel)
{
    ModelMeasures m;
    m.ModelSizeX = 406;
    m.ModelSizeY = 400;
    m.ModelSizeZ = 100;
    // Each default here equals 0.6 of the size. Y 400 gives ±240, Z 100 gives ±60, and X 406 gives
    // 243.6, stored as 244 on the left and -243 on the right.
    const IsolationLimits l = DefaultIsolationLimits(m);
    EXPECT_EQ(l.IsolateTop, 240);
    EXPECT_EQ(l.IsolateBottom, -240);
    EXPECT_EQ(l.IsolateLeft, 244);
    EXPECT_EQ(l.IsolateRight, -243);
    EXPECT_EQ(l.IsolateFront, -60);
    EXPECT_EQ(l.IsolateBack, 60);
}

struct SideCase {
    IsolationSide side;
    int32_t minimum, maximum; // the slider's range
    int32_t limit;            // the default limit the side stands for
};

class IsolationSideTest : public ::testing::TestWithParam<SideCase> {};

// Upper limits move between the centre plane and their default, lower ones on the other side;
// -243.6 is truncated toward zero, 243.6 rounded half up.
TEST_P(IsolationSideTest, SliderRunsBetweenCentreAndDefault)
{
    const SideCase c = GetParam();
    ModelMeasures m;
    m.ModelSizeX = 406;
    m.ModelSizeY = 400;
    // Z of 101 gives 60.6, so Front truncates to -60 and Back rounds up to 61, unlike the Z of 100
    // above.
    m.ModelSizeZ = 101;
    const SliderRange range = IsolationSliderRange(m, c.side);
    EXPECT_EQ(range.minimum, c.minimum);
    EXPECT_EQ(range.maximum, c.maximum);
    IsolationLimits limits = DefaultIsolationLimits(m);
    EXPECT_EQ(IsolationLimit(limits, c.side), c.limit);
    // IsolationLimit returns a reference, so this assignment writes the chosen side's field
    // directly.
    IsolationLimit(limits, c.side) = 7;
    IsolationLimits expected = DefaultIsolationLimits(m);
    // This array is indexed by the enum value, so its order must follow IsolationSide: Top,
    // Bottom, Right, Left, Front, Back. The checks then prove that only the chosen field changed.
    int32_t* fields[] = {&expected.IsolateTop,  &expected.IsolateBottom, &expected.IsolateRight,
                         &expected.IsolateLeft, &expected.IsolateFront,  &expected.IsolateBack};
    *fields[static_cast<int>(c.side)] = 7;
    EXPECT_EQ(limits.IsolateTop, expected.IsolateTop);
    EXPECT_EQ(limits.IsolateBottom, expected.IsolateBottom);
    EXPECT_EQ(limits.IsolateRight, expected.IsolateRight);
    EXPECT_EQ(limits.IsolateLeft, expected.IsolateLeft);
    EXPECT_EQ(limits.IsolateFront, expected.IsolateFront);
    EXPECT_EQ(limits.IsolateBack, expected.IsolateBack);
}

INSTANTIATE_TEST_SUITE_P(Table, IsolationSideTest,
                         ::testing::Values(SideCase{IsolationSide::Top, 0, 240, 240},
                                           SideCase{IsolationSide::Bottom, -240, 0, -240},
                                           SideCase{IsolationSide::Right, -243, 0, -243},
                                           SideCase{IsolationSide::Left, 0, 244, 244},
                                           SideCase{IsolationSide::Front, -60, 0, -60},
                                           SideCase{IsolationSide::Back, 0, 61, 61}));

struct DepthCase {
    int32_t nearPlane, farPlane;
};

class SetDepthRangeBoxTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(SetDepthRangeBoxTest, MovesOnlyTheDepthPlanes)
{
    const DepthCase c = GetParam();
    // Odd panel sizes, so the planes are checked on a box whose sides are not even halves.
    ViewBox box = PanelViewBox(801, 601);
    ZoomOutBox(box);
    const ViewBox before = box;
    SetDepthRangeBox(box, c.nearPlane, c.farPlane);
    EXPECT_EQ(box.OrthoNear, c.nearPlane);
    EXPECT_EQ(box.OrthoFar, c.farPlane);
    EXPECT_EQ(box.OrthoLeft, before.OrthoLeft);
    EXPECT_EQ(box.OrthoRight, before.OrthoRight);
    EXPECT_EQ(box.OrthoBottom, before.OrthoBottom);
    EXPECT_EQ(box.OrthoTop, before.OrthoTop);
    // Zooming keeps the planes where they were put.
    ZoomInBox(box);
    EXPECT_EQ(box.OrthoNear, c.nearPlane);
    EXPECT_EQ(box.OrthoFar, c.farPlane);
}

// The cut-through slider for 480 rows: position 0, 700 and its last position 959.
INSTANTIATE_TEST_SUITE_P(Table, SetDepthRangeBoxTest,
                         ::testing::Values(DepthCase{-480, 480}, DepthCase{220, 480},
                                           DepthCase{479, 480}));

struct KeepCase {
    double x0, y0, z0;
    bool inside;
};

class InsideIsolationTest : public ::testing::TestWithParam<KeepCase> {};

TEST_P(InsideIsolationTest, TestsCornerZeroStrictly)
{
    const KeepCase c = GetParam();
    const IsolationLimits limits{10, -10, -10, 10, -10, 10};
    // The other two corners lie at ±100, far outside the limits, yet (0, 0, 0) counts as inside.
    // Only the first corner is tested, and a value equal to a limit counts as outside.
    TriangleVertices v{c.x0, c.y0, c.z0, 100, 100, 100, -100, -100, -100};
    EXPECT_EQ(InsideIsolation(v, limits), c.inside);
}

INSTANTIATE_TEST_SUITE_P(Table, InsideIsolationTest,
                         ::testing::Values(KeepCase{0, 0, 0, true}, KeepCase{0, 10, 0, false},
                                           KeepCase{0, -10, 0, false}, KeepCase{10, 0, 0, false},
                                           KeepCase{0, 0, 10, false},
                                           KeepCase{9.5, 9.5, -9.5, true}));

TEST(FillDrawArrays, PacksVisibleInsideTrianglesAsFloats)
{
    ResourceStore store;
    // Four slots are allocated but only the first three are filled, and slot 3 keeps default
    // values.
    store.model.ModelVertices.assign(4, TriangleVertices{});
    store.model.FaceNormals.assign(4, FaceNormal{});
    store.model.TexCoords.assign(4, TriangleTexCoords{});
    store.model.TriangleInfos.assign(4, TriangleInfo{});
    for (int t = 0; t < 3; ++t) {
        store.model.ModelVertices[static_cast<std::size_t>(t)] = {1.0 * t, 2, 3, 4, 5, 6, 7, 8, 9};
        store.model.FaceNormals[static_cast<std::size_t>(t)] = {0, 0, 1};
        store.model.TexCoords[static_cast<std::size_t>(t)] = {0.1, 0.2, 0.3, 0.4, 0.5,
                                                              0.6, 1,   1,   1};
        // Triangle 1 is hidden (Visible 0), and triangle 2 is moved outside at X0 = 50, so only
        // triangle 0 is packed.
        store.model.TriangleInfos[static_cast<std::size_t>(t)] = {
            t, static_cast<uint8_t>(t == 1 ? 0 : 1)};
    }
    store.model.ModelVertices[2].X0 = 50; // outside the limits below
    const IsolationLimits limits{20, -20, -20, 20, -20, 20};
    std::vector<float> v, n, tc;
    // One kept triangle gives 9 vertex floats and 9 normal floats, because the face normal is
    // repeated for each corner. It gives 6 texture floats, because only U and V of each corner are
    // packed and the last three values are dropped. v[8] is Z2, n[5] is the second corner's NZ,
    // and tc[5] is V2.
    EXPECT_EQ(FillDrawArrays(store, limits, v, n, tc), 1);
    ASSERT_EQ(v.size(), 9u);
    ASSERT_EQ(n.size(), 9u);
    ASSERT_EQ(tc.size(), 6u);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_FLOAT_EQ(v[8], 9.0f);
    EXPECT_FLOAT_EQ(n[5], 1.0f);
    EXPECT_FLOAT_EQ(tc[5], 0.6f);
}

TEST(FillDrawArrays, ParallelFillKeepsTheOrderOfAPlainWalk)
{
    // Enough triangles for every worker to get a share, with hidden and isolated ones spread
    // over all shares, and an end mark before the arrays end.
    constexpr int kTriangles = 20011;
    ResourceStore store;
    // Five extra slots past kTriangles hold kNothing as the end mark, so the walk must stop at
    // kTriangles and not at the array size.
    store.model.ModelVertices.assign(kTriangles + 5, TriangleVertices{});
    store.model.FaceNormals.assign(kTriangles + 5, FaceNormal{});
    store.model.TexCoords.assign(kTriangles + 5, TriangleTexCoords{});
    store.model.TriangleInfos.assign(kTriangles + 5, TriangleInfo{});
    for (int t = 0; t < kTriangles + 5; ++t) {
        const auto i = static_cast<std::size_t>(t);
        // x cycles through -48..48, so some triangles fall outside the X limits of ±40 set below.
        const double x = (t % 97) - 48.0;
        store.model.ModelVertices[i] = {x, 1.0 * (t % 13), 0.5 * (t % 7), x + 1, 2, 3, x + 2, 4, 5};
        store.model.FaceNormals[i] = {0.001 * t, 1, -1};
        store.model.TexCoords[i] = {0.1, 0.0001 * t, 0.3, 0.4, 0.5, 0.6, 1, 1, 1};
        // Every fifth triangle is hidden.
        store.model.TriangleInfos[i] = {t < kTriangles ? t : kNothing,
                                        static_cast<uint8_t>(t % 5 == 0 ? 0 : 1)};
    }
    const IsolationLimits limits{20, -20, -40, 40, -20, 20};

    std::vector<float> wantV, wantN, wantT;
    // Reference arrays are built by the same rule in a single sequential pass.
    for (std::size_t t = 0; t < kTriangles; ++t) {
        const TriangleVertices& v = store.model.ModelVertices[t];
        if (store.model.TriangleInfos[t].Visible == 0 || !InsideIsolation(v, limits))
            continue;
        const FaceNormal& n = store.model.FaceNormals[t];
        const TriangleTexCoords& c = store.model.TexCoords[t];
        for (double d : {v.X0, v.Y0, v.Z0, v.X1, v.Y1, v.Z1, v.X2, v.Y2, v.Z2})
            wantV.push_back(static_cast<float>(d));
        for (int k = 0; k < 3; ++k)
            for (double d : {n.NX, n.NY, n.NZ})
                wantN.push_back(static_cast<float>(d));
        for (double d : {c.U0, c.V0, c.U1, c.V1, c.U2, c.V2})
            wantT.push_back(static_cast<float>(d));
    }
    // Guards that the data really keeps some triangles and drops others.
    ASSERT_GT(wantV.size(), 9u * 1000);
    ASSERT_LT(wantV.size(), 9u * kTriangles);

    // v starts non-empty, so the test also checks that the fill replaces earlier contents instead
    // of appending to them.
    std::vector<float> v{1, 2}, n, tc;
    EXPECT_EQ(FillDrawArrays(store, limits, v, n, tc), static_cast<int32_t>(wantV.size() / 9));
    EXPECT_EQ(v, wantV);
    EXPECT_EQ(n, wantN);
    EXPECT_EQ(tc, wantT);

    // The plan counts kept triangles and finds the end mark, so the caller can size raw buffers
    // before the write fills them.
    const DrawArrayPlan plan = PlanDrawArrays(store, limits);
    EXPECT_EQ(plan.end, kTriangles);
    ASSERT_EQ(plan.kept, static_cast<int64_t>(wantV.size() / 9));
    std::vector<float> rawV(wantV.size()), rawN(wantN.size()), rawT(wantT.size());
    WriteDrawArrays(store, limits, plan, rawV.data(), rawN.data(), rawT.data());
    EXPECT_EQ(rawV, wantV);
    EXPECT_EQ(rawN, wantN);
    EXPECT_EQ(rawT, wantT);

    // The plan's box holds exactly the kept corners (hidden and isolated ones reach further).
    ModelBox want;
    for (std::size_t k = 0; k < wantV.size(); k += 3)
        want.Add(wantV[k], wantV[k + 1], wantV[k + 2]);
    EXPECT_FALSE(plan.box.empty);
    EXPECT_EQ(plan.box.low, want.low);
    EXPECT_EQ(plan.box.high, want.high);
}

struct VersionCase {
    const char* text;
    int major, minor;
};

class ParseGLVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ParseGLVersionTest, ReadsFirstAndThirdCharacter)
{
    const VersionCase c = GetParam();
    // Starting at -1 shows that the parser writes 0 for text with no digits.
    int major = -1, minor = -1;
    ParseGLVersion(c.text, major, minor);
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(minor, c.minor);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseGLVersionTest,
    ::testing::Values(VersionCase{"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5},
                      VersionCase{"1.0", 1, 0}, VersionCase{"x", 0, 0}, VersionCase{"", 0, 0}),
    CaseNameFrom<&VersionCase::text>());

} // namespace
