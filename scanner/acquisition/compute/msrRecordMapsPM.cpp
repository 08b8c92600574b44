#include "scanner/acquisition/compute/msrRecordMapsPM.h"

#include <algorithm>

#include "common/NumberFormat.h"

using namespace geometry;

using namespace common;

namespace scanner {

void AllocPointGrid(ScannerStore& store, int32_t n)
{
    FreePointGrid(store);
    store.grid.frames = kScannerGridFrames;
    store.grid.rows = std::max(n, 0) + kGridMargin;
    store.grid.points.assign(static_cast<std::size_t>(store.grid.frames) *
                                 static_cast<std::size_t>(store.grid.rows),
                             MapPoint{});
    store.PointGridAllocated = true;
}

void InitPointGrid(ScannerStore& store, int32_t /*n*/)
{
    // The grid knows its own size; clearing by it means a wrong n can never reach past the memory.
    std::fill(store.grid.points.begin(), store.grid.points.end(), MapPoint{});
}

void FreePointGrid(ScannerStore& store)
{
    if (!store.PointGridAllocated)
        return;
    store.grid = MapGrid{};
    store.PointGridAllocated = false;
}

int32_t CountGridPoints(const ScannerStore& store)
{
    const int32_t frames = std::clamp(store.header.FrameCount, 0, store.grid.frames);
    const int32_t rows = std::clamp(store.header.RowCount, 0, store.grid.rows);
    int32_t count = 0;
    for (int32_t i = 0; i < frames; ++i) {
        const MapPoint* column = &store.grid.At(i, 0);
        for (int32_t j = 0; j < rows; ++j)
            count += column[j].X != kNothingValue;
    }
    // Only the points the grid holds: PointCount is what the file declared, and a damaged file
    // may declare millions of points it does not hold.
    return count;
}

int32_t PreviewCapacity(const ScannerStore& store)
{
    return std::max(RoundHalfUp(CountGridPoints(store) * 3.1), 1);
}

void AllocModel(ScannerStore& store)
{
    FreeModel(store);
    store.PreviewTriangles.assign(static_cast<std::size_t>(PreviewCapacity(store)),
                                  PreviewTriangle{});
    store.ModelAllocated = true;
}

void InitModel(ScannerStore& store)
{
    std::fill(store.PreviewTriangles.begin(), store.PreviewTriangles.end(), PreviewTriangle{});
}

void FreeModel(ScannerStore& store)
{
    if (!store.ModelAllocated)
        return;
    store.PreviewTriangles = {};
    store.ModelAllocated = false;
}

int32_t CountPreviewTriangles(const ScannerStore& store)
{
    const auto end =
        std::find_if(store.PreviewTriangles.begin(), store.PreviewTriangles.end(), IsPreviewEnd);
    return static_cast<int32_t>(end - store.PreviewTriangles.begin());
}

} // namespace scanner
