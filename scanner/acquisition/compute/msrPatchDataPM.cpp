/*
 * Runs the builder's gap-patching passes over the frames and rows named by the store's header.
 */
#include "scanner/acquisition/compute/msrPatchDataPM.h"

#include "geometry/GridKernels.h"

using namespace geometry;

namespace scanner {

void PatchData(ScannerStore& store)
{
    gridkernels::PatchGrid(store.grid, store.header.FrameCount, store.header.RowCount);
}

} // namespace scanner
