#pragma once

#include "common/ParallelFor.h"
#include "common/Status.h"
#include "scanner/acquisition/compute/msrRecordMapsPM.h"

namespace scanner {

// The preview's 3D build: the builder's three steps (geometry/Build3DSteps.h) on the
// scanner's grid. For a present point of frame i afterwards X = r cos a_i and Z = r sin a_i, with
// r = (laser column - CenterMark) / sin(CameraAngle) and a_i the frame's turntable angle; all in
// image pixels. Unlike the builder, the scanner only ever holds full scans, so the scan type is
// not tested, and no raw copy is kept: the grid's values change for good.

// X := X - CenterMark, X := X / sin(CameraAngle degrees), then each frame turned by its angle
// (frame 0 gets Z := 0); AngleStep := 360 / FrameCount. Covers frames 0..FrameCount-1 and rows
// 0..RowCount-1 of the allocated grid. Fails, changing nothing, when CameraAngle is a multiple of
// 180 degrees (its sine is 0, so there is no depth); a FrameCount of 0 builds nothing. Runs on
// `threads` threads with the result of one. `store` is in/out.
common::Status Build3DData(ScannerStore& store, unsigned threads = common::kAllCores);

} // namespace scanner
