#pragma once

#include "scanner/acquisition/compute/msrRecordMapsPM.h"

namespace scanner {

// Smoothing of the preview grid's laser values before the 3D build, with the builder's kernels
// (geometry/GridKernels.h): in place, a missing or outside neighbour counting as the point itself.

// With `low`: the 3-point pass along each frame, then the 3-point pass across frames (wrapping
// from the last frame to frame 0). Then with `high`: the 5-point passes in the same order. Covers
// frames 0..FrameCount-1 and rows 0..RowCount-1; missing points stay missing. The preview build
// calls it with (true, false). `store.grid` is in/out.
void PreSmooth(ScannerStore& store, bool low, bool high);

} // namespace scanner
