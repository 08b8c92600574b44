#pragma once

#include "builder/core/rmResourceManagerPM.h"
#include "common/ParallelFor.h"
#include "geometry/TriangleNormal.h"

namespace builder {

// Unit face normals of the triangle model, by the rule both programs share
// (geometry/TriangleNormal.h): the normal of corners V0, V1, V2 is (V0 - V1) x (V1 - V2) scaled
// to length 1, and a degenerate triangle keeps the zero vector.

// FaceNormals[t] := the normal of ModelVertices[t] for every triangle t before the first vertex
// record whose X0 is -10000 (the end of the list), on the corners as they are now; in the build
// this runs after the model has been centred. Entries from the end on are not touched. Runs on
// `threads` threads (kAllCores: every core) with results identical to one thread's.
// `store.model` is in/out.
void ComputeFaceNormals(ResourceStore& store, unsigned threads = common::kAllCores);

// The unit normal of nine loose numbers (the logo scene), the unscaled normal of three corners
// and the scaling to length 1.
using geometry::FaceNormalOf;
using geometry::NormalFromCorners;
using geometry::NormalizeFaceNormal;

// The unit normal of one triangle record.
FaceNormal FaceNormalOf(const TriangleVertices& corners);

} // namespace builder
