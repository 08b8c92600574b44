/*
 * Builds the orthographic box and viewport for a panel, zooms the box about its origin and pans it
 * by drag offsets. The structs come back by value or change in place, so they can be tested
 * without a window.
 */
#include "geometry/ViewBox.h"

#include <algorithm>
#include <cmath>

namespace geometry {

ViewBox PanelViewBox(int32_t w, int32_t h)
{
    // For w = 641 and h = 480, truncation gives left -320 and right 320, bottom -240 and top 240,
    // with near -641 and far 641.
    ViewBox box;
    box.OrthoLeft = w / -2;
    box.OrthoRight = w / 2;
    box.OrthoBottom = h / -2;
    box.OrthoTop = h / 2;
    box.OrthoNear = -w;
    box.OrthoFar = w;
    return box;
}

ViewportRect PanelViewport(int32_t w, int32_t h, double devicePixelRatio)
{
    // With ratio 1.5 and w = 100, the origin is lround(1.5) = 2 and the width is lround(98 * 1.5)
    // = 147. A panel under 2 pixels gets a width of 0 rather than a negative one.
    auto device = [devicePixelRatio](int32_t v) {
        return static_cast<int32_t>(std::lround(v * devicePixelRatio));
    };
    return {device(1), device(1), std::max(device(w - 2), 0), std::max(device(h - 2), 0)};
}

void ZoomOutBox(ViewBox& box)
{
    box.OrthoLeft *= 1.2;
    box.OrthoRight *= 1.2;
    box.OrthoBottom *= 1.2;
    box.OrthoTop *= 1.2;
}

void ZoomInBox(ViewBox& box)
{
    box.OrthoLeft /= 1.2;
    box.OrthoRight /= 1.2;
    box.OrthoBottom /= 1.2;
    box.OrthoTop /= 1.2;
}

void PanBox(ViewBox& box, int32_t& panLastX, int32_t& panLastY, int32_t dx, int32_t dy)
{
    // The box moves against the mouse so that the model follows it.
    const double moveX = static_cast<double>(panLastX) - dx;
    box.OrthoLeft += moveX;
    box.OrthoRight += moveX;
    panLastX = dx;
    const double moveY = static_cast<double>(panLastY) - dy;
    box.OrthoBottom += moveY;
    box.OrthoTop += moveY;
    panLastY = dy;
}

} // namespace geometry
