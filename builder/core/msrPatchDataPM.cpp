/*
 * Wraps the shared gap-patching kernel for the store's grid, and undoes it by clearing fill flags
 * and turning made-up values back into gaps. Before undoing, it checks whether X is Raw mirrored
 * in frame order. That way each X value is judged by PatchedValue at the position it came from.
 */
#include "builder/core/msrPatchDataPM.h"

#include "geometry/GridKernels.h"

#include <algorithm>

using namespace geometry;

namespace builder {

static_assert(gridkernels::kMissingValue == kNothingValue, "the kernels must see the store's gaps");

namespace {

int32_t UsedFrames(const ResourceStore& store)
{
    return std::clamp(store.header.FrameCount, int32_t{0}, store.grid.frames);
}

int32_t UsedRows(const ResourceStore& store)
{
    return std::clamp(store.header.RowCount, int32_t{0}, store.grid.rows);
}

bool SameAsRaw(const ScanPoint& x, const ScanPoint& raw)
{
    return x.X == raw.Raw && x.FilledInFrame == raw.RawFilledInFrame &&
           x.FilledAcrossFrames == raw.RawFilledAcrossFrames;
}

// True when X with its flags is Raw mirrored in frame order (RestoreRawGrid with reverse) and not
// simply Raw itself. Any other content of X (patched in place, never backed up) counts as
// aligned with the grid positions.
bool XMirrorsRaw(const PointGrid& grid, int32_t frames, int32_t rows)
{
    bool aligned = true;
    bool mirrored = true;
    // The scan stops early once the grid is ruled out as both aligned and mirrored.
    for (int32_t i = 0; i < frames && (aligned || mirrored); ++i) {
        for (int32_t j = 0; j < rows && (aligned || mirrored); ++j) {
            const ScanPoint& p = grid.At(i, j);
            // Comparing a point with its own Raw tests the unmirrored layout.
            aligned = aligned && SameAsRaw(p, p);
            mirrored = mirrored && SameAsRaw(p, grid.At(frames - 1 - i, j));
        }
    }
    // A grid that matches both ways counts as aligned. This covers an empty grid, a single frame,
    // and frames whose Raw is symmetric in frame order.
    return mirrored && !aligned;
}

} // namespace

void PatchData(ResourceStore& store)
{
    gridkernels::PatchGrid(store.grid, UsedFrames(store), UsedRows(store));
}

void UndoPatchData(ResourceStore& store)
{
    PointGrid& grid = store.grid;
    const int32_t frames = UsedFrames(store);
    const int32_t rows = UsedRows(store);
    const bool mirrored = XMirrorsRaw(grid, frames, rows);
    for (int32_t i = 0; i < frames; ++i) {
        const int32_t source = mirrored ? frames - 1 - i : i;
        for (int32_t j = 0; j < rows; ++j) {
            ScanPoint& p = grid.At(i, j);
            // Raw sits at its own position, so its PatchedValue is read from the same point. A
            // flagged value that was measured keeps its number.
            if (p.RawFilledInFrame != 0 || p.RawFilledAcrossFrames != 0) {
                if (p.PatchedValue != 0)
                    p.Raw = kNothingValue;
                p.RawFilledInFrame = 0;
                p.RawFilledAcrossFrames = 0;
            }
            if (p.FilledInFrame != 0 || p.FilledAcrossFrames != 0) {
                // For a mirrored X, frame i came from frame frames-1-i; with 10 frames, X of frame
                // 2 is judged by PatchedValue of frame 7.
                if (grid.At(source, j).PatchedValue != 0)
                    p.X = kNothingValue;
                p.FilledInFrame = 0;
                p.FilledAcrossFrames = 0;
            }
        }
    }
}

} // namespace builder
