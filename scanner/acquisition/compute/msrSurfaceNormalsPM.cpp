/*
 * Gives every preview triangle before the end entry its unit face normal. The end entry's index is
 * found first with a parallel search, then the triangles below it are split into ranges among the
 * threads. Each triangle's normal depends only on its own corners, so every index is written by
 * one thread alone.
 */
#include "scanner/acquisition/compute/msrSurfaceNormalsPM.h"

#include "geometry/TriangleNormal.h"

using namespace geometry;

using namespace common;

namespace scanner {

void ComputeFaceNormals(ScannerStore& store, unsigned threads)
{
    std::vector<PreviewTriangle>& list = store.PreviewTriangles;
    // The index of the first end entry bounds the second pass, so cleared entries after it are
    // never touched.
    const int64_t end =
        ParallelFindFirst(static_cast<int64_t>(list.size()), threads, [&list](int64_t k) {
            return IsPreviewEnd(list[static_cast<std::size_t>(k)]);
        });
    ParallelFor(end, threads, [&list](int64_t begin, int64_t stop) {
        for (auto k = static_cast<std::size_t>(begin); k < static_cast<std::size_t>(stop); ++k) {
            PreviewTriangle& t = list[k];
            FaceNormal n =
                NormalFromCorners(t.Vertex1.X, t.Vertex1.Y, t.Vertex1.Z, t.Vertex2.X, t.Vertex2.Y,
                                  t.Vertex2.Z, t.Vertex3.X, t.Vertex3.Y, t.Vertex3.Z);
            // A degenerate triangle keeps (0, 0, 0) by the header's rule.
            NormalizeFaceNormal(n);
            t.Normal = {n.NX, n.NY, n.NZ};
        }
    });
}

} // namespace scanner
