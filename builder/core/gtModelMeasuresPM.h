#pragma once

#include "builder/core/rmResourceManagerPM.h"
#include "common/ParallelFor.h"

#include <cstdint>

namespace builder {

// Centring the triangle model on the view's axes and fitting the view box to it.

// Measures of the model, in model units (image pixels). Each size is twice the model's extent
// along its axis; the bounds are the distances of the extreme corners from the axis.
struct ModelMeasures {
    int32_t ModelOffsetX = 0; // always 0: the turntable axis already is x = 0
    int32_t ModelOffsetY = 0; // added to the rows before they are negated, so the model's
                              // height is centred on y = 0
    int32_t ModelOffsetZ = 0; // always 0: the turntable axis already is z = 0
    int32_t ModelSizeX = 0;
    int32_t ModelSizeY = 0;
    int32_t ModelSizeZ = 0;
    int32_t BoundMinX = 0;
    int32_t BoundMaxX = 0;
    int32_t BoundMinZ = 0;
    int32_t BoundMaxZ = 0;
};

// The orthographic view box of the model view.
struct OrthoBox {
    double OrthoLeft = 0;
    double OrthoRight = 0;
    double OrthoBottom = 0;
    double OrthoTop = 0;
};

// Measures the model and moves it so its height is centred on y = 0 with up pointing up.
// With minima and maxima over all three corners of every triangle before the end mark (hidden
// ones included), taken before anything moves:
//   ModelOffsetX = ModelOffsetZ = 0
//   ModelOffsetY = RoundHalfUp((max y + min y) / -2)
//   ModelSizeX   = 2 RoundHalfUp(|max x| + |min x|),  ModelSizeZ likewise with z
//   ModelSizeY   = 2 RoundHalfUp(|max y| - |min y|)
//   BoundMinX, BoundMaxX = RoundHalfUp(|min x|), RoundHalfUp(|max x|); the same for z.
// Like RoundHalfUp, the doubled sizes saturate at the ends of the int32 range.
// Then every corner (x, y, z) becomes (x + ModelOffsetX, -(y + ModelOffsetY), z + ModelOffsetZ),
// and corners 0 and 2 change places: negating y mirrors the triangle, and the exchange restores
// its winding. The corner codes stay where they are.
// A model without triangles (end mark at index 0) gets all measures 0 and is left as it is.
// Runs on `threads` threads (kAllCores: every core) with the same result as one thread.
// `store.model` is in/out; `measures` is the output.
void CenterModel(ResourceStore& store, ModelMeasures& measures,
                 unsigned threads = common::kAllCores);

// Scales the view box so the larger of ModelSizeX and ModelSizeY fits with a margin: with S that
// size and f = OrthoLeft / (S * -0.5) * 1.3, all four sides are divided by f. OrthoLeft thus
// ends at -S / 2.6 whatever the zoom was, and the other sides keep their proportions to it.
// Returns true when the box was rescaled; the caller applies it to the view. The box is left
// alone (false) when the model has no size (S <= 0) or the box gives no usable scale (OrthoLeft
// 0, or a side that is or would become infinite or NaN), so the view never receives those.
// `box` is in/out.
bool FitView(const ModelMeasures& measures, OrthoBox& box);

// Wraps the model texture round the model as a cylinder about the turntable axis. With
// R = TextureRadiusFactor / 2048 (texture pixels per radian over the 2048-pixel texture buffer)
// and E = RoundHalfUp(|ModelOffsetY| + TextureVerticalOffset), every corner (x, y, z) of every
// triangle before the end mark gets U = a R and V = (E + y) / 2048, where a is its angle about
// the vertical axis from +x toward +z, with t = |arctan(z / x)|:
//   x > 0, z > 0: a = t;   x <= 0, z > 0: a = pi - t;   x <= 0, z <= 0: a = pi + t;
//   x > 0, z <= 0: a = 2 pi - t.
// A corner on the positive x axis thus gets 2 pi, the texture's right edge; one on the axis
// itself (x = z = 0), which has no direction, gets 0. Then FixTextureSeam. The texture values
// come from store.texture, the offset from `measures` (as CenterModel left them).
// Runs on `threads` threads with the same result as one thread.
void ComputeCylindricalTexCoords(ResourceStore& store, const ModelMeasures& measures,
                                 unsigned threads = common::kAllCores);

// Keeps triangles that straddle the texture's seam from stretching across the whole picture:
// with W = TextureWidth / 2048 x 0.999, every triangle before the end mark whose U0 < U2 gets
// U0 := W, and U1 := W as well when its corner codes Corner1 and Corner2 differ. Triangles with
// U0 >= U2 keep their coordinates.
void FixTextureSeam(ResourceStore& store, unsigned threads = common::kAllCores);

} // namespace builder
