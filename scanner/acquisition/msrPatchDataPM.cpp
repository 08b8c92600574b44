#include "scanner/acquisition/msrPatchDataPM.h"

#include "builder/core/GridKernels.h"

namespace scanner {

void PatchData(ScannerStore& store)
{
    gridkernels::PatchGrid(store.grid, store.header.FrameCount, store.header.RowCount);
}

} // namespace scanner
