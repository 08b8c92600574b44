#pragma once

#include "common/ParallelFor.h"
#include "scanner/acquisition/compute/msrRecordMapsPM.h"

namespace scanner {

// Face normals of the preview triangles, by the builder's rule: with corners V1, V2, V3 the
// normal is (V1 - V2) x (V2 - V3) scaled to length 1; a degenerate triangle keeps (0, 0, 0).
// The same rule for loose numbers (the logo scene) is FaceNormalOf in geometry/TriangleNormal.h,
// which both programs share.

// Normal := the unit normal of the corners, for every triangle before the end entry (and within
// the list). Runs on `threads` threads with the result of one. `store.PreviewTriangles` is in/out.
void ComputeFaceNormals(ScannerStore& store, unsigned threads = common::kAllCores);

} // namespace scanner
