#pragma once

#include "geometry/NothingValue.h"

namespace geometry {

// The unit normal of one triangle, the rule both programs' face normals follow.
//
// The normal of corners V0, V1, V2 is the cross product (V0 - V1) x (V1 - V2) scaled to
// length 1. On a model built from a scan and centred, it points out of the object. A degenerate
// triangle (collinear or coincident corners) has no direction and keeps the zero vector rather
// than a division by zero.

struct FaceNormal {
    double NX = kNothingValue, NY = kNothingValue, NZ = kNothingValue;
};

// The unit normal of the triangle with corners (x0, y0, z0), (x1, y1, z1), (x2, y2, z2), for
// callers that hold loose numbers (the logo scene). Outputs nx, ny, nz.
void FaceNormalOf(double x0, double y0, double z0, double x1, double y1, double z1, double x2,
                  double y2, double z2, double& nx, double& ny, double& nz);

// The unscaled normal (V0 - V1) x (V1 - V2) of the three corners.
FaceNormal NormalFromCorners(double x0, double y0, double z0, double x1, double y1, double z1,
                             double x2, double y2, double z2);

// Scales `normal` to length 1; a zero vector stays zero (its length counts as 1). In/out.
void NormalizeFaceNormal(FaceNormal& normal);

} // namespace geometry
