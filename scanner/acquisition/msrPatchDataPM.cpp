#include "scanner/acquisition/msrPatchDataPM.h"

#include "builder/core/GridKernels.h"

void PatchData(ScannerStore& store)
{
    gridkernels::PatchGrid(store.grid, store.header.FrameCount, store.header.RowCount);
}
