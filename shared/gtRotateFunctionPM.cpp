/*
 * Holds the arcball arithmetic and the drawing that does not depend on the model. Mouse positions
 * enter through MoveArcball as ball units; while a drag runs, ArcballDragStep puts the start and
 * current points on the unit sphere, forms a quaternion between them, turns it into a matrix and
 * composes it with LastRotation into ThisRotation, which ApplyArcball loads. The calls go
 * MoveArcball at the press, BeginArcballDrag, further MoveArcball calls, then EndArcballDrag, so
 * that each drag builds on the previous ones. The background and the guide draw in clip space
 * inside a ClipSpace guard, and the axes draw in the caller's modelview matrix.
 */
#include "shared/gtRotateFunctionPM.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace shared {

namespace {

// Clip-space units: four small triangles around the centre with tips at ±0.12 and bases at ±0.05,
// pointing up, down, left and right, then four short bars near the left and right edges (±0.85)
// and the top and bottom edges (±0.95).
void DrawGuideArrows()
{
    const float arrows[4][3][2] = {
        {{0.0f, 0.12f}, {-0.015f, 0.05f}, {0.015f, 0.05f}},
        {{0.0f, -0.12f}, {-0.015f, -0.05f}, {0.015f, -0.05f}},
        {{-0.12f, 0.0f}, {-0.05f, 0.015f}, {-0.05f, -0.015f}},
        {{0.12f, 0.0f}, {0.05f, 0.015f}, {0.05f, -0.015f}},
    };
    for (const auto& arrow : arrows) {
        glBegin(GL_POLYGON);
        for (const auto& p : arrow)
            glVertex3f(p[0], p[1], 0.0f);
        glEnd();
    }
    glLineWidth(1.5f);
    const float bars[4][2][2] = {
        {{-0.85f, 0.05f}, {-0.85f, -0.05f}},
        {{0.85f, 0.05f}, {0.85f, -0.05f}},
        {{0.05f, 0.95f}, {-0.05f, 0.95f}},
        {{0.05f, -0.95f}, {-0.05f, -0.95f}},
    };
    glBegin(GL_LINES);
    for (const auto& bar : bars)
        for (const auto& p : bar)
            glVertex3f(p[0], p[1], 0.0f);
    glEnd();
    glLineWidth(1.0f);
}

// Three lines of length 2h through the origin, then a white dot at each of the six ends; for
// example, size 700 gives h = 200. The current colour stays white on return, and the line width
// and point size go back to 1.
void DrawAxisLines(int32_t size)
{
    const auto h = static_cast<float>(AxisHalfLength(size));
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    glVertex3f(-h, 0, 0);
    glVertex3f(h, 0, 0);
    glVertex3f(0, -h, 0);
    glVertex3f(0, h, 0);
    glVertex3f(0, 0, -h);
    glVertex3f(0, 0, h);
    glEnd();
    glLineWidth(1.0f);
    glPointSize(2.0f);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_POINTS);
    glVertex3f(-h, 0, 0);
    glVertex3f(h, 0, 0);
    glVertex3f(0, -h, 0);
    glVertex3f(0, h, 0);
    glVertex3f(0, 0, -h);
    glVertex3f(0, 0, h);
    glEnd();
    glPointSize(1.0f);
}

// Clip-space drawing: both matrices saved and reset, restored by the destructor.
class ClipSpace {
public:
    // With both matrices set to identity, vertices are given directly in clip coordinates from -1
    // to 1. The constructor and the destructor both end with the modelview matrix current, so the
    // caller's matrix mode is left as it was.
    ClipSpace()
    {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
    }
    ~ClipSpace()
    {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    ClipSpace(const ClipSpace&) = delete;
    ClipSpace& operator=(const ClipSpace&) = delete;
};

} // namespace

ArcMatrix IdentityMatrix()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

void InitArcball(ArcballState& ball, float radius)
{
    ball.Radius = radius;
    ball.CurrentPoint = ArcQuaternion{0, 0, 0, 1};
    ball.StartPoint = ArcQuaternion{0, 0, 0, 1};
    ball.BaseQuaternion = ArcQuaternion{0, 0, 0, 1};
    ball.RotationQuaternion = ArcQuaternion{0, 0, 0, 1};
    ball.ThisRotation = IdentityMatrix();
    ball.LastRotation = IdentityMatrix();
}

// The start is whatever MoveArcball stored last, so a move at the press position must come before
// this call.
void BeginArcballDrag(ArcballState& ball)
{
    ball.Dragging = true;
    ball.StartPoint = ball.CurrentPoint;
}

// Ball units from shifted pixels: with R = 328, x = 328 maps to 0 and x = 656 maps to 1, the rim.
// Screen y grows downward, so the sign is flipped and y = 0 maps to +1 at the top.
void MoveArcball(ArcballState& ball, int32_t x, int32_t y)
{
    const float r = ball.Radius;
    ball.CurrentPoint.x = (static_cast<float>(x) - r) / r;
    ball.CurrentPoint.y = -(static_cast<float>(y) - r) / r;
    ball.CurrentPoint.z = 0;
    if (ball.Dragging)
        ArcballDragStep(ball);
}

// Storing ThisRotation as LastRotation makes the next drag compose on top of this one instead of
// starting from identity.
void EndArcballDrag(ArcballState& ball)
{
    ball.StartPoint = ball.CurrentPoint;
    ball.LastRotation = ball.ThisRotation;
    ball.Dragging = false;
}

// A point outside the rim is scaled onto the equator (z = 0), and a point inside is lifted onto
// the sphere. For example, (0.6, 0) gives (0.6, 0, 0.8) and (2, 0) gives (1, 0, 0).
ArcVector3 MapToSphere(float px, float py)
{
    const float s = px * px + py * py;
    if (s > 1.0f) {
        const float n = 1.0f / std::sqrt(s);
        return {px * n, py * n, 0.0f};
    }
    return {px, py, std::sqrt(1.0f - s)};
}

// The vector part is the cross product a × b and w is the dot product. Equal points give (0, 0, 0,
// 1), the identity.
ArcQuaternion QuatFromBallPoints(const ArcVector3& a, const ArcVector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x,
            a.x * b.x + a.y * b.y + a.z * b.z};
}

// Hamilton product q1·q2; the order matters because quaternion products do not commute.
ArcQuaternion QuatMultiply(const ArcQuaternion& q1, const ArcQuaternion& q2)
{
    ArcQuaternion r;
    r.w = q1.w * q2.w - q1.x * q2.x - q1.y * q2.y - q1.z * q2.z;
    r.x = q1.w * q2.x + q2.w * q1.x + q1.y * q2.z - q2.y * q1.z;
    r.y = q1.w * q2.y + q2.w * q1.y + q2.x * q1.z - q1.x * q2.z;
    r.z = q1.w * q2.z + q2.w * q1.z + q1.x * q2.y - q2.x * q1.y;
    return r;
}

ArcMatrix QuatToMatrix(const ArcQuaternion& q)
{
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Scaling by 2/n normalizes on the fly, so the unnormalized drag quaternions still give a pure
    // rotation. A zero quaternion gives s = 0 and therefore identity.
    const float s = n > 0.0f ? 2.0f / n : 0.0f;
    const float xs = q.x * s, ys = q.y * s, zs = q.z * s;
    const float wx = q.w * xs, wy = q.w * ys, wz = q.w * zs;
    const float xx = q.x * xs, xy = q.x * ys, xz = q.x * zs;
    const float yy = q.y * ys, yz = q.y * zs, zz = q.z * zs;
    return {1.0f - (yy + zz),
            xy + wz,
            xz - wy,
            0.0f,
            xy - wz,
            1.0f - (xx + zz),
            yz + wx,
            0.0f,
            xz + wy,
            yz - wx,
            1.0f - (xx + yy),
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            1.0f};
}

ArcMatrix MultiplyMatrix(const ArcMatrix& a, const ArcMatrix& b)
{
    ArcMatrix c{};
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 4; ++i) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum +=
                    a[static_cast<std::size_t>(4 * r + k)] * b[static_cast<std::size_t>(4 * k + i)];
            c[static_cast<std::size_t>(4 * r + i)] = sum;
        }
    return c;
}

// The rotation is rebuilt each step from the drag's start point and the current point, not
// accumulated step by step, so it depends only on those two positions. Outside a drag, the stored
// RotationQuaternion is reused.
void ArcballDragStep(ArcballState& ball)
{
    ball.StartVector = MapToSphere(ball.StartPoint.x, ball.StartPoint.y);
    ball.EndVector = MapToSphere(ball.CurrentPoint.x, ball.CurrentPoint.y);
    if (ball.Dragging) {
        ball.DragQuaternion = QuatFromBallPoints(ball.StartVector, ball.EndVector);
        ball.RotationQuaternion = QuatMultiply(ball.DragQuaternion, ball.BaseQuaternion);
    }
    ball.ThisRotation = QuatToMatrix(ball.RotationQuaternion);
    // In column-major terms the result is the drag's rotation times LastRotation, so the earlier
    // drags are applied first.
    ball.ThisRotation = MultiplyMatrix(ball.LastRotation, ball.ThisRotation);
}

ArcVector3 GradientLineColor(int k, bool gradient, double red, double green, double blue)
{
    if (!gradient)
        return {static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue)};
    // Example: the middle line k = 1001 gives e = 0.7007. From k = 1429 onward, e exceeds 1, so a
    // base channel of 1 is clipped there.
    const double e = k * 0.0007;
    auto channel = [e](double base) { return static_cast<float>(std::min(base * e, 1.0)); };
    return {channel(red), channel(green), channel(blue)};
}

double AxisHalfLength(int32_t size)
{
    // The integer is divided by a double, so nothing is truncated: 700 gives 200.
    return size / 3.5;
}

void ApplyArcball(const ArcballState& ball)
{
    // This replaces the current matrix rather than multiplying it, so it belongs at the start of
    // the modelview setup. The array's column-major layout is what glLoadMatrixf reads.
    glLoadMatrixf(ball.ThisRotation.data());
}

void DrawBackgroundGradient(bool gradient, double red, double green, double blue)
{
    ClipSpace clip;
    glBegin(GL_LINES);
    // n runs from 1000 to -1000, which is 2001 lines with y from 1 down to -1 in steps of 0.001. k
    // = 1001 - n then runs from 1 at the top to 2001 at the bottom, so with the gradient on the
    // top line is the darkest.
    for (int n = 1000; n >= -1000; --n) {
        const ArcVector3 c = GradientLineColor(1001 - n, gradient, red, green, blue);
        glColor4f(c.x, c.y, c.z, 1.0f);
        const float y = static_cast<float>(n * 0.001);
        glVertex3f(-1.0f, y, 0.0f);
        glVertex3f(1.0f, y, 0.0f);
    }
    glEnd();
}

void DrawRotateGuide(const ArcballState& ball, double red, double green, double blue, double alpha,
                     double mode)
{
    // The guard is built before the Dragging test, so the matrices are pushed and popped even when
    // nothing is drawn.
    ClipSpace clip;
    if (!ball.Dragging)
        return;
    const bool smoothed = mode == 2.0; // the colour file stores the style as an exact 2
    if (smoothed) {
        glEnable(GL_BLEND);
        glEnable(GL_POLYGON_SMOOTH);
    }
    glColor4d(red, green, blue, alpha);
    DrawGuideArrows();
    if (smoothed) {
        glDisable(GL_POLYGON_SMOOTH);
        glDisable(GL_BLEND);
    }
}

void DrawAxes(const ArcballState& ball, int32_t size, double red, double green, double blue,
              double alpha)
{
    // No ClipSpace guard here, so the cross is drawn in the caller's modelview matrix and turns
    // with the arcball. The current colour is left white by DrawAxisLines.
    if (!ball.Dragging)
        return;
    glEnable(GL_BLEND);
    glEnable(GL_LINE_SMOOTH);
    glColor4d(red, green, blue, alpha);
    DrawAxisLines(size);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
}

} // namespace shared
