#include "builder/core/gtSurfaceNormalsPM.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace common;

namespace builder {

void ComputeFaceNormals(ResourceStore& store, unsigned threads)
{
    TriangleModel& model = store.model;
    // Room for the normals is the caller's: the four model arrays are allocated together.
    const auto capacity =
        static_cast<int64_t>(std::min(model.ModelVertices.size(), model.FaceNormals.size()));
    const int64_t end = ParallelFindFirst(capacity, threads, [&](int64_t t) {
        return model.ModelVertices[static_cast<std::size_t>(t)].X0 == kNothingValue;
    });
    ParallelFor(end, threads, [&](int64_t first, int64_t last) {
        for (int64_t t = first; t < last; ++t) {
            const auto index = static_cast<std::size_t>(t);
            model.FaceNormals[index] = FaceNormalOf(model.ModelVertices[index]);
        }
    });
}

void FaceNormalOf(double x0, double y0, double z0, double x1, double y1, double z1, double x2,
                  double y2, double z2, double& nx, double& ny, double& nz)
{
    FaceNormal normal = NormalFromCorners(x0, y0, z0, x1, y1, z1, x2, y2, z2);
    NormalizeFaceNormal(normal);
    nx = normal.NX;
    ny = normal.NY;
    nz = normal.NZ;
}

FaceNormal FaceNormalOf(const TriangleVertices& c)
{
    FaceNormal normal = NormalFromCorners(c.X0, c.Y0, c.Z0, c.X1, c.Y1, c.Z1, c.X2, c.Y2, c.Z2);
    NormalizeFaceNormal(normal);
    return normal;
}

FaceNormal NormalFromCorners(double x0, double y0, double z0, double x1, double y1, double z1,
                             double x2, double y2, double z2)
{
    const double ax = x0 - x1, ay = y0 - y1, az = z0 - z1;
    const double bx = x1 - x2, by = y1 - y2, bz = z1 - z2;
    return FaceNormal{ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
}

void NormalizeFaceNormal(FaceNormal& normal)
{
    double length =
        std::sqrt(normal.NX * normal.NX + normal.NY * normal.NY + normal.NZ * normal.NZ);
    if (length == 0.0)
        length = 1.0;
    normal.NX = normal.NX / length;
    normal.NY = normal.NY / length;
    normal.NZ = normal.NZ / length;
}

} // namespace builder
