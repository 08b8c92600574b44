/*
 * Fills FaceNormals from the triangle corners. ComputeFaceNormals finds where the triangle list
 * ends, then hands each triangle before that point to FaceNormalOf in parallel chunks.
 * FaceNormalOf takes the unscaled normal of the three corners and scales it to length 1.
 */
#include "builder/core/gtSurfaceNormalsPM.h"

#include <algorithm>
#include <cstddef>

using namespace common;

namespace builder {

void ComputeFaceNormals(ResourceStore& store, unsigned threads)
{
    TriangleModel& model = store.model;
    // Room for the normals is the caller's: the four model arrays are allocated together.
    const auto capacity =
        static_cast<int64_t>(std::min(model.ModelVertices.size(), model.FaceNormals.size()));
    // The search stops at the shorter of the two arrays, so neither array is read past its end.
    const int64_t end = ParallelFindFirst(capacity, threads, [&](int64_t t) {
        return model.ModelVertices[static_cast<std::size_t>(t)].X0 == kNothingValue;
    });
    // Each triangle writes only its own entry, so the chunks need no locking.
    ParallelFor(end, threads, [&](int64_t first, int64_t last) {
        for (int64_t t = first; t < last; ++t) {
            const auto index = static_cast<std::size_t>(t);
            model.FaceNormals[index] = FaceNormalOf(model.ModelVertices[index]);
        }
    });
}

FaceNormal FaceNormalOf(const TriangleVertices& c)
{
    FaceNormal normal = NormalFromCorners(c.X0, c.Y0, c.Z0, c.X1, c.Y1, c.Z1, c.X2, c.Y2, c.Z2);
    NormalizeFaceNormal(normal);
    return normal;
}

} // namespace builder
