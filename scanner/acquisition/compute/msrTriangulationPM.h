#pragma once

#include <cstdint>

#include "scanner/acquisition/compute/msrRecordMapsPM.h"

namespace scanner {

// The preview's triangle sweep. It differs from the builder's: it walks the rows downward and
// splits each cell along the other diagonal, keeps no visible flag or texture data, and starts
// at row 3, so rows 0 and 1 never carry a triangle.

// Allocates and clears PreviewTriangles (AllocModel, InitModel), sets TriangleCursor to 0 and
// sweeps frames i = 0..FrameCount and rows j = RowCount-1 down to 0. With P(f, r) present when its
// X is not kNothingValue, and P(i, j) present and j >= 3:
// - when i + 1 < FrameCount: (P(i,j), P(i+1,j), P(i+1,j-1)) if both of frame i+1 are present,
//   then (P(i,j), P(i+1,j-1), P(i,j-1)) if P(i,j-1) is present as well;
// - otherwise, for the last frame i = FrameCount-1 (the closing strip), the same with frame 0
//   in place of frame i+1.
// Each corner is (X, row, Z) and Frame := i. Frames and rows beyond the allocated grid are left
// out, and the list always keeps its end entry. Returns the number of triangles.
// Throws std::bad_alloc when memory runs out. `store` is in/out.
int32_t Triangulate(ScannerStore& store);

} // namespace scanner
