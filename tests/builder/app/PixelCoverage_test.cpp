#include "builder/app/PixelCoverage.h"

#include <array>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

using namespace builder;

namespace {

// Model x and y in [-1, 1] span a 10 x 10 picture: a model unit is five pixels and pixel centre
// (i + 0.5, j + 0.5) lies at model (i + 0.5) / 5 - 1.
PixelMapping TenPixels()
{
    PixelMapping mapping;
    mapping.modelToClip = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    mapping.width = 10;
    mapping.height = 10;
    return mapping;
}

// Model x or y of a picture position.
float Model(double pixel)
{
    return static_cast<float>(pixel / 5.0);
}

// A triangle given by its corners in picture pixels (with a model z of 0.5).
std::vector<float> PixelTriangle(std::initializer_list<std::array<double, 2>> corners)
{
    std::vector<float> v;
    for (const auto& c : corners)
        v.insert(v.end(), {Model(c[0]), Model(c[1]), 0.5f});
    return v;
}

bool Kept(const std::vector<float>& triangle, const PixelMapping& mapping = TenPixels())
{
    std::vector<uint32_t> corners;
    AppendCoveringTriangles(triangle.data(), 0, 1, mapping, corners);
    return !corners.empty();
}

struct CoverageCase {
    const char* name;
    std::vector<float> triangle;
    bool kept;
};

class CoverageTest : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(CoverageTest, KeepsEveryTriangleThatMayReachACentre)
{
    EXPECT_EQ(Kept(GetParam().triangle), GetParam().kept);
}

// Picture pixels are offset by 5 from model pixels (x = -1 is pixel 0); the corners below are
// written as picture pixels minus 5, so centre (5.5, 5.5) of the picture is at (0.5, 0.5).
INSTANTIATE_TEST_SUITE_P(
    Triangles, CoverageTest,
    ::testing::Values(
        CoverageCase{"CoversACentre", PixelTriangle({{0.2, 0.2}, {0.9, 0.3}, {0.4, 0.9}}), true},
        CoverageCase{"SmallBetweenCentres", PixelTriangle({{0.6, 0.6}, {0.9, 0.6}, {0.7, 0.9}}),
                     false},
        // The bounds reach the centre (0.5, 0.5); the long edge passes it at 0.007, 0.028
        // and 0.07 pixels.
        CoverageCase{"EdgeJustShortOfACentreIsKept",
                     PixelTriangle({{0.0, 0.0}, {0.99, 0.0}, {0.0, 0.99}}), true},
        CoverageCase{"EdgeShortOfACentreIsDropped",
                     PixelTriangle({{0.0, 0.0}, {0.96, 0.0}, {0.0, 0.96}}), false},
        CoverageCase{"EdgeFarFromACentreIsDropped",
                     PixelTriangle({{0.0, 0.0}, {0.9, 0.0}, {0.0, 0.9}}), false},
        CoverageCase{"CornerOnACentre", PixelTriangle({{0.5, 0.5}, {0.8, 0.6}, {0.7, 0.8}}), true},
        CoverageCase{"FlatThroughACentre", PixelTriangle({{0.1, 0.5}, {0.5, 0.5}, {0.9, 0.5}}),
                     true},
        CoverageCase{"FlatBesideACentre", PixelTriangle({{0.1, 0.7}, {0.5, 0.7}, {0.9, 0.7}}),
                     false},
        CoverageCase{"WoundTheOtherWay", PixelTriangle({{0.4, 0.9}, {0.9, 0.3}, {0.2, 0.2}}), true},
        CoverageCase{"LargeIsKeptUntested", PixelTriangle({{-4.9, -4.9}, {4.9, -4.9}, {-4.9, 4.9}}),
                     true},
        CoverageCase{"OutsideThePicture", PixelTriangle({{5.2, 0.2}, {5.9, 0.3}, {5.4, 0.9}}),
                     false}),
    [](const ::testing::TestParamInfo<CoverageCase>& param) {
        return std::string(param.param.name);
    });

// OpenGL's column-major matrices: a projection that doubles x and y, a modelview that moves by
// (1, 2, 3). The product sends the model's origin to clip (2, 4, 3) and keeps the picture size.
TEST(PixelCoverage, MappingIsProjectionTimesModelview)
{
    const std::array<float, 16> projection = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::array<float, 16> modelview = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const PixelMapping mapping = MappingFromMatrices(projection, modelview, 640, 480);
    const std::array<double, 16> expected = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 2, 4, 3, 1};
    EXPECT_EQ(mapping.modelToClip, expected);
    EXPECT_EQ(mapping.width, 640);
    EXPECT_EQ(mapping.height, 480);
}

TEST(PixelCoverage, PerspectiveCornersBehindTheEyeKeepTheTriangle)
{
    PixelMapping mapping = TenPixels();
    // w = -z: a corner with z >= 0 lies at or behind the eye.
    mapping.modelToClip[11] = -1;
    mapping.modelToClip[15] = 0;
    const std::vector<float> behind = {0.1f, 0.1f, 0.5f, 0.2f, 0.1f, 0.5f, 0.1f, 0.2f, 0.5f};
    EXPECT_TRUE(Kept(behind, mapping));
    // In front of the eye at z = -2, w = 2: model x lands at picture pixel 5 + 2.5 x, so
    // 0.88 to 0.92 lie between the centres 6.5 and 7.5, and 0.98 to 1.04 reach centre 7.5.
    const std::vector<float> between = {0.88f, 0.88f, -2, 0.92f, 0.88f, -2, 0.88f, 0.92f, -2};
    EXPECT_FALSE(Kept(between, mapping));
    const std::vector<float> onCentre = {0.98f, 0.98f, -2, 1.04f, 0.98f, -2, 0.98f, 1.04f, -2};
    EXPECT_TRUE(Kept(onCentre, mapping));
}

TEST(PixelCoverage, KeepsTheOrderAndTheCornersOfTheTrianglesKept)
{
    std::vector<float> v;
    for (const auto& t : {PixelTriangle({{0.6, 0.6}, {0.9, 0.6}, {0.7, 0.9}}),
                          PixelTriangle({{0.2, 0.2}, {0.9, 0.3}, {0.4, 0.9}}),
                          PixelTriangle({{0.6, 0.6}, {0.9, 0.6}, {0.7, 0.9}}),
                          PixelTriangle({{1.2, 1.2}, {1.9, 1.3}, {1.4, 1.9}})})
        v.insert(v.end(), t.begin(), t.end());
    std::vector<uint32_t> corners = {99}; // appended to, not replaced
    AppendCoveringTriangles(v.data(), 0, 4, TenPixels(), corners);
    EXPECT_EQ(corners, (std::vector<uint32_t>{99, 3, 4, 5, 9, 10, 11}));
    corners.clear();
    AppendCoveringTriangles(v.data(), 2, 4, TenPixels(), corners);
    EXPECT_EQ(corners, (std::vector<uint32_t>{9, 10, 11}));
}

// Against a plain test of every centre: no triangle that contains a centre with room to spare
// is ever dropped, and most of the tiny ones that contain none are.
TEST(PixelCoverage, NeverDropsATriangleContainingACentre)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> where(-5.0, 5.0), size(-0.8, 0.8);
    int containing = 0, droppedEmpty = 0, empty = 0;
    for (int n = 0; n < 20000; ++n) {
        const double x = where(random), y = where(random);
        const std::array<std::array<double, 2>, 3> c = {
            {{x, y}, {x + size(random), y + size(random)}, {x + size(random), y + size(random)}}};
        const std::vector<float> triangle = PixelTriangle({c[0], c[1], c[2]});
        // Back from the floats to picture pixels, as the test sees them.
        std::array<std::array<double, 2>, 3> p{};
        for (std::size_t k = 0; k < 3; ++k)
            p[k] = {triangle[3 * k] * 5.0 + 5.0, triangle[3 * k + 1] * 5.0 + 5.0};
        const double area =
            (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]);
        bool contains = false;
        for (int j = 0; j < 10 && !contains; ++j)
            for (int i = 0; i < 10 && !contains; ++i) {
                const double px = i + 0.5, py = j + 0.5;
                bool inside = std::abs(area) > 1e-9;
                for (std::size_t k = 0; k < 3 && inside; ++k) {
                    const auto& a = p[k];
                    const auto& b = p[(k + 1) % 3];
                    const double edge = (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
                    const double length = std::hypot(b[0] - a[0], b[1] - a[1]);
                    inside = edge * (area > 0 ? 1 : -1) > 1e-3 * length;
                }
                contains = inside;
            }
        const bool kept = Kept(triangle);
        if (contains) {
            ++containing;
            EXPECT_TRUE(kept) << "triangle " << n;
        } else {
            ++empty;
            droppedEmpty += kept ? 0 : 1;
        }
    }
    EXPECT_GT(containing, 1000);
    EXPECT_GT(droppedEmpty, empty / 2);
}

} // namespace
