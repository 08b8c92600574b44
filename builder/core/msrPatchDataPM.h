#pragma once

#include "builder/core/rmResourceManagerPM.h"

namespace builder {

// Gap patching of the raw laser values in the store's point grid, before the 3D build: rows of
// a frame where the laser line was not found are filled by a straight line between the measured
// rows that bound the gap, then runs of such fills are pulled halfway toward a straight line
// through the neighbouring frames. Both passes flag what they touched (FilledInFrame,
// FilledAcrossFrames), and every value they made up carries PatchedValue, so UndoPatchData can
// take exactly those out again. The passes themselves are the templates of geometry/GridKernels.h,
// which the scanner's preview grid shares.

// Fills the gaps of X in frames 0..FrameCount-1, rows 0..RowCount-1: along each frame first,
// then across frames. `store.grid` is in/out.
void PatchData(ResourceStore& store);

// Takes the patch out again, from X (with its fill flags) and from Raw (with its own): a value
// that patching made up becomes missing (kNothingValue); a measured value that patching only
// flagged or blended stays present with the value it has now, so the measured rows bounding a
// gap survive. Both fill flags of every touched value are cleared. X may be the copy of Raw that
// RestoreRawGrid made, mirrored in frame order or not: the mirror is recognised, so each value is
// judged by the grid position it came from. `store.grid` is in/out.
void UndoPatchData(ResourceStore& store);

} // namespace builder
