#pragma once

#include <cstdint>

#include "shared/gtRotateFunctionPM.h"

namespace shared {

// The drawing routines of the logo scene: the three-sided mark that turns in the middle of the
// view and the textured plate in front of it. Model units; the caller's OpenGL context must be
// current. The builder and the scanner both link this unit.

// The mark: base corners A (-108.25, 0, -62.5), B (108.25, 0, -62.5), C (0, 0, 125), apex
// T (0, 218.75, 0), inner point I (0, 37.5, 0). Edges are drawn 0.4 lighter and the inner
// spokes 0.2 lighter than the faces; line width 3 inside, back to 1 after.
void DrawLogoMark(double red, double green, double blue, double alpha);

// The plate's outline: the rectangle x +-202.5, y +-71.25 at z = 0, dark grey, line width 3.
void DrawLogoPlateOutline();

// The plate's front at z = 0, light grey, textured (s, t) as the logo picture expects.
void DrawLogoPlateFront();

// The plate's back at z = -11.25, slightly darker, textured the other way round.
void DrawLogoPlateBack();

// The four sides of the plate, each two triangles 11.25 deep, almost black.
void DrawLogoPlateEdges();

// Half width, half height and depth of the plate.
inline constexpr double kLogoPlateHalfWidth = 202.5;
inline constexpr double kLogoPlateHalfHeight = 71.25;
inline constexpr double kLogoPlateDepth = 11.25;

// What the logo scene is drawn with.
struct LogoSceneLook {
    double red = 0, green = 0, blue = 0; // the mark's colour (the Surface colour)
    double turn = 0;                     // the mark's turn about the vertical axis, in degrees
    bool wire = false;                   // the mark drawn as lines
    // With `textured` the plate's front shows `frontTexture` and its back `backTexture`.
    bool textured = false;
    uint32_t frontTexture = 0, backTexture = 0;
};

// The whole logo scene into the modelview matrix: the identity and the arcball's rotation, the
// plate 175 units below the centre, then the mark turned by `look.turn` 50 units below the
// centre, almost transparent (alpha 96/255). Depth test, blending, lighting, texturing and
// smoothing end off, polygons filled; the modelview matrix holds the mark's turn afterwards.
void RenderLogoScene(const ArcballState& ball, const LogoSceneLook& look);

} // namespace shared
