#pragma once

#include "scanner/acquisition/compute/msrRecordMapsPM.h"

namespace scanner {

// Gap patching of the scanner's preview grid before its 3D build: rows of a frame where the laser
// line was not found are filled by a straight line between the measured rows around the gap,
// then runs of such fills are pulled halfway toward the neighbouring frames. The passes are the
// builder's (geometry/GridKernels.h), run on the scanner's lighter records; a gap reaching the last
// row stays open.

// Fills the gaps of X in frames 0..FrameCount-1 and rows 0..RowCount-1 of the allocated grid,
// along each frame first, then across frames, setting FilledInFrame and FilledAcrossFrames where
// they touched a point. `store.grid` is in/out.
void PatchData(ScannerStore& store);

} // namespace scanner
