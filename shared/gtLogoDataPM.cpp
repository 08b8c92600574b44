/*
 * Draws the logo scene with immediate-mode OpenGL: a translucent mark that turns about the y axis,
 * standing above a still plate with textured front and back faces and dark edges. RenderLogoScene
 * resets the modelview, applies the arcball, draws the plate inside its own pushed matrix, then
 * turns and shifts the matrix for the mark. The draw helpers set their own colours and line widths
 * and put the width back to 1. The two render functions switch depth test, blending, smoothing,
 * lighting and texturing on and off around them.
 */
#include "shared/gtLogoDataPM.h"

#include <GL/gl.h>

#include <cmath>
#include <initializer_list>

namespace shared {

namespace {

struct P3 {
    double x, y, z;
};

constexpr P3 kA{-108.25, 0, -62.5};
constexpr P3 kB{108.25, 0, -62.5};
constexpr P3 kC{0, 0, 125};
constexpr P3 kT{0, 218.75, 0};
constexpr P3 kI{0, 37.5, 0};

constexpr double kW = kLogoPlateHalfWidth;
constexpr double kH = kLogoPlateHalfHeight;
constexpr double kD = kLogoPlateDepth;

// Turns p about the y axis by `degrees`.
P3 TurnY(const P3& p, double degrees)
{
    // Degrees to radians, then rotation about y. At 120°, kA (-108.25, 0, -62.5) lands at about
    // (0, 0, 125), which is kC; at 240° it lands at kB.
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    return {p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
}

void Vertex(const P3& p)
{
    glVertex3d(p.x, p.y, p.z);
}

// The unit normal of the triangle's plane, from the cross product of its two edges from p0.
void Normal(const P3& p0, const P3& p1, const P3& p2)
{
    const P3 u{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const P3 v{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
    P3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A degenerate triangle keeps its zero normal instead of dividing by zero.
    if (length > 0)
        n = {n.x / length, n.y / length, n.z / length};
    glNormal3d(n.x, n.y, n.z);
}

// A filled triangle, drawn with both windings so that it is lit from either side.
void TwoSided(const P3& p0, const P3& p1, const P3& p2)
{
    glBegin(GL_TRIANGLES);
    Normal(p0, p1, p2);
    Vertex(p0);
    Vertex(p1);
    Vertex(p2);
    // Swapping p1 and p2 flips the normal, so the second copy faces the other way for lighting.
    Normal(p0, p2, p1);
    Vertex(p0);
    Vertex(p2);
    Vertex(p1);
    glEnd();
}

struct TexturedCorner {
    double x, y, s, t;
};

// Two triangles over the four corners at depth z.
void TexturedRectangle(const TexturedCorner (&c)[4], double z)
{
    glBegin(GL_TRIANGLES);
    // The rectangle is split along the diagonal from corner 0 to corner 2. Each normal comes from
    // the corners at depth z, so its sign follows the order the corners are listed in.
    const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& tri : order) {
        Normal({c[tri[0]].x, c[tri[0]].y, z}, {c[tri[1]].x, c[tri[1]].y, z},
               {c[tri[2]].x, c[tri[2]].y, z});
        for (int k : tri) {
            glTexCoord2d(c[k].s, c[k].t);
            glVertex3d(c[k].x, c[k].y, z);
        }
    }
    glEnd();
}

// The quad a-b-c-d as two triangles that share the diagonal a–c, each with its own normal.
void Strip(const P3& a, const P3& b, const P3& c, const P3& d)
{
    glBegin(GL_TRIANGLES);
    Normal(a, b, c);
    Vertex(a);
    Vertex(b);
    Vertex(c);
    Normal(a, c, d);
    Vertex(a);
    Vertex(c);
    Vertex(d);
    glEnd();
}

} // namespace

void DrawLogoMark(double red, double green, double blue, double alpha)
{
    glLineWidth(3.0f);
    glColor4d(red + 0.4, green + 0.4, blue + 0.4, alpha);
    glBegin(GL_LINES);
    // Seven edges: the base triangle kA–kB–kC, three from kT to the base corners, and one from kI
    // to kT.
    const P3 edges[7][2] = {{kA, kB}, {kC, kA}, {kB, kC}, {kT, kC}, {kT, kA}, {kT, kB}, {kI, kT}};
    for (const auto& e : edges) {
        Vertex(e[0]);
        Vertex(e[1]);
    }
    glEnd();

    glColor4d(red, green, blue, alpha);
    // TurnY carries kA through the base corners. The first loop joins kT and kI to each corner.
    // The second, by the worked turn above, covers kI with kA–kC, kC–kB and kB–kA.
    for (double turn : {0.0, 120.0, 240.0})
        TwoSided(kT, kI, TurnY(kA, turn));
    for (double turn : {0.0, 120.0, 240.0})
        TwoSided(kI, TurnY(kA, turn), TurnY(kC, turn));

    glColor4d(red + 0.2, green + 0.2, blue + 0.2, alpha);
    glBegin(GL_LINES);
    // Three lines from kI to the base corners, drawn after the faces, 0.2 lighter than them.
    for (double turn : {0.0, 120.0, 240.0}) {
        Vertex(kI);
        Vertex(TurnY(kA, turn));
    }
    glEnd();
    glLineWidth(1.0f);
}

void DrawLogoPlateOutline()
{
    glColor4d(0.25, 0.25, 0.25, 1.0);
    glLineWidth(3.0f);
    glBegin(GL_LINE_LOOP);
    glVertex3d(-kW, -kH, 0);
    glVertex3d(kW, -kH, 0);
    glVertex3d(kW, kH, 0);
    glVertex3d(-kW, kH, 0);
    glEnd();
    glLineWidth(1.0f);
}

void DrawLogoPlateFront()
{
    glColor4d(0.9, 0.9, 0.9, 1.0);
    const TexturedCorner corners[4] = {
        {-kW, -kH, 1, 1}, {kW, -kH, 1, 0}, {kW, kH, 0, 0}, {-kW, kH, 0, 1}};
    TexturedRectangle(corners, 0.0);
}

void DrawLogoPlateBack()
{
    glColor4d(0.8, 0.8, 0.8, 1.0);
    const TexturedCorner corners[4] = {
        {-kW, -kH, 0, 0}, {-kW, kH, 0, 1}, {kW, kH, 1, 1}, {kW, -kH, 1, 0}};
    TexturedRectangle(corners, -kD);
}

void DrawLogoPlateEdges()
{
    glColor4d(0.1, 0.1, 0.1, 1.0);
    // Four strips join the front at z = 0 to the back at z = -kD: the right, left, top and bottom
    // sides.
    Strip({kW, -kH, 0}, {kW, -kH, -kD}, {kW, kH, -kD}, {kW, kH, 0});
    Strip({-kW, kH, 0}, {-kW, kH, -kD}, {-kW, -kH, -kD}, {-kW, -kH, 0});
    Strip({kW, kH, 0}, {kW, kH, -kD}, {-kW, kH, -kD}, {-kW, kH, 0});
    Strip({-kW, -kH, 0}, {-kW, -kH, -kD}, {kW, -kH, -kD}, {kW, -kH, 0});
}

namespace {

// The plate stands still below the mark, lit, its front and back pictures textured.
void RenderLogoPlate(const LogoSceneLook& look)
{
    glPushMatrix();
    // The offset comes after the arcball and inside this push, so the plate follows the arcball
    // but not the mark's turn.
    glTranslated(0, -175, 7.5);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glEnable(GL_LINE_SMOOTH);
    DrawLogoPlateOutline();
    glEnable(GL_LIGHTING);
    DrawLogoPlateEdges();
    // An untextured look still draws both faces, in plain grey, because GL_TEXTURE_2D stays off.
    if (look.textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, look.frontTexture);
    }
    DrawLogoPlateFront();
    if (look.textured)
        glBindTexture(GL_TEXTURE_2D, look.backTexture);
    DrawLogoPlateBack();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glPopMatrix();
}

} // namespace

void RenderLogoScene(const ArcballState& ball, const LogoSceneLook& look)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ApplyArcball(ball);
    RenderLogoPlate(look);
    // The plate's matrix has already been popped, so only the mark turns. It is then shifted by
    // -50 in y.
    glRotated(look.turn, 0, 1, 0);
    glTranslated(0, -50, 0);
    glPushMatrix();
    // Wireframe draws polygons as thin outlines; fill mode is restored below in either case.
    if (look.wire) {
        glLineWidth(0.5f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
    glEnable(GL_BLEND);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    // The fixed alpha of 96/255 keeps the mark translucent whatever colour the look gives.
    DrawLogoMark(look.red, look.green, look.blue, 96.0 / 255.0);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glPopMatrix();
}

} // namespace shared
