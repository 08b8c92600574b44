#include "geometry/PixelCoverage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

using namespace geometry;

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

// ---------------------------------------------------------------------------------------------
// Hidden triangles

// A triangle in picture pixels at a model (and device) depth z.
std::vector<float> DeepTriangle(std::initializer_list<std::array<double, 2>> corners, float z)
{
    std::vector<float> v;
    for (const auto& c : corners)
        v.insert(v.end(), {Model(c[0] - 5), Model(c[1] - 5), z});
    return v;
}

// The two triangles of a square of picture pixels at depth z.
std::vector<float> DeepSquare(double x0, double y0, double x1, double y1, float z)
{
    std::vector<float> v = DeepTriangle({{x0, y0}, {x1, y0}, {x1, y1}}, z);
    const std::vector<float> second = DeepTriangle({{x0, y0}, {x1, y1}, {x0, y1}}, z);
    v.insert(v.end(), second.begin(), second.end());
    return v;
}

// A square whose depth runs from zLeft at x0 to zRight at x1.
std::vector<float> SlopedSquare(double x0, double y0, double x1, double y1, float zLeft,
                                float zRight)
{
    std::vector<float> v;
    for (const auto& [x, y] :
         {std::array<double, 2>{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}})
        v.insert(v.end(), {Model(x - 5), Model(y - 5), x == x0 ? zLeft : zRight});
    return v;
}

std::vector<float> Joined(std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> v;
    for (const auto& part : parts)
        v.insert(v.end(), part.begin(), part.end());
    return v;
}

// The triangles kept when the model's own depths are recorded first (OpenGL's finest snapping
// unless told otherwise).
std::vector<int> KeptBehind(const std::vector<float>& model, double snap = 1.0 / 256)
{
    const auto triangles = static_cast<int32_t>(model.size() / 9);
    NearestDepths depths;
    depths.cornerSnap = snap;
    ClearNearestDepths(TenPixels(), depths);
    RecordNearestDepths(model.data(), 0, triangles, TenPixels(), depths);
    std::vector<uint32_t> corners;
    AppendCoveringTriangles(model.data(), 0, triangles, TenPixels(), corners, &depths);
    std::vector<int> kept;
    for (std::size_t k = 0; k < corners.size(); k += 3)
        kept.push_back(static_cast<int>(corners[k] / 3));
    return kept;
}

struct HiddenCase {
    const char* name;
    std::vector<float> model;
    std::vector<int> kept;
};

class HiddenTest : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(HiddenTest, LeavesOutOnlyTrianglesSurelyBehind)
{
    EXPECT_EQ(KeptBehind(GetParam().model), GetParam().kept);
}

// The far square (triangles 0 and 1) lies under a near one (2 and 3) covering pixels 2 to 5.
INSTANTIATE_TEST_SUITE_P(
    Squares, HiddenTest,
    ::testing::Values(
        HiddenCase{"FarSquareUnderANearOne",
                   Joined({DeepSquare(3, 3, 5, 5, 0.5f), DeepSquare(2, 1.7, 6.3, 6, -0.5f)}),
                   {2, 3}},
        HiddenCase{"NearSquareDrawnFirst",
                   Joined({DeepSquare(2, 1.7, 6.3, 6, -0.5f), DeepSquare(3, 3, 5, 5, 0.5f)}),
                   {0, 1}},
        // Reaching centre 5.5 beside the near square keeps the far square's triangle there.
        HiddenCase{"FarSquareReachingPastTheNearOne",
                   Joined({DeepSquare(3, 3, 7, 5, 0.5f), DeepSquare(2, 1.7, 6.3, 6, -0.5f)}),
                   {0, 2, 3}},
        // Depths the depth buffer may not tell apart: either may win.
        HiddenCase{"AlmostTheSameDepth",
                   Joined({DeepSquare(3, 3, 5, 5, 0.5f + 2e-6f), DeepSquare(2, 1.7, 6.3, 6, 0.5f)}),
                   {0, 1, 2, 3}},
        // A near square that could be clipped away in depth hides nothing.
        HiddenCase{"NearSquareBeyondTheDepthRange",
                   Joined({DeepSquare(3, 3, 5, 5, 0.5f), DeepSquare(2, 1.7, 6.3, 6, -1.5f)}),
                   {0, 1, 2, 3}},
        // The near square's edges pass the far one's centre (4.5, 3.5) at 0.002 pixels, closer
        // than OpenGL's snapping of a corner may move them.
        HiddenCase{"NearSquareEdgesAtTheCentre",
                   Joined({DeepSquare(4.3, 3.3, 4.7, 3.7, 0.5f),
                           DeepSquare(3.498, 3.498, 4.502, 4.502, -0.5f)}),
                   {0, 1, 2, 3}},
        // The near square slopes from -0.5 to 0.6, past the far square's depth: somewhere it
        // may lie behind.
        HiddenCase{
            "DepthRangesOverlapping",
            Joined({DeepSquare(3, 3, 5, 5, 0.5f), SlopedSquare(2, 1.7, 6.3, 6, -0.5f, 0.6f)}),
            {0, 1, 2, 3}}),
    [](const ::testing::TestParamInfo<HiddenCase>& param) {
        return std::string(param.param.name);
    });

// Random small triangles at random depths, against a plain depth test at every centre with
// each corner moved as OpenGL's finest snapping may move it (1/512 pixel): the triangle a
// centre shows is never left out, and most of the others are.
TEST(PixelCoverage, NeverLeavesOutATriangleThatWinsACentre)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> where(0.0, 10.0), size(-1.5, 1.5), depth(-0.9, 0.9),
        slope(-0.05, 0.05), snapShift(-1.0 / 512, 1.0 / 512);
    for (int round = 0; round < 20; ++round) {
        std::vector<float> model;
        for (int n = 0; n < 1000; ++n) {
            const double x = where(random), y = where(random), z = depth(random);
            const auto corner = [&](double cx, double cy) {
                model.insert(model.end(),
                             {Model(cx - 5), Model(cy - 5), static_cast<float>(z + slope(random))});
            };
            corner(x, y);
            corner(x + size(random), y + size(random));
            corner(x + size(random), y + size(random));
        }
        // Each corner as OpenGL might place it after snapping.
        std::vector<double> px(model.size() / 3), py(model.size() / 3);
        for (std::size_t c = 0; c < px.size(); ++c) {
            px[c] = model[3 * c] * 5.0 + 5.0 + snapShift(random);
            py[c] = model[3 * c + 1] * 5.0 + 5.0 + snapShift(random);
        }
        const std::vector<int> kept = KeptBehind(model, 1.0 / 256);
        std::vector<uint32_t> covering;
        AppendCoveringTriangles(model.data(), 0, 1000, TenPixels(), covering);
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 10; ++i) {
                int winner = -1;
                double nearest = 2;
                for (std::size_t t = 0; t < model.size() / 9; ++t) {
                    const std::size_t c0 = 3 * t;
                    std::array<double, 3> w{};
                    const double area = (px[c0 + 1] - px[c0]) * (py[c0 + 2] - py[c0]) -
                                        (px[c0 + 2] - px[c0]) * (py[c0 + 1] - py[c0]);
                    if (std::abs(area) < 1e-12)
                        continue;
                    bool inside = true;
                    for (std::size_t k = 0; k < 3 && inside; ++k) {
                        const std::size_t a = c0 + (k + 1) % 3, b = c0 + (k + 2) % 3;
                        w[k] = ((px[b] - px[a]) * (j + 0.5 - py[a]) -
                                (py[b] - py[a]) * (i + 0.5 - px[a])) /
                               area;
                        inside = w[k] >= 0;
                    }
                    if (!inside)
                        continue;
                    double z = 0;
                    for (std::size_t k = 0; k < 3; ++k)
                        z += w[k] * model[3 * (c0 + k) + 2];
                    if (z < nearest) {
                        nearest = z;
                        winner = static_cast<int>(t);
                    }
                }
                if (winner >= 0) {
                    EXPECT_TRUE(std::find(kept.begin(), kept.end(), winner) != kept.end())
                        << "round " << round << ": triangle " << winner << " shows at " << i << ", "
                        << j;
                }
            }
        // Most of the covering triangles lie under others here.
        EXPECT_LT(kept.size(), covering.size() / 3 / 2)
            << "round " << round << ": " << kept.size() << " of " << covering.size() / 3;
    }
}

} // namespace
