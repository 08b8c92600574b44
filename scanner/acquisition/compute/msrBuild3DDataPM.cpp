/*
 * Checks the camera angle and clamps the counts to the grid. It then runs the three build steps in
 * place, in order, and records the angle step in the header.
 */
#include "scanner/acquisition/compute/msrBuild3DDataPM.h"

#include <algorithm>
#include <string>

#include "geometry/Build3DSteps.h"

using namespace geometry;

using namespace common;

namespace scanner {

Status Build3DData(ScannerStore& store, unsigned threads)
{
    ScannerHeader& header = store.header;
    if (!CameraAngleUsable(header.CameraAngle))
        return Status::Fail("The scan's camera angle of " + std::to_string(header.CameraAngle) +
                            " degrees gives no depth; no 3D points can be built from it.");
    // A header count that is negative or larger than the allocated grid is cut to fit, so the
    // steps touch only cells that exist.
    const int32_t frames = std::clamp(header.FrameCount, 0, store.grid.frames);
    const int32_t rows = std::clamp(header.RowCount, 0, store.grid.rows);
    if (frames == 0)
        return Status::Ok();
    SubtractCenterMark(store.grid, frames, rows, header.CenterMark, threads);
    DivideByCameraSine(store.grid, frames, rows, header.CameraAngle, threads);
    header.AngleStep = RotateFrames(store.grid, frames, rows, threads);
    return Status::Ok();
}

} // namespace scanner
