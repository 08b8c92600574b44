#include "builder/core/gtSurfaceNormalsPM.h"

#include "builder/core/gtModelMeasuresPM.h"
#include "builder/core/msrBuild3DDataPM.h"
#include "builder/core/msrTriangulationPM.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace builder;

namespace {

// A few roundings of products of small integers and one square root.
constexpr double kNormalTolerance = 1e-15;

constexpr unsigned kOneThread = 1;
// More threads than most test machines have cores, so the split is exercised everywhere.
constexpr unsigned kManyThreads = 8;

// The corners of the normal rule's cases (tests/geometry/TriangleNormal_test.cpp).
const TriangleVertices kCornerCases[] = {{0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 0, 0, 0, 2, 0, 2, 0, 0},
                                         {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 2, 0, 0, 0, 3},
                                         {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0, 1, 1, 1, 2, 2, 2},
                                         {5, 5, 5, 5, 5, 5, 5, 5, 5}};

TEST(FaceNormalOf, RecordGivesTheNormalOfItsNineNumbers)
{
    for (const TriangleVertices& v : kCornerCases) {
        double nx = 7, ny = 7, nz = 7;
        FaceNormalOf(v.X0, v.Y0, v.Z0, v.X1, v.Y1, v.Z1, v.X2, v.Y2, v.Z2, nx, ny, nz);
        const FaceNormal record = FaceNormalOf(v);
        EXPECT_EQ(record.NX, nx);
        EXPECT_EQ(record.NY, ny);
        EXPECT_EQ(record.NZ, nz);
    }
}

// A model of `count` triangles followed by the end mark.
ResourceStore MakeModel(const std::vector<TriangleVertices>& triangles, std::size_t capacity)
{
    ResourceStore store;
    TriangleModel& model = store.model;
    model.ModelVertices.resize(capacity, TriangleVertices{});
    model.FaceNormals.resize(capacity, FaceNormal{});
    model.TexCoords.resize(capacity, TriangleTexCoords{});
    model.TriangleInfos.resize(capacity, TriangleInfo{});
    model.ModelAllocated = true;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        model.ModelVertices[t] = triangles[t];
        model.TriangleInfos[t] = TriangleInfo{0, 1};
    }
    return store;
}

TEST(ComputeFaceNormals, FillsEveryTriangleBeforeTheEnd)
{
    ResourceStore store = MakeModel(
        {{0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 0, 0, 0, 2, 0, 0, 0, 3}, {0, 0, 0, 1, 1, 1, 2, 2, 2}}, 5);
    // A stray record behind the end mark must stay untouched.
    store.model.ModelVertices[4] = {0, 0, 0, 0, 1, 0, 1, 0, 0};

    ComputeFaceNormals(store);

    const ModelArray<FaceNormal>& n = store.model.FaceNormals;
    EXPECT_EQ(n[0].NZ, -1.0);
    EXPECT_EQ(n[1].NX, 1.0);
    EXPECT_EQ(n[2].NX, 0.0);
    EXPECT_EQ(n[2].NY, 0.0);
    EXPECT_EQ(n[2].NZ, 0.0);
    EXPECT_EQ(n[3].NX, kNothingValue);
    EXPECT_EQ(n[4].NX, kNothingValue);
}

TEST(ComputeFaceNormals, StopsAtTheFirstEmptyVertexRecord)
{
    ResourceStore store = MakeModel(
        {{0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 0, 0, 0, 1, 0, 1, 0, 0}}, 4);
    store.model.ModelVertices[1].X0 = kNothingValue; // the triangle info still says "present"

    ComputeFaceNormals(store);

    EXPECT_EQ(store.model.FaceNormals[0].NZ, -1.0);
    EXPECT_EQ(store.model.FaceNormals[1].NX, kNothingValue);
    EXPECT_EQ(store.model.FaceNormals[2].NX, kNothingValue);
}

TEST(ComputeFaceNormals, EmptyModelIsLeftAlone)
{
    ResourceStore store;
    ComputeFaceNormals(store); // no arrays at all
    EXPECT_TRUE(store.model.FaceNormals.empty());

    ResourceStore marked = MakeModel({}, 1);
    ComputeFaceNormals(marked);
    EXPECT_EQ(marked.model.FaceNormals[0].NX, kNothingValue);
}

// A cylinder of radius 100 pixels seen by a camera at 30 degrees, with `frames` turntable steps
// and `rows` rows, through the 3D build, the triangulation and the centring.
ResourceStore BuildCylinder(int32_t frames, int32_t rows)
{
    ResourceStore store;
    store.header.ScanType = 2;
    store.header.CameraAngle = 30;
    store.header.CenterMark = 320;
    store.header.FrameCount = frames;
    store.header.RowCount = rows;
    AllocPointGrid(store, rows);
    InitPointGrid(store, rows);
    for (int32_t i = 0; i < frames; ++i)
        for (int32_t j = 0; j < rows; ++j)
            store.grid.At(i, j).X = 320 + 50 + (i * 7 + j * 3) % 5 * 0.1; // radius ~100
    EXPECT_TRUE(Build3DData(store).ok);
    Triangulate(store);
    ModelMeasures measures;
    CenterModel(store, measures);
    return store;
}

TEST(ComputeFaceNormals, BuiltModelFacesOutward)
{
    ResourceStore store = BuildCylinder(36, 6);
    ComputeFaceNormals(store);

    const int32_t count = CountTriangles(store);
    ASSERT_EQ(count, 36 * 4 * 2);
    for (int32_t t = 0; t < count; ++t) {
        const auto index = static_cast<std::size_t>(t);
        const TriangleVertices& v = store.model.ModelVertices[index];
        const FaceNormal& n = store.model.FaceNormals[index];
        // The outward direction at the triangle is its centroid's direction from the axis.
        const double cx = v.X0 + v.X1 + v.X2;
        const double cz = v.Z0 + v.Z1 + v.Z2;
        EXPECT_GT(n.NX * cx + n.NZ * cz, 0.0) << "triangle " << t;
        EXPECT_NEAR(n.NX * n.NX + n.NY * n.NY + n.NZ * n.NZ, 1.0, kNormalTolerance);
    }
}

bool SameBits(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

TEST(ComputeFaceNormals, ManyThreadsGiveTheBitsOfOne)
{
    ResourceStore one = BuildCylinder(157, 43); // odd sizes: chunks of unequal length
    ResourceStore many = one;

    ComputeFaceNormals(one, kOneThread);
    ComputeFaceNormals(many, kManyThreads);

    const int32_t count = CountTriangles(one);
    ASSERT_GT(count, 10000);
    for (std::size_t t = 0; t < one.model.FaceNormals.size(); ++t) {
        const FaceNormal& a = one.model.FaceNormals[t];
        const FaceNormal& b = many.model.FaceNormals[t];
        ASSERT_TRUE(SameBits(a.NX, b.NX) && SameBits(a.NY, b.NY) && SameBits(a.NZ, b.NZ))
            << "triangle " << t;
    }
}

} // namespace
