/*
 * Checks the face normal helpers against a table of triangles. NormalFromCorners must give the raw
 * edge cross product exactly, and FaceNormalOf must write it scaled to length 1 into three
 * out-parameters. NormalizeFaceNormal must scale in place. Collinear and coincident corners give a
 * zero raw vector, and the unit result must stay zero.
 */
#include "geometry/TriangleNormal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace geometry;

namespace {

// A few roundings of products of small integers and one square root.
constexpr double kNormalTolerance = 1e-15;

// Three corners (x0, y0, z0), (x1, y1, z1), (x2, y2, z2).
struct Corners {
    double X0, Y0, Z0, X1, Y1, Z1, X2, Y2, Z2;
};

struct NormalCase {
    const char* name;
    Corners corners;
    FaceNormal raw;  // (V0 - V1) x (V1 - V2)
    FaceNormal unit; // raw scaled to length 1
};

class FaceNormalTest : public ::testing::TestWithParam<NormalCase> {};

TEST_P(FaceNormalTest, CrossProductOfEdgesScaledToOne)
{
    const NormalCase c = GetParam();
    const Corners& v = c.corners;

    const FaceNormal raw = NormalFromCorners(v.X0, v.Y0, v.Z0, v.X1, v.Y1, v.Z1, v.X2, v.Y2, v.Z2);
    // Exact comparison holds because integer corners give differences and products that doubles
    // represent exactly.
    EXPECT_EQ(raw.NX, c.raw.NX);
    EXPECT_EQ(raw.NY, c.raw.NY);
    EXPECT_EQ(raw.NZ, c.raw.NZ);

    // Seeded with 7 so that a case expecting zeros, such as Collinear, fails if the out-parameters
    // are left unwritten.
    double nx = 7, ny = 7, nz = 7;
    FaceNormalOf(v.X0, v.Y0, v.Z0, v.X1, v.Y1, v.Z1, v.X2, v.Y2, v.Z2, nx, ny, nz);
    EXPECT_NEAR(nx, c.unit.NX, kNormalTolerance);
    EXPECT_NEAR(ny, c.unit.NY, kNormalTolerance);
    EXPECT_NEAR(nz, c.unit.NZ, kNormalTolerance);
}

// Each component of (1,1,1) divided by its length sqrt(3), the unit normal of the Diagonal case.
const double kThird = 1 / std::sqrt(3.0);

INSTANTIATE_TEST_SUITE_P(
    Table, FaceNormalTest,
    ::testing::Values(
        // a = (0,-1,0), b = (-1,1,0)
        NormalCase{"UnitRightAngle", {0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 0, -1}, {0, 0, -1}},
        NormalCase{"ScaledRightAngle", {0, 0, 0, 0, 2, 0, 2, 0, 0}, {0, 0, -4}, {0, 0, -1}},
        NormalCase{"ReversedWinding", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1}, {0, 0, 1}},
        NormalCase{"FacingX", {0, 0, 0, 0, 2, 0, 0, 0, 3}, {6, 0, 0}, {1, 0, 0}},
        NormalCase{"Diagonal", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 1, 1}, {kThird, kThird, kThird}},
        NormalCase{"Collinear", {0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 0, 0}, {0, 0, 0}},
        NormalCase{"AllCornersOnePoint", {5, 5, 5, 5, 5, 5, 5, 5, 5}, {0, 0, 0}, {0, 0, 0}}),
    [](const auto& param) { return std::string(param.param.name); });

// (3,0,-4) has length 5, so it becomes (0.6, 0, -0.8); the zero vector has no length to divide by
// and must come back unchanged.
TEST(NormalizeFaceNormal, KeepsZeroVectorAndScalesOthers)
{
    FaceNormal zero{0, 0, 0};
    NormalizeFaceNormal(zero);
    EXPECT_EQ(zero.NX, 0.0);
    EXPECT_EQ(zero.NY, 0.0);
    EXPECT_EQ(zero.NZ, 0.0);

    FaceNormal n{3, 0, -4};
    NormalizeFaceNormal(n);
    EXPECT_NEAR(n.NX, 0.6, kNormalTolerance);
    EXPECT_EQ(n.NY, 0.0);
    EXPECT_NEAR(n.NZ, -0.8, kNormalTolerance);
}

} // namespace
