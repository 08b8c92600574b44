#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "builder/core/gtModelMeasuresPM.h"
#include "builder/core/rmResourceManagerPM.h"

namespace builder {

// The numbers behind the builder's OpenGL view, free of OpenGL and Qt so they are tested
// without a window: the view box with its zoom and pan, the viewport, the pick region, the
// select buffer size, the isolation limits, which triangles the array paths keep and their
// packed draw data, and the version string of the driver.

// The orthographic box last handed to glOrtho, in model units.
struct ViewBox {
    double OrthoLeft = 0, OrthoRight = 0, OrthoBottom = 0, OrthoTop = 0;
    double OrthoNear = 0, OrthoFar = 0;
};

// The viewport in device pixels.
struct ViewportRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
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

// Moves the depth planes of the box (the Cut Through View): near and far as given, the lateral
// sides stay.
void SetDepthRangeBox(ViewBox& box, int32_t nearPlane, int32_t farPlane);

// FitView on the lateral sides of `box`; false (box unchanged) when the model has no size.
bool FitViewBox(const ModelMeasures& measures, ViewBox& box);

// The pick region in device pixels for a pick at (x, y) logical pixels counted from the panel's
// top-left, with a square brush of `brush` logical pixels: its centre in viewport coordinates
// (y up) and its side.
struct PickRegion {
    double centerX = 0, centerY = 0, size = 0;
};
PickRegion PickRegionAt(int32_t x, int32_t y, int32_t brush, const ViewportRect& viewport,
                        double devicePixelRatio);

// The select buffer starts with 1024 entries. A pass that overflowed it is run again with room
// for every triangle of the model as a hit of its own (a record of 3 entries plus one name),
// which cannot overflow, so a brush stroke is never dropped.
inline constexpr std::size_t kInitialSelectBufferEntries = 1024;
std::size_t SelectBufferEntriesForAllHits(int32_t triangleCount);

// The six isolation limits of the Delete Surfaces window (model units).
struct IsolationLimits {
    int32_t IsolateTop = 0, IsolateBottom = 0;
    int32_t IsolateRight = 0, IsolateLeft = 0;
    int32_t IsolateFront = 0, IsolateBack = 0;
};

// The defaults: 0.6 times each model size either way, well outside the model.
IsolationLimits DefaultIsolationLimits(const ModelMeasures& measures);

// The six limits in the order the isolation lists of the tool windows offer them.
enum class IsolationSide { Top, Bottom, Right, Left, Front, Back };
inline constexpr int kIsolationSideCount = 6;

// The limit that `side` stands for.
int32_t& IsolationLimit(IsolationLimits& limits, IsolationSide side);

// The range a slider offers for `side`: an upper limit (Top, Left, Back) moves between the
// model's centre plane 0 and its default RoundHalfUp(0.6 x size), a lower one (Bottom, Right,
// Front) between its default RoundHalfUp(-0.6 x size) and 0; size is ModelSizeY for Top and
// Bottom, ModelSizeX for Right and Left, ModelSizeZ for Front and Back.
struct SliderRange {
    int32_t minimum = 0, maximum = 0;
};
SliderRange IsolationSliderRange(const ModelMeasures& measures, IsolationSide side);

// A triangle is drawn by the immediate and array paths only when its corner 0 lies strictly
// inside the isolation box.
bool InsideIsolation(const TriangleVertices& corners, const IsolationLimits& limits);

// An axis-aligned box in model units; empty until a point is added.
struct ModelBox {
    std::array<float, 3> low{}, high{};
    bool empty = true;

    void Add(float x, float y, float z);
    void Add(const ModelBox& other);
};

// The packed single-precision draw data of the array paths: per kept (inside and visible)
// triangle 9 vertex floats, 9 normal floats (the face normal three times) and 6 texture
// coordinates. `vertices`, `normals` and `texCoords` are replaced. Returns the triangle count.
int32_t FillDrawArrays(const ResourceStore& store, const IsolationLimits& limits,
                       std::vector<float>& vertices, std::vector<float>& normals,
                       std::vector<float>& texCoords);

// The same data written in parallel into storage the caller sized (for example a mapped buffer
// object): first the plan (where the triangle list ends and where each worker's share of kept
// triangles starts), then the write of plan.kept triangles into `vertices` (9 floats each),
// `normals` (9) and `texCoords` (6). The result equals FillDrawArrays's.
struct DrawArrayPlan {
    int64_t end = 0;               // index of the end mark
    std::vector<int64_t> firstOut; // per worker chunk: kept triangles before it, then the total
    int64_t kept = 0;
    ModelBox box; // round the corners of the kept triangles
};
DrawArrayPlan PlanDrawArrays(const ResourceStore& store, const IsolationLimits& limits);
void WriteDrawArrays(const ResourceStore& store, const IsolationLimits& limits,
                     const DrawArrayPlan& plan, float* vertices, float* normals, float* texCoords);

// Major and minor number from an OpenGL version string ("2.1 Mesa ...": 2, 1); a character
// that is not a digit counts as 0.
void ParseGLVersion(const std::string& version, int& major, int& minor);

} // namespace builder
