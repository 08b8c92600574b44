/*
 * Gives each used preview triangle a unit face normal computed from its three corners with the
 * builder's normal routines.
 */
#include "scanner/acquisition/msrSurfaceNormalsPM.h"

#include "builder/core/gtSurfaceNormalsPM.h"

using namespace builder;

namespace scanner {

void ComputeFaceNormals(ScannerStore& store)
{
    for (PreviewTriangle& t : store.PreviewTriangles) {
        // The first triangle whose first corner X is kNothingValue ends the loop; it and every
        // triangle after it keep their normals.
        if (t.Vertex1.X == kNothingValue)
            break;
        FaceNormal n =
            NormalFromCorners(t.Vertex1.X, t.Vertex1.Y, t.Vertex1.Z, t.Vertex2.X, t.Vertex2.Y,
                              t.Vertex2.Z, t.Vertex3.X, t.Vertex3.Y, t.Vertex3.Z);
        NormalizeFaceNormal(n);
        t.Normal = {n.NX, n.NY, n.NZ};
    }
}

} // namespace scanner
