/*
 * Computes the view's numbers with no OpenGL or Qt calls: it moves and fits the view box, turns a
 * mouse pick into a device-pixel region, sizes the select buffer, sets the isolation limits and
 * slider ranges, and packs the kept triangles into flat float arrays. The packing runs in two
 * passes. PlanDrawArrays counts kept triangles per worker chunk and prefix-sums the counts, and
 * WriteDrawArrays then writes each chunk at its own offset. Both passes must get the same store
 * and limits, with no change to the model in between; FillDrawArrays runs them in order.
 */
#include "builder/view/gtViewArithmetic.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "common/NumberFormat.h"
#include "common/ParallelFor.h"

using namespace common;

namespace builder {

namespace {

// The array paths draw a triangle only when it is shown and inside the isolation box.
bool KeptForArrays(const ResourceStore& store, const IsolationLimits& limits, std::size_t t)
{
    // The same index t reads TriangleInfos and ModelVertices, so both lists must be parallel and
    // at least as long as the scanned range.
    return store.model.TriangleInfos[t].Visible != 0 &&
           InsideIsolation(store.model.ModelVertices[t], limits);
}

} // namespace

void SetDepthRangeBox(ViewBox& box, int32_t nearPlane, int32_t farPlane)
{
    box.OrthoNear = nearPlane;
    box.OrthoFar = farPlane;
}

bool FitViewBox(const ModelMeasures& measures, ViewBox& box)
{
    // Only the four lateral sides go to FitView, so the depth planes are never touched; on failure
    // nothing is copied back.
    OrthoBox sides{box.OrthoLeft, box.OrthoRight, box.OrthoBottom, box.OrthoTop};
    if (!FitView(measures, sides))
        return false;
    box.OrthoLeft = sides.OrthoLeft;
    box.OrthoRight = sides.OrthoRight;
    box.OrthoBottom = sides.OrthoBottom;
    box.OrthoTop = sides.OrthoTop;
    return true;
}

PickRegion PickRegionAt(int32_t x, int32_t y, int32_t brush, const ViewportRect& viewport,
                        double devicePixelRatio)
{
    // The mouse position is counted from the panel's corner, the viewport from one pixel in.
    PickRegion region;
    region.centerX = x * devicePixelRatio;
    // Flips y to point up, for example height 600, y 100, ratio 2 gives centerY 400.
    region.centerY = viewport.height - y * devicePixelRatio;
    // The floor of 1 keeps a zero brush picking a single device pixel rather than an empty region.
    region.size = std::max(brush * devicePixelRatio, 1.0);
    return region;
}

std::size_t SelectBufferEntriesForAllHits(int32_t triangleCount)
{
    // Example: 300 triangles need 4 x 301 = 1204 entries, which beats 1024; 200 triangles (804)
    // keep 1024, and a negative count counts as 0.
    return std::max<std::size_t>(kInitialSelectBufferEntries,
                                 4 * (static_cast<std::size_t>(std::max(triangleCount, 0)) + 1));
}

IsolationLimits DefaultIsolationLimits(const ModelMeasures& measures)
{
    IsolationLimits limits;
    // Upper limits (Top, Left, Back) are positive and lower ones (Bottom, Right, Front) negative,
    // so Right lies on the negative X side; ModelSizeY 101 gives 61 and -61.
    limits.IsolateTop = RoundHalfUp(0.6 * measures.ModelSizeY);
    limits.IsolateBottom = RoundHalfUp(-0.6 * measures.ModelSizeY);
    limits.IsolateRight = RoundHalfUp(-0.6 * measures.ModelSizeX);
    limits.IsolateLeft = RoundHalfUp(0.6 * measures.ModelSizeX);
    limits.IsolateFront = RoundHalfUp(-0.6 * measures.ModelSizeZ);
    limits.IsolateBack = RoundHalfUp(0.6 * measures.ModelSizeZ);
    return limits;
}

int32_t& IsolationLimit(IsolationLimits& limits, IsolationSide side)
{
    switch (side) {
    case IsolationSide::Top:
        return limits.IsolateTop;
    case IsolationSide::Bottom:
        return limits.IsolateBottom;
    case IsolationSide::Right:
        return limits.IsolateRight;
    case IsolationSide::Left:
        return limits.IsolateLeft;
    case IsolationSide::Front:
        return limits.IsolateFront;
    case IsolationSide::Back:
        // Back is taken after the switch, so every path returns a reference, and so does a value
        // outside the enum.
        break;
    }
    return limits.IsolateBack;
}

SliderRange IsolationSliderRange(const ModelMeasures& measures, IsolationSide side)
{
    switch (side) {
    case IsolationSide::Top:
        return {0, RoundHalfUp(0.6 * measures.ModelSizeY)};
    case IsolationSide::Bottom:
        return {RoundHalfUp(-0.6 * measures.ModelSizeY), 0};
    case IsolationSide::Right:
        return {RoundHalfUp(-0.6 * measures.ModelSizeX), 0};
    case IsolationSide::Left:
        return {0, RoundHalfUp(0.6 * measures.ModelSizeX)};
    case IsolationSide::Front:
        return {RoundHalfUp(-0.6 * measures.ModelSizeZ), 0};
    case IsolationSide::Back:
        // As in IsolationLimit, Back and any value outside the enum share the return below.
        break;
    }
    return {0, RoundHalfUp(0.6 * measures.ModelSizeZ)};
}

bool InsideIsolation(const TriangleVertices& c, const IsolationLimits& limits)
{
    // Only corner 0 is tested and the comparisons are strict: a corner exactly on a limit drops
    // the triangle, and a kept one may still reach past the box.
    return c.Y0 < limits.IsolateTop && c.Y0 > limits.IsolateBottom && c.X0 > limits.IsolateRight &&
           c.X0 < limits.IsolateLeft && c.Z0 > limits.IsolateFront && c.Z0 < limits.IsolateBack;
}

void ModelBox::Add(float x, float y, float z)
{
    const std::array<float, 3> p{x, y, z};
    for (std::size_t k = 0; k < 3; ++k) {
        // While the box is empty, the first point sets both low and high; after that each axis
        // only widens.
        low[k] = empty ? p[k] : std::min(low[k], p[k]);
        high[k] = empty ? p[k] : std::max(high[k], p[k]);
    }
    empty = false;
}

void ModelBox::Add(const ModelBox& other)
{
    // An empty box is skipped, so its zero corners can never widen this one or clear its empty
    // flag.
    if (other.empty)
        return;
    // Adding the other box's two corners covers it fully, since a box is fixed by its low and
    // high.
    Add(other.low[0], other.low[1], other.low[2]);
    Add(other.high[0], other.high[1], other.high[2]);
}

DrawArrayPlan PlanDrawArrays(const ResourceStore& store, const IsolationLimits& limits)
{
    const auto& infos = store.model.TriangleInfos;
    DrawArrayPlan plan;
    // Scanning stops at the first triangle whose Frame is kNothing; triangles from that mark on
    // are never drawn.
    plan.end =
        ParallelFindFirst(static_cast<int64_t>(infos.size()), kAllCores, [&infos](int64_t t) {
            return infos[static_cast<std::size_t>(t)].Frame == kNothing;
        });
    const auto chunks = static_cast<std::size_t>(ParallelChunkCount(plan.end, kAllCores));
    // One counter and one box per chunk, each written only by its own chunk, so the workers need
    // no lock.
    std::vector<int64_t> kept(chunks, 0);
    std::vector<ModelBox> boxes(chunks);
    ParallelForChunks(plan.end, kAllCores, [&](int chunk, int64_t begin, int64_t end) {
        int64_t count = 0;
        ModelBox box;
        for (auto t = static_cast<std::size_t>(begin); t < static_cast<std::size_t>(end); ++t) {
            if (!KeptForArrays(store, limits, t))
                continue;
            ++count;
            const TriangleVertices& v = store.model.ModelVertices[t];
            box.Add(static_cast<float>(v.X0), static_cast<float>(v.Y0), static_cast<float>(v.Z0));
            box.Add(static_cast<float>(v.X1), static_cast<float>(v.Y1), static_cast<float>(v.Z1));
            box.Add(static_cast<float>(v.X2), static_cast<float>(v.Y2), static_cast<float>(v.Z2));
        }
        kept[static_cast<std::size_t>(chunk)] = count;
        boxes[static_cast<std::size_t>(chunk)] = box;
    });
    // Exclusive prefix sum: counts {3, 0, 5} give firstOut {0, 3, 3, 8} and kept 8.
    plan.firstOut.assign(kept.size() + 1, 0);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        plan.firstOut[k + 1] = plan.firstOut[k] + kept[k];
        plan.box.Add(boxes[k]);
    }
    plan.kept = plan.firstOut.back();
    return plan;
}

void WriteDrawArrays(const ResourceStore& store, const IsolationLimits& limits,
                     const DrawArrayPlan& plan, float* vertices, float* normals, float* texCoords)
{
    // The same count and thread request split the walk into the same chunks as the plan did.
    ParallelForChunks(plan.end, kAllCores, [&](int chunk, int64_t begin, int64_t end) {
        // Each chunk starts at its own offset; in the example above, the third chunk writes from
        // triangle 3 on, so from vertex float 27.
        auto out = static_cast<std::size_t>(plan.firstOut[static_cast<std::size_t>(chunk)]);
        for (auto t = static_cast<std::size_t>(begin); t < static_cast<std::size_t>(end); ++t) {
            if (!KeptForArrays(store, limits, t))
                continue;
            const TriangleVertices& v = store.model.ModelVertices[t];
            const FaceNormal& n = store.model.FaceNormals[t];
            const TriangleTexCoords& tc = store.model.TexCoords[t];
            const double corners[9] = {v.X0, v.Y0, v.Z0, v.X1, v.Y1, v.Z1, v.X2, v.Y2, v.Z2};
            const double uv[6] = {tc.U0, tc.V0, tc.U1, tc.V1, tc.U2, tc.V2};
            float* vertex = vertices + out * 9;
            float* normal = normals + out * 9;
            float* texCoord = texCoords + out * 6;
            for (int k = 0; k < 9; ++k)
                vertex[k] = static_cast<float>(corners[k]);
            // The face normal goes to all three corners, so the shading is flat.
            for (int k = 0; k < 3; ++k) {
                normal[3 * k] = static_cast<float>(n.NX);
                normal[3 * k + 1] = static_cast<float>(n.NY);
                normal[3 * k + 2] = static_cast<float>(n.NZ);
            }
            for (int k = 0; k < 6; ++k)
                texCoord[k] = static_cast<float>(uv[k]);
            ++out;
        }
    });
}

int32_t FillDrawArrays(const ResourceStore& store, const IsolationLimits& limits,
                       std::vector<float>& vertices, std::vector<float>& normals,
                       std::vector<float>& texCoords)
{
    const DrawArrayPlan plan = PlanDrawArrays(store, limits);
    const auto kept = static_cast<std::size_t>(plan.kept);
    // Fresh vectors: a resize of a filled one would copy data that is overwritten anyway.
    std::vector<float>(kept * 9).swap(vertices);
    std::vector<float>(kept * 9).swap(normals);
    std::vector<float>(kept * 6).swap(texCoords);
    WriteDrawArrays(store, limits, plan, vertices.data(), normals.data(), texCoords.data());
    return static_cast<int32_t>(plan.kept);
}

void ParseGLVersion(const std::string& version, int& major, int& minor)
{
    // An index past the end or a non-digit reads 0, so a short or empty string gives 0 for both.
    auto digit = [&version](std::size_t i) {
        return i < version.size() && std::isdigit(static_cast<unsigned char>(version[i]))
                   ? version[i] - '0'
                   : 0;
    };
    major = digit(0);
    // Only characters 0 and 2 are read, so each number is a single digit: "4.6" gives 4 and 6.
    minor = digit(2);
}

} // namespace builder
