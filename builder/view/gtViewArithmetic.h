#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "builder/core/gtModelMeasuresPM.h"
#include "builder/core/rmResourceManagerPM.h"
#include "geometry/ViewBox.h"

namespace builder {

// The numbers behind the builder's OpenGL view, free of OpenGL and Qt so they are tested
// without a window: the view box with its zoom and pan and the viewport (geometry/ViewBox.h,
// shared with the scanner's preview), the pick region, the select buffer size, the isolation
// limits, which triangles the array paths keep and their packed draw data, and the version
// string of the driver.

using geometry::PanBox;
using geometry::PanelViewBox;
using geometry::PanelViewport;
using geometry::ViewBox;
using geometry::ViewportRect;
using geometry::ZoomInBox;
using geometry::ZoomOutBox;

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

    bool operator==(const IsolationLimits&) const = default;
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
