/*
 * Tests the numeric steps of building in 3D on a FrameRowGrid of points with X and Z. These cover
 * which camera angles are usable, the sine of an angle in degrees, dividing by that sine, running
 * sums of frame angles, and rotating each frame by its angle. Most checks compare doubles exactly,
 * which pins down the order of the arithmetic. Two tests also prove that a plainer formula would
 * give different bits, so they can fail.
 */
#include "geometry/Build3DSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/FrameRowGrid.h"

using namespace geometry;

namespace {

// A grid point with the two coordinates the steps read and write.
struct GridPoint {
    // Both coordinates start as kNothingValue, so any point a step leaves alone keeps that mark.
    double X = kNothingValue;
    double Z = kNothingValue;
};

using Grid = FrameRowGrid<GridPoint>;

Grid MakeGrid(int32_t frames, int32_t rows)
{
    Grid grid{frames, rows, {}};
    // The point count is multiplied as size_t, so frames times rows cannot overflow int32_t.
    grid.points.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(rows),
                       GridPoint{});
    return grid;
}

TEST(CameraAngleUsable, OnlyMultiplesOf180AreRefused)
{
    EXPECT_FALSE(CameraAngleUsable(0));
    // 540 is three times 180, and is refused like 0.
    EXPECT_FALSE(CameraAngleUsable(540));
    EXPECT_TRUE(CameraAngleUsable(1));
    EXPECT_TRUE(CameraAngleUsable(90));
    EXPECT_TRUE(CameraAngleUsable(179));
    EXPECT_TRUE(CameraAngleUsable(-45));
}

TEST(CameraSine, IsExtendedPrecisionSineOfDegrees)
{
    // A long double carries about 19 significant digits. A sine taken in double precision
    // misses sin 30 degrees by about 5.6e-17, so it fails these bounds.
    constexpr long double kExtendedTolerance = 1e-18L;
    EXPECT_LT(std::fabs(CameraSine(30) - 0.5L), kExtendedTolerance);
    EXPECT_EQ(CameraSine(90), 1.0L);
    EXPECT_LT(std::fabs(CameraSine(45) * CameraSine(45) - 0.5L), kExtendedTolerance);
}

TEST(DivideByCameraSine, RoundsExtendedQuotientOnce)
{
    Grid grid = MakeGrid(1, 2);
    grid.At(0, 0).X = 1.0;
    // This covers 1 frame and 2 rows at 7 degrees; only the first point is given a value.
    DivideByCameraSine(grid, 1, 2, 7);
    // The quotient is taken in long double and rounded to double once, so a result divided after
    // rounding the sine to double could differ in its last bit.
    EXPECT_EQ(grid.At(0, 0).X, static_cast<double>(1.0L / CameraSine(7)));
}

TEST(AccumulatedFrameAngles, IsRunningSumOfSteps)
{
    // 0.45 has no exact double form, so after many steps the running sum drifts from i times step.
    const double step = 360.0 / 800;
    const std::vector<double> angles = AccumulatedFrameAngles(800, step);
    ASSERT_EQ(angles.size(), 800u);
    double sum = 0;
    bool differsFromProduct = false;
    for (std::size_t i = 0; i < angles.size(); ++i) {
        EXPECT_EQ(angles[i], sum) << "frame " << i;
        differsFromProduct = differsFromProduct || angles[i] != static_cast<double>(i) * step;
        sum += step;
    }
    // The two ways of computing the angle must really differ here, or this proves nothing.
    EXPECT_TRUE(differsFromProduct);
}

TEST(RotateFrames, UsesAccumulatedAngle)
{
    constexpr int32_t kFrames = 800;
    const double step = 360.0 / kFrames;
    const std::vector<double> angles = AccumulatedFrameAngles(kFrames, step);
    Grid grid = MakeGrid(kFrames, 1);
    for (int32_t i = 0; i < kFrames; ++i)
        grid.At(i, 0).X = 1000.0;

    RotateFrames(grid, kFrames, 1);

    constexpr double kPi = 3.14159265358979323846;
    int32_t framesTellingApart = 0;
    for (int32_t i = 1; i < kFrames; ++i) {
        const double a = angles[static_cast<std::size_t>(i)];
        // The radians are computed as pi / (180 / a), in the same order the step must use, for
        // exact equality.
        const double t = kPi / (180.0 / a);
        EXPECT_EQ(grid.At(i, 0).Z, 1000.0 * std::sin(t)) << "frame " << i;
        EXPECT_EQ(grid.At(i, 0).X, 1000.0 * std::cos(t)) << "frame " << i;
        const double product = i * step;
        // This counts the frames where i times step would give a different Z, which shows the test
        // would catch a rotation based on the product.
        if (1000.0 * std::sin(kPi / (180.0 / product)) != grid.At(i, 0).Z)
            ++framesTellingApart;
    }
    EXPECT_GT(framesTellingApart, 0);
}

} // namespace
