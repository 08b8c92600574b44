/*
 * Implements normal softening on a grid of cells, laid out by scan frame and by row. NormalsToGrid
 * fills each cell's Current and Initial from the face normals. The soften passes and the blend
 * rewrite Current, and GridToNormals copies Current back onto every triangle of the cell. Backup
 * keeps one earlier copy of Current, so exactly one apply can be undone. SoftenHistory records
 * each apply as one row; SoftenHistoryLength is the index of the next row to write, and
 * ApplySoften and RestoreGridNormals both depend on that meaning.
 */
#include "builder/core/stnSmoothTriangleNormalsPM.h"

#include "common/NumberFormat.h"
#include "common/ProgressSink.h"
#include "geometry/GridKernels.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

using namespace common;
using namespace geometry;

namespace builder {

// The kernels skip cells whose value equals their missing marker; if that marker differed, cells
// still empty from InitNormalGrid would be averaged as if they held real normals.
static_assert(gridkernels::kMissingValue == kNothingValue, "the kernels must see the store's gaps");

namespace {

// Triangles before the end mark, never beyond the shortest of the parallel arrays.
std::size_t TriangleWalkLength(const TriangleModel& model)
{
    // The walk is limited to the shortest of the three arrays, so indexing all three by t stays in
    // bounds even if their sizes differ.
    const std::size_t size = std::min(
        {model.TriangleInfos.size(), model.ModelVertices.size(), model.FaceNormals.size()});
    for (std::size_t t = 0; t < size; ++t) {
        if (model.TriangleInfos[t].Frame == kNothing)
            return t;
    }
    return size;
}

NormalCell* CellOf(NormalGrid& grid, const TriangleInfo& info, const TriangleVertices& corners,
                   int32_t offset)
{
    if (corners.Y0 == kNothingValue)
        return nullptr;
    // The row is computed in 64 bits so that a large offset cannot overflow before the range
    // check; for example, Y0 = 4.5 and offset 3 give row 8.
    const int64_t row = int64_t{RoundHalfUp(corners.Y0)} + offset;
    if (info.Frame < 0 || info.Frame >= grid.frames || row < 0 || row >= grid.rows)
        return nullptr;
    return &grid.At(info.Frame, static_cast<int32_t>(row));
}

template <class Fn> void ForEachCell(NormalGrid& grid, Fn&& fn)
{
    for (NormalCell& cell : grid.points)
        fn(cell);
}

// Only HorizontalLow is tested because ApplySoften writes all five fields together and EmptyRow
// resets them together.
bool RowEmpty(const SoftenStep& step)
{
    return step.HorizontalLow == kNothing;
}

void EmptyRow(SoftenStep& step)
{
    step = SoftenStep{};
}

// Replay runs a pass only for the value 1, so both -1 and an empty field run nothing.
int32_t Flag(bool ran)
{
    return ran ? 1 : -1;
}

void FreshNormalGridWithBasePass(ResourceStore& store)
{
    // The old grid is freed first so that a grid sized for earlier FrameCount or RowCount values
    // is not reused.
    FreeNormalGrid(store);
    AllocNormalGrid(store);
    InitNormalGrid(store);
    NormalsToGrid(store);
    SoftenHorizontalLow(store);
    SoftenVerticalLow(store);
    BlendInitialNormals(store);
    GridToNormals(store);
}

} // namespace

void AverageNormals(ResourceStore& store)
{
    ClearSoftenHistory(store);
    // A fresh build starts its history at row 0, so the next apply writes the first row.
    store.SoftenHistoryLength = 0;
    FreshNormalGridWithBasePass(store);
}

void AverageNormalsWithHistory(ResourceStore& store)
{
    FreshNormalGridWithBasePass(store);
    // Every row is visited, not just those before the first empty one, because an undo can leave
    // an emptied row in the middle of the history.
    for (const SoftenStep& step : store.SoftenHistory) {
        if (step.HorizontalLow == 1)
            SoftenHorizontalLow(store);
        if (step.VerticalLow == 1)
            SoftenVerticalLow(store);
        if (step.HorizontalHigh == 1)
            SoftenHorizontalHigh(store);
        if (step.VerticalHigh == 1)
            SoftenVerticalHigh(store);
        if (step.SubtractData == 1)
            BlendInitialNormals(store);
    }
    const auto firstEmpty =
        std::find_if(store.SoftenHistory.begin(), store.SoftenHistory.end(), RowEmpty);
    // When no row is empty, find_if returns end and the length becomes 128, which ApplySoften
    // treats as full.
    store.SoftenHistoryLength = static_cast<int32_t>(firstEmpty - store.SoftenHistory.begin());
    GridToNormals(store);
}

Result<bool> ApplySoften(ResourceStore& store, const SoftenPasses& passes, ProgressSink& progress)
{
    const int32_t n = int32_t{passes.horizontalLow} + int32_t{passes.verticalLow} +
                      int32_t{passes.horizontalHigh} + int32_t{passes.verticalHigh} +
                      int32_t{passes.subtractData};
    if (n == 0) {
        progress.SetPercent(0);
        return {false, Status::Ok()};
    }
    assert(store.SoftenHistoryLength >= 0 && "SoftenHistoryLength is an index");
    // In builds without assert, a negative length is clamped here so that it is never used as an
    // index.
    const int32_t length = std::max(store.SoftenHistoryLength, int32_t{0});
    int32_t target = length;
    // For example, when length is 128 and row 127 was emptied by an undo, the target is 127 and
    // the length becomes 128 again.
    if (length >= kSoftenHistoryRows) {
        // Full. Only an undone last apply has left room: its emptied row, the last one.
        const SoftenStep& lastRow = store.SoftenHistory[kSoftenHistoryRows - 1];
        if (length > kSoftenHistoryRows || !RowEmpty(lastRow))
            return {false, Status::Fail(kSoftenHistoryFullText)};
        target = kSoftenHistoryRows - 1;
    }

    // The backup is taken before any pass, so RestoreGridNormals returns the grid to its state
    // before this apply.
    BackupGridNormals(store);
    // The step uses integer division, so with n = 3 each pass adds 33 and, without a blend, the
    // bar stops at 99.
    const int32_t step = 100 / n;
    int32_t percent = 0;
    progress.SetPercent(percent);
    const auto run = [&](bool selected, void (*pass)(ResourceStore&)) {
        if (selected) {
            pass(store);
            percent += step;
            progress.SetPercent(percent);
        }
        return Flag(selected);
    };
    SoftenStep& row = store.SoftenHistory[static_cast<std::size_t>(target)];
    row.HorizontalLow = run(passes.horizontalLow, &SoftenHorizontalLow);
    row.VerticalLow = run(passes.verticalLow, &SoftenVerticalLow);
    row.HorizontalHigh = run(passes.horizontalHigh, &SoftenHorizontalHigh);
    row.VerticalHigh = run(passes.verticalHigh, &SoftenVerticalHigh);
    // The blend is kept out of run so that it can set the bar to 100 itself.
    row.SubtractData = Flag(passes.subtractData);
    if (passes.subtractData) {
        BlendInitialNormals(store);
        // The blend is always the last pass, so the bar ends full whatever the rounding left.
        percent = 100;
        progress.SetPercent(percent);
    }
    GridToNormals(store);
    store.SoftenHistoryLength = target + 1;
    return {true, Status::Ok()};
}

void RestoreGridNormals(ResourceStore& store)
{
    ForEachCell(store.normalGrid, [](NormalCell& cell) { cell.Current = cell.Backup; });
    GridToNormals(store);
    // The min keeps the index inside the array; with length 0, no row is emptied.
    const int32_t length = std::min(store.SoftenHistoryLength, kSoftenHistoryRows);
    if (length >= 1)
        EmptyRow(store.SoftenHistory[static_cast<std::size_t>(length - 1)]);
}

void NormalsToGrid(ResourceStore& store)
{
    // The offset is recomputed from the current vertices, so NormalsToGrid and GridToNormals find
    // the same cells only while the vertices stay unchanged between the two calls.
    const int32_t offset = GridRowOffset(store);
    const TriangleModel& model = store.model;
    const std::size_t count = TriangleWalkLength(model);
    for (std::size_t t = 0; t < count; ++t) {
        NormalCell* cell =
            CellOf(store.normalGrid, model.TriangleInfos[t], model.ModelVertices[t], offset);
        if (cell == nullptr)
            continue;
        const FaceNormal& n = model.FaceNormals[t];
        cell->Current = NormalVector{n.NX, n.NY, n.NZ};
        cell->Initial = cell->Current;
    }
}

void GridToNormals(ResourceStore& store)
{
    const int32_t offset = GridRowOffset(store);
    TriangleModel& model = store.model;
    const std::size_t count = TriangleWalkLength(model);
    for (std::size_t t = 0; t < count; ++t) {
        const NormalCell* cell =
            CellOf(store.normalGrid, model.TriangleInfos[t], model.ModelVertices[t], offset);
        // Empty cells leave the face normal as it was, instead of writing the missing marker into
        // it.
        if (cell == nullptr || !gridkernels::CurrentNormal::Present(*cell))
            continue;
        model.FaceNormals[t] = FaceNormal{cell->Current.X, cell->Current.Y, cell->Current.Z};
    }
}

int32_t GridRowOffset(const ResourceStore& store)
{
    // Because lowest starts at 0, only heights below 0 shift the grid; for example, a corner at y
    // = -3.4 gives lowest -3 and an offset of 3.
    int32_t lowest = 0;
    const TriangleModel& model = store.model;
    const std::size_t count = TriangleWalkLength(model);
    for (std::size_t t = 0; t < count; ++t) {
        const TriangleVertices& v = model.ModelVertices[t];
        for (const double y : {v.Y0, v.Y1, v.Y2}) {
            // The kNothingValue test keeps a missing corner from being taken as the lowest height.
            if (y < lowest && y != kNothingValue)
                lowest = RoundHalfUp(y);
        }
    }
    return lowest < 0 ? -lowest : 0;
}

void SoftenHorizontalLow(ResourceStore& store)
{
    // The kernel covers only the scan's FrameCount by RowCount frames and rows, not the margin
    // cells that the allocation adds.
    gridkernels::SmoothHorizontalLow<gridkernels::CurrentNormal>(
        store.normalGrid, store.header.FrameCount, store.header.RowCount);
}

void SoftenVerticalLow(ResourceStore& store)
{
    gridkernels::SmoothVerticalLow<gridkernels::CurrentNormal>(
        store.normalGrid, store.header.FrameCount, store.header.RowCount);
}

void SoftenHorizontalHigh(ResourceStore& store)
{
    gridkernels::SmoothHorizontalHigh<gridkernels::CurrentNormal>(
        store.normalGrid, store.header.FrameCount, store.header.RowCount);
}

void SoftenVerticalHigh(ResourceStore& store)
{
    gridkernels::SmoothVerticalHigh<gridkernels::CurrentNormal>(
        store.normalGrid, store.header.FrameCount, store.header.RowCount);
}

void BlendInitialNormals(ResourceStore& store)
{
    ForEachCell(store.normalGrid, [](NormalCell& cell) {
        // Each pass of the blend halves the distance to the unsoftened normals in Initial, so
        // repeated blends pull Current steadily back toward them.
        cell.Current.X = (cell.Current.X + cell.Initial.X) / 2.0;
        cell.Current.Y = (cell.Current.Y + cell.Initial.Y) / 2.0;
        cell.Current.Z = (cell.Current.Z + cell.Initial.Z) / 2.0;
    });
}

void BackupGridNormals(ResourceStore& store)
{
    // The backup copies only Current, so an undo restores Current but leaves Initial as it was.
    ForEachCell(store.normalGrid, [](NormalCell& cell) { cell.Backup = cell.Current; });
}

} // namespace builder
