#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace geometry {

// Which triangles of a large model can colour a pixel at all.
//
// A model of a million triangles seen whole on a screen has triangles smaller than a pixel,
// and most of them contain no pixel centre: the rasterizer sets them up, bins them and tests
// them only to write nothing. A software renderer spends most of a frame on that. Finding them
// first is much cheaper: project the corners, and drop a triangle when every pixel centre its
// bounds reach lies clearly outside it.
//
// The test is conservative: a centre within kCoverageSlack pixels of the triangle keeps it, far
// more than the renderer moves a corner when it snaps it to its sub-pixel grid (a snapped
// triangle lies within that distance of the exact one), so a dropped triangle would not have
// covered any pixel. Triangles whose bounds reach many centres, and those with a corner at or
// behind the eye, are kept untested. The picture is the same with or without the dropped ones.

inline constexpr double kCoverageSlack = 0.01;

// Where model coordinates land in a width x height pixel picture: the 4 x 4 column-major
// matrix from model to clip coordinates (projection x modelview) and the picture's size.
struct PixelMapping {
    std::array<double, 16> modelToClip{};
    int width = 0;
    int height = 0;
};

// The mapping of a width x height picture from the matrices as OpenGL holds them (column-major
// floats): model to clip = projection x modelview.
PixelMapping MappingFromMatrices(const std::array<float, 16>& projection,
                                 const std::array<float, 16>& modelview, int width, int height);

// The nearest depth a picture surely holds at each pixel centre once a model is drawn, gathered
// from the model's triangles before any is drawn. A triangle whose depth everywhere it may
// reach lies behind what another triangle of the model surely writes there fails the depth
// test at every pixel: with the depth test "less" (or "less or equal") and the depth range
// running from near to far, leaving it out changes no pixel.
//
// Depths are the normalised device z (clip z / clip w). A triangle records the largest depth
// of its corners at the centres it covers with room to spare, room for OpenGL's snapping of
// corners to its sub-pixel grid, and only when no corner can be clipped away; OpenGL's depth at
// a covered centre is an average of the corners' depths, so never larger. A triangle is left out
// when the smallest depth of its corners lies behind the recorded depth, by more than the depth
// buffer's resolution, at every centre it may reach.
struct NearestDepths {
    std::vector<uint32_t> keys; // per pixel centre, row after row: depths in an ordered form
    int width = 0;
    int height = 0;
    // How far OpenGL may move a corner, in pixels, when it snaps it to its sub-pixel grid; twice
    // the half step of the fewest sub-pixel bits OpenGL allows (4), unless the caller knows more.
    double cornerSnap = 1.0 / 16;
};

// Sizes `depths` to the mapping's picture and marks every centre as holding nothing yet.
void ClearNearestDepths(const PixelMapping& mapping, NearestDepths& depths);

// Records the depths of triangles [first, end) of `vertices` (nine floats each). Several threads
// may record into one NearestDepths at once.
void RecordNearestDepths(const float* vertices, int32_t first, int32_t end,
                         const PixelMapping& mapping, NearestDepths& depths);

// For triangles [first, end) of `vertices` (nine floats each: three corners), appends the
// corner indices (3t, 3t + 1, 3t + 2) of each triangle that may cover a pixel centre, in order.
// With `depths` (recorded for the whole model), also leaves out the triangles lying behind
// what the model surely draws at every centre they reach.
void AppendCoveringTriangles(const float* vertices, int32_t first, int32_t end,
                             const PixelMapping& mapping, std::vector<uint32_t>& corners,
                             const NearestDepths* depths = nullptr);

} // namespace geometry
