#pragma once

#include <array>
#include <cstdint>

namespace shared {

// Turns left-button drags into a rotation of the view with an arcball, and draws what does not
// depend on the model: the background gradient, the rotate guide and the axis cross. The
// builder and the scanner both link this unit. The arithmetic is free of OpenGL and is tested
// on its own; the Draw routines and ApplyArcball need the view's context current.

// The builder's and the scanner's arcball radius in panel pixels.
inline constexpr int32_t kArcballRadius = 328;

struct ArcVector3 {
    float x = 0, y = 0, z = 0;
};

struct ArcQuaternion {
    float x = 0, y = 0, z = 0, w = 1;
};

// Column-major, as OpenGL stores it: element index = 4 x column + row.
using ArcMatrix = std::array<float, 16>;

ArcMatrix IdentityMatrix();

// All state of one arcball. Points are in ball units: the panel centre is (0, 0), the ball's
// rim lies at distance 1, y points up.
struct ArcballState {
    float Radius = 1.0f;                       // pixels
    ArcQuaternion CurrentPoint;                // the latest mouse position; z is always 0
    ArcQuaternion StartPoint;                  // the current point when the drag began
    ArcVector3 StartVector;                    // start point on the unit sphere
    ArcVector3 EndVector;                      // current point on the unit sphere
    ArcQuaternion DragQuaternion;              // rotation from the start vector to the end vector
    ArcQuaternion BaseQuaternion;              // identity; nothing changes it after InitArcball
    ArcQuaternion RotationQuaternion;          // drag quaternion x base quaternion
    ArcMatrix ThisRotation = IdentityMatrix(); // the rotation applied to the scene
    ArcMatrix LastRotation = IdentityMatrix(); // the rotation reached by the previous drags
    bool Dragging = false;
};

// R := radius (pixels); points, base and rotation quaternions := identity; both rotations :=
// identity. Dragging keeps its value.
void InitArcball(ArcballState& ball, float radius);

// Starts a drag at the current point.
void BeginArcballDrag(ArcballState& ball);

// Takes the mouse position shifted so that the panel centre lands on (R, R): x + R -
// RoundHalfUp(panel width x 0.5), y likewise with the height. Updates the current point and,
// while dragging, recomputes ThisRotation from the drag's start point.
void MoveArcball(ArcballState& ball, int32_t x, int32_t y);

// Ends a drag: the rotation reached is kept as LastRotation.
void EndArcballDrag(ArcballState& ball);

// The pieces of a drag step, exposed for tests.
ArcVector3 MapToSphere(float px, float py);
// Not normalized: encodes twice the angle between a and b.
ArcQuaternion QuatFromBallPoints(const ArcVector3& a, const ArcVector3& b);
ArcQuaternion QuatMultiply(const ArcQuaternion& q1, const ArcQuaternion& q2);
ArcMatrix QuatToMatrix(const ArcQuaternion& q);
// C[4r + i] = sum over k of A[4r + k] x B[4k + i]; in column-major terms C = B A.
ArcMatrix MultiplyMatrix(const ArcMatrix& a, const ArcMatrix& b);
void ArcballDragStep(ArcballState& ball);

// Colour of background line k (1 the top line .. 2001 the bottom one): with `gradient` the
// base colour times k x 0.0007, each channel clipped at 1; else the base colour.
ArcVector3 GradientLineColor(int k, bool gradient, double red, double green, double blue);

// Half length of each axis line for DrawAxes(size): size / 3.5.
double AxisHalfLength(int32_t size);

// OpenGL drawing (the caller's context must be current) ------------------------------------

// Loads ThisRotation as the current matrix.
void ApplyArcball(const ArcballState& ball);

// 2001 horizontal lines across clip space from top to bottom (GradientLineColor). Both
// matrices are saved, reset and restored.
void DrawBackgroundGradient(bool gradient, double red, double green, double blue);

// The four arrows and four bars at the view's edges, only while dragging; mode 2.0 draws them
// blended and smoothed.
void DrawRotateGuide(const ArcballState& ball, double red, double green, double blue, double alpha,
                     double mode);

// The axis cross in the current modelview matrix, only while dragging.
void DrawAxes(const ArcballState& ball, int32_t size, double red, double green, double blue,
              double alpha);

} // namespace shared
