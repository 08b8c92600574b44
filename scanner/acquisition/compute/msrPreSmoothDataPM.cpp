/*
 * Runs the builder's smoothing kernels on the store's grid, limited to the frame and row counts in
 * the header.
 */
#include "scanner/acquisition/compute/msrPreSmoothDataPM.h"

#include "geometry/GridKernels.h"

using namespace geometry;

namespace scanner {

void PreSmooth(ScannerStore& store, bool low, bool high)
{
    const int32_t frames = store.header.FrameCount;
    const int32_t rows = store.header.RowCount;
    if (low) {
        gridkernels::SmoothVerticalLow(store.grid, frames, rows);
        gridkernels::SmoothHorizontalLow(store.grid, frames, rows);
    }
    // When both flags are set, the 5-point passes work on values the 3-point passes have already
    // smoothed.
    if (high) {
        gridkernels::SmoothVerticalHigh(store.grid, frames, rows);
        gridkernels::SmoothHorizontalHigh(store.grid, frames, rows);
    }
}

} // namespace scanner
