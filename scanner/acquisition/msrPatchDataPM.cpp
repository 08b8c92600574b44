/*
 * Fills grid gaps with the builder's shared patcher over the header's frames and rows.
 */
#include "scanner/acquisition/msrPatchDataPM.h"

#include "builder/core/GridKernels.h"

using namespace builder;

namespace scanner {

void PatchData(ScannerStore& store)
{
    gridkernels::PatchGrid(store.grid, store.header.FrameCount, store.header.RowCount);
}

} // namespace scanner
