#pragma once

#include "builder/core/msrPreSmoothDataPM.h"
#include "builder/core/rmResourceManagerPM.h"
#include "common/Status.h"

#include <cstdint>

namespace common {
class ProgressSink;
}

namespace builder {

// Normal softening: flat face normals make a scanned surface look faceted, so the normals are
// averaged without moving any vertex. Each triangle's face normal is copied into the normal
// grid, laid out like the scan (frame by height), averaged there with the kernel shapes of the
// grid smoothing (geometry/GridKernels.h), and copied back. Every build and every model load runs a
// base pass; the Soften Surfaces window applies further passes, each recorded as one row of the
// soften history, which the model file stores and which is replayed on opening. One apply can be
// undone.
//
// The cell of triangle t is its grid frame (TriangleInfos[t].Frame) and row
// RoundHalfUp(Y0) + GridRowOffset, the height of its first corner above the model's lowest
// corner. Several triangles may share a cell. Walks over the model stop at the end mark
// (Frame == kNothing) and at the arrays' size; triangles whose Y0 is kNothingValue or whose cell
// lies outside the allocated normal grid are left out.

// The five passes of the Soften Surfaces window's check boxes.
using SoftenPasses = SmoothPasses;

// What ApplySoften reports when all 128 history rows are in use.
inline constexpr const char* kSoftenHistoryFullText = "The Soften History Is Full";

// Base pass for a freshly built model: the soften history emptied (SoftenHistoryLength := 0), a
// fresh normal grid, NormalsToGrid, SoftenHorizontalLow, SoftenVerticalLow, BlendInitialNormals,
// GridToNormals. `store` is in/out. Throws std::bad_alloc when the grid does not fit.
void AverageNormals(ResourceStore& store);

// For a model opened from a file: the same base pass (history kept), then every row of the
// stored history replayed in order (rows after an empty row too; -1 fields and empty rows run
// nothing), then GridToNormals. SoftenHistoryLength := the index of the first empty row, or 128
// when every row is used (so the full history refuses further applies instead of overwriting its
// first row). `store` is in/out. Throws std::bad_alloc when the grid does not fit.
void AverageNormalsWithHistory(ResourceStore& store);

// One apply of the Soften Surfaces window on the current normal grid: Backup := Current, the
// selected passes in the order horizontal low, vertical low, horizontal high, vertical high,
// subtract data, then GridToNormals; the history row SoftenHistoryLength gets 1 for each pass
// that ran and -1 for the others, and SoftenHistoryLength grows by one. Progress starts at 0,
// rises by 100 div n (n selected passes) after each pass and goes to 100 after a subtract pass.
// value is true when a pass ran. With no pass selected: false, progress 0, nothing changed (no
// history row written). With all 128 rows in use: false and a failed status with
// kSoftenHistoryFullText, nothing changed; but when the last apply at the limit was undone, its
// emptied row 127 is written again.
common::Result<bool> ApplySoften(ResourceStore& store, const SoftenPasses& passes,
                                 common::ProgressSink& progress);

// Undo of the last apply: Current := Backup in every cell, GridToNormals, and the history row the
// last apply wrote (SoftenHistoryLength - 1) emptied. SoftenHistoryLength keeps its value, so the
// next apply writes the row after the emptied one; saving the model skips empty rows, which
// closes the gap.
void RestoreGridNormals(ResourceStore& store);

// Copies each triangle's face normal into Current and Initial of its cell, in model order (the
// last triangle of a cell wins). Backup is not touched.
void NormalsToGrid(ResourceStore& store);

// Copies Current of each triangle's cell into its face normal; every triangle of a cell gets the
// same normal. A triangle whose cell is empty keeps its face normal.
void GridToNormals(ResourceStore& store);

// Grid rows that lift the model's lowest corner height to row 0: minus the most negative
// RoundHalfUp of a corner height (Y0, Y1, Y2 of every triangle before the end mark, leaving out
// kNothingValue), or 0 when no corner lies below 0.
int32_t GridRowOffset(const ResourceStore& store);

// The kernels on Current of frames 0..FrameCount-1 and rows 0..RowCount-1, with the neighbour
// rules of the grid smoothing; a cell takes part when Current.X is not kNothingValue.
void SoftenHorizontalLow(ResourceStore& store);
void SoftenVerticalLow(ResourceStore& store);
void SoftenHorizontalHigh(ResourceStore& store);
void SoftenVerticalHigh(ResourceStore& store);

// "Subtract Data": Current := (Current + Initial) / 2 in every cell; empty cells stay empty.
void BlendInitialNormals(ResourceStore& store);

// Backup := Current in every cell.
void BackupGridNormals(ResourceStore& store);

} // namespace builder
