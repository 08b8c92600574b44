#pragma once

#include <cstdint>

namespace geometry {

// The orthographic box and the viewport of both programs' OpenGL views, with the box's zoom and
// pan, free of OpenGL and Qt so they are tested without a window.

// The orthographic box last handed to glOrtho, in model units.
struct ViewBox {
    double OrthoLeft = 0, OrthoRight = 0, OrthoBottom = 0, OrthoTop = 0;
    double OrthoNear = 0, OrthoFar = 0;

    bool operator==(const ViewBox&) const = default;
};

// The viewport in device pixels.
struct ViewportRect {
    int32_t x = 0, y = 0, width = 0, height = 0;

    bool operator==(const ViewportRect&) const = default;
};

// The box at rest for a panel of w x h logical pixels: one unit per pixel, origin in the
// panel's centre, y up, depth from -w to +w: (w div -2, w div 2, h div -2, h div 2, -w, w),
// dividing with truncation toward zero.
ViewBox PanelViewBox(int32_t w, int32_t h);

// The viewport for a panel of w x h logical pixels shown at `devicePixelRatio`: a one-pixel
// border on every side, (1, 1, w - 2, h - 2), scaled to device pixels.
ViewportRect PanelViewport(int32_t w, int32_t h, double devicePixelRatio);

// One zoom step about the box's origin: the four lateral sides times 1.2 (out) or divided by
// 1.2 (in). Near and far never change.
void ZoomOutBox(ViewBox& box);
void ZoomInBox(ViewBox& box);

// Pans by the drag offset (dx, dy) measured from the start of the right-button drag, y up: the
// lateral sides move by the change of the offset since the previous call (kept in panLastX and
// panLastY, both in/out), one unit per pixel, so the model follows the mouse.
void PanBox(ViewBox& box, int32_t& panLastX, int32_t& panLastY, int32_t dx, int32_t dy);

} // namespace geometry
