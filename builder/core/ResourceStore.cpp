#include "builder/core/ResourceStore.h"

#include <algorithm>

namespace builder {

int32_t PointGridFrames(int32_t frameCount)
{
    return std::max(frameCount, 0) + kGridMargin;
}

PointGrid MakePointGrid(int32_t frameCount, int32_t rows)
{
    PointGrid grid;
    grid.frames = PointGridFrames(frameCount);
    grid.rows = std::max(rows, 0) + kGridMargin;
    // Both sides include the margin, so neither is below one.
    FillOnAllCores(grid.points,
                   static_cast<std::size_t>(grid.frames) * static_cast<std::size_t>(grid.rows),
                   ScanPoint{});
    return grid;
}

} // namespace builder
