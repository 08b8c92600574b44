#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/ViewBox.h"

namespace shared {

// The OpenGL steps the builder's view and the scanner's preview take alike: loading the view box
// and the viewport, the light, texture uploads and the text of an error code. Each program's own
// gtOpenGLFunctionsPM unit keeps its state and the steps that differ. The caller's context must
// be current.

// Loads the box into the projection matrix and identity into the modelview matrix; the
// modelview matrix stays the current one.
void ApplyViewBox(const geometry::ViewBox& box);
void ApplyViewport(const geometry::ViewportRect& viewport);

// Light 0: directional from (0, 0, 400), that is shining along -z from the viewer's side;
// lighting and the light on.
void SetupDirectionalLight();

// Uploads `rgb` (width x height, 3 bytes a pixel, rows without gaps) to the bound 2D texture,
// nearest-filtered and clamped, with the given texture environment (GL_DECAL or GL_MODULATE).
void UploadTextureRgb(const std::vector<uint8_t>& rgb, int32_t width, int32_t height, int envMode);

// The driver's text for an OpenGL error code, or "OpenGL error " and the number when it has
// none.
std::string GLErrorText(unsigned code);

} // namespace shared
