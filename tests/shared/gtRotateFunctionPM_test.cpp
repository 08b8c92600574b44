#include "shared/gtRotateFunctionPM.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace shared;

namespace {

// Single-precision arithmetic over a handful of operations.
constexpr float kFloatTolerance = 1e-5f;

void ExpectMatrixNear(const ArcMatrix& a, const ArcMatrix& b)
{
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], kFloatTolerance) << "element " << i;
}

// Drags from the panel centre by (dx, dy) pixels with radius R; the panel centre is passed as
// (R, R), as the view shifts it.
ArcballState Drag(int dx, int dy)
{
    ArcballState ball;
    InitArcball(ball, static_cast<float>(kArcballRadius));
    MoveArcball(ball, kArcballRadius, kArcballRadius);
    BeginArcballDrag(ball);
    MoveArcball(ball, kArcballRadius + dx, kArcballRadius + dy);
    return ball;
}

TEST(Arcball, ClickWithoutMovingKeepsTheRotation)
{
    const ArcballState ball = Drag(0, 0);
    EXPECT_FLOAT_EQ(ball.DragQuaternion.w, 1.0f);
    EXPECT_FLOAT_EQ(ball.DragQuaternion.x, 0.0f);
    ExpectMatrixNear(ball.ThisRotation, IdentityMatrix());
}

TEST(Arcball, DragByTheRadiusTurnsHalfAroundTheVerticalAxis)
{
    const ArcballState ball = Drag(kArcballRadius, 0);
    EXPECT_NEAR(ball.DragQuaternion.x, 0.0f, kFloatTolerance);
    EXPECT_NEAR(ball.DragQuaternion.y, 1.0f, kFloatTolerance);
    EXPECT_NEAR(ball.DragQuaternion.z, 0.0f, kFloatTolerance);
    EXPECT_NEAR(ball.DragQuaternion.w, 0.0f, kFloatTolerance);
    // 180 degrees about y: x and z flip, y stays.
    EXPECT_NEAR(ball.ThisRotation[0], -1.0f, kFloatTolerance);
    EXPECT_NEAR(ball.ThisRotation[5], 1.0f, kFloatTolerance);
    EXPECT_NEAR(ball.ThisRotation[10], -1.0f, kFloatTolerance);
}

TEST(Arcball, DragBy0707RadiusTurnsAQuarter)
{
    const int dx = static_cast<int>(std::lround(0.70710678 * kArcballRadius));
    const ArcballState ball = Drag(dx, 0);
    // 90 degrees about y maps x onto -z: element (row 2, column 0) is -1. The pixel grid rounds
    // the angle by a fraction of a degree.
    EXPECT_NEAR(ball.ThisRotation[2], -1.0f, 1e-3f);
    EXPECT_NEAR(ball.ThisRotation[0], 0.0f, 3e-3f);
}

TEST(Arcball, EndKeepsTheRotationAndTheNextDragStartsFromIt)
{
    ArcballState ball = Drag(kArcballRadius, 0);
    EndArcballDrag(ball);
    ExpectMatrixNear(ball.LastRotation, ball.ThisRotation);
    EXPECT_FALSE(ball.Dragging);
    // A second half turn completes the circle.
    BeginArcballDrag(ball);
    MoveArcball(ball, kArcballRadius, kArcballRadius);
    ExpectMatrixNear(ball.ThisRotation, IdentityMatrix());
}

TEST(Arcball, MovesWithoutADragOnlyUpdateThePoint)
{
    ArcballState ball;
    InitArcball(ball, 100.0f);
    MoveArcball(ball, 150, 50);
    EXPECT_FLOAT_EQ(ball.CurrentPoint.x, 0.5f);
    EXPECT_FLOAT_EQ(ball.CurrentPoint.y, 0.5f);
    ExpectMatrixNear(ball.ThisRotation, IdentityMatrix());
}

TEST(MapToSphere, PointsBeyondTheRimLandOnIt)
{
    const ArcVector3 rim = MapToSphere(3.0f, 4.0f);
    EXPECT_FLOAT_EQ(rim.x, 0.6f);
    EXPECT_FLOAT_EQ(rim.y, 0.8f);
    EXPECT_FLOAT_EQ(rim.z, 0.0f);
    const ArcVector3 inside = MapToSphere(0.6f, 0.0f);
    EXPECT_NEAR(inside.z, 0.8f, kFloatTolerance);
}

TEST(MultiplyMatrix, IsTheSecondTimesTheFirstInColumnTerms)
{
    // A: translate x by 2 (column 3 row 0); B: scale x by 3.
    ArcMatrix a = IdentityMatrix();
    a[12] = 2;
    ArcMatrix b = IdentityMatrix();
    b[0] = 3;
    const ArcMatrix c = MultiplyMatrix(a, b);
    // B A translates first, then scales: the translation is scaled too.
    EXPECT_FLOAT_EQ(c[12], 6.0f);
    EXPECT_FLOAT_EQ(c[0], 3.0f);
}

TEST(GradientLineColor, RunsFromAlmostBlackToOnePointFourTimesClipped)
{
    const double grey = 128.0 / 255.0;
    const ArcVector3 top = GradientLineColor(1, true, grey, grey, grey);
    EXPECT_NEAR(top.x, 0.00035f, 1e-5f);
    const ArcVector3 bottom = GradientLineColor(2001, true, grey, grey, grey);
    EXPECT_NEAR(bottom.x, 0.703f, 1e-3f);
    const ArcVector3 clipped = GradientLineColor(2001, true, 0.9, 0.1, 0.5);
    EXPECT_FLOAT_EQ(clipped.x, 1.0f);
    const ArcVector3 flat = GradientLineColor(1, false, 0.25, 0.5, 0.75);
    EXPECT_FLOAT_EQ(flat.x, 0.25f);
    EXPECT_FLOAT_EQ(flat.z, 0.75f);
}

TEST(AxisHalfLength, IsTheSizeOverThreeAndAHalf)
{
    EXPECT_NEAR(AxisHalfLength(600), 171.43, 0.01);
}

} // namespace
