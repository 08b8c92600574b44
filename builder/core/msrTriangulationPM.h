#pragma once

#include "builder/core/rmResourceManagerPM.h"
#include "common/ParallelFor.h"

#include <cstdint>

namespace builder {

// Triangulation: turns the 3D point grid into the triangle model.
//
// Each grid cell between rows j, j+1 and frames i, i+1 gives up to two triangles; the last frame
// is closed against frame 0, so the mesh wraps all round the object. A corner is written as
// (X, row, Z) of its grid point and is not shared with other triangles. Triangles come in frame
// order, then row order, A before B; the entry after the last one keeps the end mark
// (TriangleInfos[n].Frame = -10000, ModelVertices[n].X0 = -10000).
//
// A point is present when its X is not -10000. Cells start at rows 0..RowCount-3, so the last
// row never becomes part of the mesh.

// Builds the model of the store's grid: FreeModel, AllocModel, InitModel, then SweepGrid.
// Returns the number of triangles. Reads the grid's X, Z and Keep and the header's FrameCount
// and RowCount; replaces store.model. Runs on `threads` threads (kAllCores: every core) with
// the same model as one thread builds.
int32_t Triangulate(ResourceStore& store, unsigned threads = common::kAllCores);

// The cell sweep over frames 0..FrameCount-1 and rows 0..RowCount-1 into the model, from index
// 0 on, ending the list behind the last triangle. For frame i and row j, when P(i, j) is present
// and j + 1 < RowCount - 1:
// - if i + 1 < FrameCount: triangle A when P(i+1, j) and P(i, j+1) are present, and after it
//   triangle B when P(i+1, j+1) is present too;
// - if i is the last frame: closing triangle A when P(0, j) and P(i, j+1) are present, and after
//   it closing triangle B when P(0, j+1) is present too.
// Returns the number of triangles. Expects an initialised model (all entries marked empty); when
// the arrays are too short for every triangle and the end mark, which only happens to a model
// sized for fewer points than the grid holds, they are lengthened with empty entries.
// Frames and rows beyond the allocated grid are left out. `store.model` is in/out.
int32_t SweepGrid(ResourceStore& store, unsigned threads = common::kAllCores);

// The number of triangles SweepGrid makes from frame `frame` (0..FrameCount-1) of the store's
// grid.
int32_t CountFrameTriangles(const ResourceStore& store, int32_t frame);

// The four emitters write one triangle of cell (frame i, row j) at model index t: its corners,
// its corner codes (1 or 2; the texture seam rule reads them), Frame := i, Visible := 1, and
// texture coordinates -10000 (the texture code fills them). The triangle is built hidden
// (Visible := 0) when Keep is 0 at all three corner rows of frame i: the delete tools record a
// deleted triangle on its own frame's points, so a rebuild hides again what they hid, also where
// a corner came from the next frame. Face normals are not touched.
//
//   emitter                 corner 0    corner 1    corner 2    codes
//   EmitTriangleA           P(i, j)     P(i, j+1)   P(i+1, j)   1, 2, 2
//   EmitTriangleB           P(i, j+1)   P(i+1, j+1) P(i+1, j)   2, 2, 1
//   EmitClosingTriangleA    P(i, j)     P(i, j+1)   P(0, j)     2, 1, 1
//   EmitClosingTriangleB    P(i, j+1)   P(0, j+1)   P(0, j)     1, 2, 1
//
// Precondition: t lies below the model's capacity. `store.model` is in/out.
void EmitTriangleA(ResourceStore& store, int32_t i, int32_t j, int32_t t);
void EmitTriangleB(ResourceStore& store, int32_t i, int32_t j, int32_t t);
void EmitClosingTriangleA(ResourceStore& store, int32_t i, int32_t j, int32_t t);
void EmitClosingTriangleB(ResourceStore& store, int32_t i, int32_t j, int32_t t);

} // namespace builder
