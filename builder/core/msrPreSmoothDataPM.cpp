/*
 * Drives the smoothing of the grid's X values. Thin wrappers pass the clamped frame and row counts
 * to the shared kernels. ApplySmooth chains them with copy routines that move values and fill
 * flags between X, Raw and Undo. An apply restores X from Raw, saves Raw into Undo, runs the
 * passes, then writes X back into Raw. RestoreGridValues copies Undo back into both X and Raw.
 */
#include "builder/core/msrPreSmoothDataPM.h"

#include "common/NumberFormat.h"
#include "common/ProgressSink.h"
#include "geometry/GridKernels.h"

#include <algorithm>
#include <iterator>
#include <utility>

using namespace common;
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

template <class Fn> void ForEachUsedPoint(ResourceStore& store, Fn&& fn)
{
    const int32_t frames = UsedFrames(store);
    const int32_t rows = UsedRows(store);
    // With no rows there is no row 0 to take the address of, so every frame is skipped.
    if (rows == 0)
        return;
    for (int32_t i = 0; i < frames; ++i) {
        // The points of a frame are reached by offsetting from row 0, so the loop walks a frame's
        // rows as consecutive ScanPoints.
        ScanPoint* c = &store.grid.At(i, 0);
        for (int32_t j = 0; j < rows; ++j)
            fn(c[j]);
    }
}

} // namespace

void PreSmooth(ResourceStore& store, bool low, bool high)
{
    if (low) {
        SmoothVerticalLow(store);
        SmoothHorizontalLow(store);
    }
    if (high) {
        SmoothVerticalHigh(store);
        SmoothHorizontalHigh(store);
    }
}

bool ApplySmooth(ResourceStore& store, const SmoothPasses& passes, ProgressSink& progress)
{
    // In the order they run.
    const std::pair<bool, void (*)(ResourceStore&)> steps[] = {
        {passes.verticalLow, &SmoothVerticalLow},   {passes.horizontalLow, &SmoothHorizontalLow},
        {passes.verticalHigh, &SmoothVerticalHigh}, {passes.horizontalHigh, &SmoothHorizontalHigh},
        {passes.subtractData, &BlendInitialValues},
    };
    const int32_t n = static_cast<int32_t>(
        std::count_if(std::begin(steps), std::end(steps), [](const auto& s) { return s.first; }));
    // Half the bar for the passes; the rebuild that follows fills the other half.
    const int32_t step = n > 0 ? RoundHalfUp(static_cast<double>(100 / n) * 0.5) : 0;
    // These copies run only when a pass is selected, so an empty selection leaves X, Raw and Undo
    // as they were.
    if (n > 0) {
        RestoreRawGrid(store, false);
        BackupGridValues(store);
    }
    int32_t percent = 0;
    progress.SetPercent(percent);
    for (const auto& [selected, run] : steps) {
        if (!selected)
            continue;
        run(store);
        percent += step;
        progress.SetPercent(percent);
    }
    // Returning here skips KeepGridValues, so Raw is not rewritten when nothing was selected.
    if (n == 0)
        return false;
    KeepGridValues(store);
    return true;
}

void RestoreGridValues(ResourceStore& store)
{
    ForEachUsedPoint(store, [](ScanPoint& p) {
        p.X = p.Undo;
        p.FilledInFrame = p.UndoFilledInFrame;
        p.FilledAcrossFrames = p.UndoFilledAcrossFrames;
        p.Raw = p.Undo;
        p.RawFilledInFrame = p.UndoFilledInFrame;
        p.RawFilledAcrossFrames = p.UndoFilledAcrossFrames;
    });
}

void SmoothVerticalLow(ResourceStore& store)
{
    gridkernels::SmoothVerticalLow(store.grid, UsedFrames(store), UsedRows(store));
}

void SmoothHorizontalLow(ResourceStore& store)
{
    gridkernels::SmoothHorizontalLow(store.grid, UsedFrames(store), UsedRows(store));
}

void SmoothVerticalHigh(ResourceStore& store)
{
    gridkernels::SmoothVerticalHigh(store.grid, UsedFrames(store), UsedRows(store));
}

void SmoothHorizontalHigh(ResourceStore& store)
{
    gridkernels::SmoothHorizontalHigh(store.grid, UsedFrames(store), UsedRows(store));
}

void BlendInitialValues(ResourceStore& store)
{
    ForEachUsedPoint(store, [](ScanPoint& p) {
        // Points missing in either X or Initial are left alone; for Initial 10 and X 20 the result
        // is (20 + 60) / 5 = 16.
        if (p.X != kNothingValue && p.Initial != kNothingValue)
            p.X = (2.0 * p.Initial + 3.0 * p.X) / 5.0;
    });
}

void BackupGridValues(ResourceStore& store)
{
    ForEachUsedPoint(store, [](ScanPoint& p) {
        p.Undo = p.Raw;
        p.UndoFilledInFrame = p.RawFilledInFrame;
        p.UndoFilledAcrossFrames = p.RawFilledAcrossFrames;
    });
}

void KeepGridValues(ResourceStore& store)
{
    ForEachUsedPoint(store, [](ScanPoint& p) {
        p.Raw = p.X;
        p.RawFilledInFrame = p.FilledInFrame;
        p.RawFilledAcrossFrames = p.FilledAcrossFrames;
    });
}

} // namespace builder
