#include "builder/core/gtModelMeasuresPM.h"

#include "common/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

using namespace common;

namespace builder {

namespace {

struct Extent {
    double minX, maxX, minY, maxY, minZ, maxZ;
};

void Widen(Extent& e, double x, double y, double z)
{
    if (x < e.minX)
        e.minX = x;
    if (x > e.maxX)
        e.maxX = x;
    if (y < e.minY)
        e.minY = y;
    if (y > e.maxY)
        e.maxY = y;
    if (z < e.minZ)
        e.minZ = z;
    if (z > e.maxZ)
        e.maxZ = z;
}

// The extent of the corners of triangles [first, end); the first corner seeds all six values.
// Minimum and maximum do not depend on the order the corners are visited in, so chunks can be
// measured apart and merged.
Extent MeasureCorners(const ModelArray<TriangleVertices>& vertices, std::size_t first,
                      std::size_t end)
{
    const TriangleVertices& seed = vertices[first];
    Extent e{seed.X0, seed.X0, seed.Y0, seed.Y0, seed.Z0, seed.Z0};
    for (std::size_t t = first; t < end; ++t) {
        const TriangleVertices& c = vertices[t];
        Widen(e, c.X0, c.Y0, c.Z0);
        Widen(e, c.X1, c.Y1, c.Z1);
        Widen(e, c.X2, c.Y2, c.Z2);
    }
    return e;
}

// Twice a rounded extent. RoundHalfUp saturates at the int32 range and so does this: a model
// file may hold corners far out, and doubling must not wrap round to a negative size.
int32_t Twice(int32_t extent)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{extent} * 2,
                                                    std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

void CenterModel(ResourceStore& store, ModelMeasures& measures, unsigned threads)
{
    measures = ModelMeasures{};
    TriangleModel& model = store.model;
    const auto capacity = static_cast<int64_t>(model.TriangleInfos.size());
    const int64_t triangles = ParallelFindFirst(capacity, threads, [&](int64_t t) {
        return model.TriangleInfos[static_cast<std::size_t>(t)].Frame == kNothing;
    });
    // Nothing to measure: there is no corner to start the minima and maxima from.
    if (triangles == 0)
        return;

    std::vector<Extent> parts(static_cast<std::size_t>(ParallelChunkCount(triangles, threads)));
    ParallelForChunks(triangles, threads, [&](int chunk, int64_t first, int64_t end) {
        parts[static_cast<std::size_t>(chunk)] = MeasureCorners(
            model.ModelVertices, static_cast<std::size_t>(first), static_cast<std::size_t>(end));
    });
    Extent e = parts.front();
    for (const Extent& part : parts) {
        Widen(e, part.minX, part.minY, part.minZ);
        Widen(e, part.maxX, part.maxY, part.maxZ);
    }

    measures.ModelOffsetX = 0;
    measures.ModelOffsetZ = 0;
    measures.ModelOffsetY = RoundHalfUp((e.maxY + e.minY) / -2.0);
    measures.ModelSizeX = Twice(RoundHalfUp(std::fabs(e.maxX) + std::fabs(e.minX)));
    measures.ModelSizeY = Twice(RoundHalfUp(std::fabs(e.maxY) - std::fabs(e.minY)));
    measures.ModelSizeZ = Twice(RoundHalfUp(std::fabs(e.maxZ) + std::fabs(e.minZ)));
    measures.BoundMinX = RoundHalfUp(std::fabs(e.minX));
    measures.BoundMaxX = RoundHalfUp(std::fabs(e.maxX));
    measures.BoundMinZ = RoundHalfUp(std::fabs(e.minZ));
    measures.BoundMaxZ = RoundHalfUp(std::fabs(e.maxZ));

    const double offsetX = measures.ModelOffsetX;
    const double offsetY = measures.ModelOffsetY;
    const double offsetZ = measures.ModelOffsetZ;
    ParallelFor(triangles, threads, [&](int64_t first, int64_t end) {
        for (int64_t t = first; t < end; ++t) {
            TriangleVertices& c = model.ModelVertices[static_cast<std::size_t>(t)];
            const TriangleVertices old = c;
            c = TriangleVertices{old.X2 + offsetX, -(old.Y2 + offsetY), old.Z2 + offsetZ,
                                 old.X1 + offsetX, -(old.Y1 + offsetY), old.Z1 + offsetZ,
                                 old.X0 + offsetX, -(old.Y0 + offsetY), old.Z0 + offsetZ};
        }
    });
}

bool FitView(const ModelMeasures& measures, OrthoBox& box)
{
    const int32_t size =
        measures.ModelSizeX >= measures.ModelSizeY ? measures.ModelSizeX : measures.ModelSizeY;
    if (size <= 0)
        return false;
    // 1.3 leaves a margin round the model.
    const double f = box.OrthoLeft / (size * -0.5) * 1.3;
    // A box of zero width, or one already broken, has no scale to correct; keep it rather than
    // hand the view infinities or NaN.
    if (!std::isfinite(f) || f == 0.0)
        return false;
    const OrthoBox scaled{box.OrthoLeft / f, box.OrthoRight / f, box.OrthoBottom / f,
                          box.OrthoTop / f};
    if (!std::isfinite(scaled.OrthoLeft) || !std::isfinite(scaled.OrthoRight) ||
        !std::isfinite(scaled.OrthoBottom) || !std::isfinite(scaled.OrthoTop))
        return false;
    box = scaled;
    return true;
}

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTextureBufferSide = 2048.0;

// The angle of (x, z) about the vertical axis, measured from +x toward +z, in the quadrant
// rule of the texture wrap (the positive x axis gives 2 pi).
double AngleAboutAxis(double x, double z)
{
    if (x == 0.0 && z == 0.0)
        return 0.0;
    // z / 0 would be infinite, whose arctangent is a right angle.
    const double t = x == 0.0 ? kPi / 2 : std::fabs(std::atan(z / x));
    if (x > 0 && z > 0)
        return t;
    if (x <= 0 && z > 0)
        return kPi - t;
    if (x <= 0)
        return kPi + t;
    return 2 * kPi - t;
}

int64_t TrianglesBeforeEndMark(const TriangleModel& model, unsigned threads)
{
    const auto capacity = static_cast<int64_t>(model.TriangleInfos.size());
    return ParallelFindFirst(capacity, threads, [&](int64_t t) {
        return model.TriangleInfos[static_cast<std::size_t>(t)].Frame == kNothing;
    });
}

} // namespace

void ComputeCylindricalTexCoords(ResourceStore& store, const ModelMeasures& measures,
                                 unsigned threads)
{
    TriangleModel& model = store.model;
    const double r = store.texture.TextureRadiusFactor / kTextureBufferSide;
    const double e = RoundHalfUp(std::fabs(static_cast<double>(measures.ModelOffsetY)) +
                                 store.texture.TextureVerticalOffset);
    const int64_t triangles = TrianglesBeforeEndMark(model, threads);
    ParallelFor(triangles, threads, [&](int64_t first, int64_t end) {
        for (int64_t t = first; t < end; ++t) {
            const TriangleVertices& c = model.ModelVertices[static_cast<std::size_t>(t)];
            TriangleTexCoords& tc = model.TexCoords[static_cast<std::size_t>(t)];
            tc.U0 = AngleAboutAxis(c.X0, c.Z0) * r;
            tc.V0 = (e + c.Y0) / kTextureBufferSide;
            tc.U1 = AngleAboutAxis(c.X1, c.Z1) * r;
            tc.V1 = (e + c.Y1) / kTextureBufferSide;
            tc.U2 = AngleAboutAxis(c.X2, c.Z2) * r;
            tc.V2 = (e + c.Y2) / kTextureBufferSide;
        }
    });
    FixTextureSeam(store, threads);
}

void FixTextureSeam(ResourceStore& store, unsigned threads)
{
    TriangleModel& model = store.model;
    const double w = store.texture.TextureWidth / kTextureBufferSide * 0.999;
    const int64_t triangles = TrianglesBeforeEndMark(model, threads);
    ParallelFor(triangles, threads, [&](int64_t first, int64_t end) {
        for (int64_t t = first; t < end; ++t) {
            TriangleTexCoords& tc = model.TexCoords[static_cast<std::size_t>(t)];
            if (!(tc.U0 < tc.U2))
                continue;
            tc.U0 = w;
            if (tc.Corner1 != tc.Corner2)
                tc.U1 = w;
        }
    });
}

} // namespace builder
