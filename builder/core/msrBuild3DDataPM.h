#pragma once

#include "builder/core/rmResourceManagerPM.h"
#include "common/ParallelFor.h"
#include "common/Status.h"
#include "geometry/Build3DSteps.h"

namespace builder {

// The builder's 3D build: the steps both programs share (geometry/Build3DSteps.h) run on the
// store's grid, with the copy of the raw values that every rebuild starts from.

using geometry::AccumulatedFrameAngles;
using geometry::CameraAngleUsable;
using geometry::CameraSine;
using geometry::DivideByCameraSine;
using geometry::RotateFrames;
using geometry::SubtractCenterMark;

// Builds the store's grid into 3D points: nothing happens unless ScanType is 2. When
// RawBackupPending is set, BackupRawGrid runs first and clears it; then SubtractCenterMark,
// DivideByCameraSine and RotateFrames with the header's CenterMark, CameraAngle, FrameCount and
// RowCount; AngleStep receives 360 / FrameCount.
// Fails, changing nothing at all (not even the backup or its flag), when CameraAngle is a multiple
// of 180 degrees: its sine is zero, so dividing by it would leave every present point infinite
// (angle 0) or, through the rounding of pi, absurdly far from the axis (180, 360, ...). A header
// with FrameCount 0 has nothing to build; the call succeeds without touching the grid or AngleStep.
// Frames and rows beyond the allocated grid are left out (the angle step then follows the frames
// the grid holds). `store` is in/out.
common::Status Build3DData(ResourceStore& store, unsigned threads = common::kAllCores);

// Keeps the values every rebuild starts from: for every point of frames 0..FrameCount-1 and rows
// 0..RowCount-1, present or not, Initial and Raw := X, each with its own copy of the two fill
// flags. Frames and rows beyond the allocated grid are left out. `store` is in/out.
void BackupRawGrid(ResourceStore& store, unsigned threads = common::kAllCores);

} // namespace builder
