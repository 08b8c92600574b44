/*
 * Computes a triangle's unit face normal. NormalFromCorners takes the cross product of edges p0 −
 * p1 and p1 − p2, so swapping two corners flips its direction. NormalizeFaceNormal scales it to
 * length one, and FaceNormalOf runs both.
 */
#include "geometry/TriangleNormal.h"

#include <cmath>

namespace geometry {

void FaceNormalOf(double x0, double y0, double z0, double x1, double y1, double z1, double x2,
                  double y2, double z2, double& nx, double& ny, double& nz)
{
    FaceNormal normal = NormalFromCorners(x0, y0, z0, x1, y1, z1, x2, y2, z2);
    NormalizeFaceNormal(normal);
    nx = normal.NX;
    ny = normal.NY;
    nz = normal.NZ;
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
    // Corners on one line give a zero vector, and dividing by one keeps it (0, 0, 0) instead of
    // NaN.
    if (length == 0.0)
        length = 1.0;
    normal.NX = normal.NX / length;
    normal.NY = normal.NY / length;
    normal.NZ = normal.NZ / length;
}

} // namespace geometry
