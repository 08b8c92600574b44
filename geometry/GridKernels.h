#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace geometry {

// Gap patching and the averaging kernels over a frame-by-row grid, written once for every grid
// the programs keep: the builder's scan grid (ScanPoint), its normal grid (NormalCell) and the
// scanner's preview grid (MapPoint).
//
// A Grid is a FrameRowGrid: allocated sizes `frames` and `rows`, At(frame, row), and the rows of
// one frame next to each other in memory (the kernels walk a frame through a pointer). Frame
// index first, row index second. A full scan wraps round: the frame before frame 0 is frame
// frameCount - 1. Every routine covers frames 0..frameCount-1 and rows 0..rowCount-1; counts
// beyond the allocated grid are cut to it, so a wrong header can never reach outside the memory.
//
// All passes update in place, frame by frame in ascending order and row by row inside a frame:
// a neighbour already visited in the same pass contributes its new value. Stored models were
// built with exactly that order, so it is part of the result and must not be changed (nor
// spread over threads across those dependencies).

namespace gridkernels {

// The value of a missing point, equal to kNothingValue (NothingValue.h); the builder's passes
// assert that the two agree.
inline constexpr double kMissingValue = -10000.0;

// ---------------------------------------------------------------------------------------------
// What a kernel averages. An accessor says whether a point takes part and how three or five
// points are averaged into the first one; the neighbour rules live in the kernels alone, so the
// value and the normal kernels cannot drift apart. `self` may be the same object as any
// neighbour (a missing neighbour is replaced by the point itself): all terms are read before the
// result is stored.

// The X value of a scan or preview point.
struct PointValue {
    template <class P> static bool Present(const P& p) { return p.X != kMissingValue; }
    template <class P> static void Mean3(P& self, const P& before, const P& after)
    {
        self.X = (before.X + self.X + after.X) / 3.0;
    }
    template <class P>
    static void Mean5(P& self, const P& before2, const P& before1, const P& after1, const P& after2)
    {
        self.X = (before2.X + before1.X + self.X + after1.X + after2.X) / 5.0;
    }
};

// The Current normal of a normal-grid cell, all three components alike. The average is not
// rescaled to unit length: the light calculation copes, and stored models were softened so.
struct CurrentNormal {
    template <class C> static bool Present(const C& c) { return c.Current.X != kMissingValue; }
    template <class C> static void Mean3(C& self, const C& before, const C& after)
    {
        self.Current.X = (before.Current.X + self.Current.X + after.Current.X) / 3.0;
        self.Current.Y = (before.Current.Y + self.Current.Y + after.Current.Y) / 3.0;
        self.Current.Z = (before.Current.Z + self.Current.Z + after.Current.Z) / 3.0;
    }
    template <class C>
    static void Mean5(C& self, const C& before2, const C& before1, const C& after1, const C& after2)
    {
        self.Current.X = (before2.Current.X + before1.Current.X + self.Current.X +
                          after1.Current.X + after2.Current.X) /
                         5.0;
        self.Current.Y = (before2.Current.Y + before1.Current.Y + self.Current.Y +
                          after1.Current.Y + after2.Current.Y) /
                         5.0;
        self.Current.Z = (before2.Current.Z + before1.Current.Z + self.Current.Z +
                          after1.Current.Z + after2.Current.Z) /
                         5.0;
    }
};

namespace detail {

template <class Grid>
using PointOf = std::remove_reference_t<decltype(std::declval<Grid&>().At(0, 0))>;

template <class Grid> int32_t UsedFrames(const Grid& grid, int32_t frameCount)
{
    return std::clamp(frameCount, int32_t{0}, grid.frames);
}

template <class Grid> int32_t UsedRows(const Grid& grid, int32_t rowCount)
{
    return std::clamp(rowCount, int32_t{0}, grid.rows);
}

// The first row of `frame`, or nullptr when the frame lies outside 0..frames-1 (a neighbour
// outside the grid counts as missing). Needs rows > 0.
template <class Grid> PointOf<Grid>* Column(Grid& grid, int32_t frame, int32_t frames)
{
    return (frame >= 0 && frame < frames) ? &grid.At(frame, 0) : nullptr;
}

// The first of `first`, `second` that exists and is present, else `self`.
template <class Access, class P> const P& Choose(const P* first, const P* second, const P& self)
{
    if (first != nullptr && Access::Present(*first))
        return *first;
    if (second != nullptr && Access::Present(*second))
        return *second;
    return self;
}

template <class P> const P* RowIn(const P* column, int32_t row)
{
    return column != nullptr ? column + row : nullptr;
}

// Gap patching marks a value it created where the point type has room for that (the builder's
// ScanPoint), so that undoing the patch can tell created values from measured ones.
template <class P> void MarkCreated(P& p)
{
    if constexpr (requires { p.PatchedValue; })
        p.PatchedValue = 1;
}

} // namespace detail

// ---------------------------------------------------------------------------------------------
// Averaging kernels. Missing points are skipped and stay missing; a neighbour that is missing or
// outside the grid is replaced by the point itself. Access defaults to the X value; the normal
// softening passes CurrentNormal. `grid` is in/out.

// 3-point mean along the rows of each frame, no wrap: (before + self + after) / 3.
template <class Access = PointValue, class Grid>
void SmoothVerticalLow(Grid& grid, int32_t frameCount, int32_t rowCount)
{
    using P = detail::PointOf<Grid>;
    const int32_t frames = detail::UsedFrames(grid, frameCount);
    const int32_t rows = detail::UsedRows(grid, rowCount);
    if (rows == 0)
        return;
    for (int32_t i = 0; i < frames; ++i) {
        P* c = &grid.At(i, 0);
        for (int32_t j = 0; j < rows; ++j) {
            P& self = c[j];
            if (!Access::Present(self))
                continue;
            const P& before =
                detail::Choose<Access, P>(j >= 1 ? &c[j - 1] : nullptr, nullptr, self);
            const P& after =
                detail::Choose<Access, P>(j <= rows - 2 ? &c[j + 1] : nullptr, nullptr, self);
            Access::Mean3(self, before, after);
        }
    }
}

// 3-point mean across frames, wrapping round: frame 0 takes frame frameCount-1 before it (not yet
// smoothed in this pass), the last frame takes frame 0 after it (already smoothed).
template <class Access = PointValue, class Grid>
void SmoothHorizontalLow(Grid& grid, int32_t frameCount, int32_t rowCount)
{
    using P = detail::PointOf<Grid>;
    const int32_t frames = detail::UsedFrames(grid, frameCount);
    const int32_t rows = detail::UsedRows(grid, rowCount);
    if (rows == 0)
        return;
    for (int32_t i = 0; i < frames; ++i) {
        P* c = &grid.At(i, 0);
        const P* b = detail::Column(grid, i == 0 ? frames - 1 : i - 1, frames);
        const P* a = detail::Column(grid, i == frames - 1 ? 0 : i + 1, frames);
        for (int32_t j = 0; j < rows; ++j) {
            P& self = c[j];
            if (!Access::Present(self))
                continue;
            const P& before = detail::Choose<Access, P>(detail::RowIn(b, j), nullptr, self);
            const P& after = detail::Choose<Access, P>(detail::RowIn(a, j), nullptr, self);
            Access::Mean3(self, before, after);
        }
    }
}

// 5-point mean along the rows of each frame, no wrap. A second neighbour that is missing falls
// back to the first one, then to the point itself; near the frame's ends the terms that would
// lie outside become the point itself.
template <class Access = PointValue, class Grid>
void SmoothVerticalHigh(Grid& grid, int32_t frameCount, int32_t rowCount)
{
    using P = detail::PointOf<Grid>;
    const int32_t frames = detail::UsedFrames(grid, frameCount);
    const int32_t rows = detail::UsedRows(grid, rowCount);
    if (rows == 0)
        return;
    for (int32_t i = 0; i < frames; ++i) {
        P* c = &grid.At(i, 0);
        for (int32_t j = 0; j < rows; ++j) {
            P& self = c[j];
            if (!Access::Present(self))
                continue;
            const P* prev1 = j >= 1 ? &c[j - 1] : nullptr;
            const P* prev2 = j >= 2 ? &c[j - 2] : nullptr;
            const P* next1 = j <= rows - 2 ? &c[j + 1] : nullptr;
            const P* next2 = j <= rows - 3 ? &c[j + 2] : nullptr;
            const P& before2 =
                detail::Choose<Access, P>(prev2 ? prev2 : prev1, prev2 ? prev1 : nullptr, self);
            const P& before1 = detail::Choose<Access, P>(prev1, nullptr, self);
            const P& after1 = detail::Choose<Access, P>(next1, nullptr, self);
            const P& after2 =
                detail::Choose<Access, P>(next2 ? next2 : next1, next2 ? next1 : nullptr, self);
            Access::Mean5(self, before2, before1, after1, after2);
        }
    }
}

// 5-point mean across frames, wrapping round. The second neighbours near the wrap are not the
// strict wrap: frames 0 and 1 both take frame F-2 (falling back to F-1) as the second before,
// and frames F-2 and F-1 both take frame 1 (falling back to 0) as the second after, with
// F = frameCount. Stored models were smoothed with this choice, so it stays.
template <class Access = PointValue, class Grid>
void SmoothHorizontalHigh(Grid& grid, int32_t frameCount, int32_t rowCount)
{
    using P = detail::PointOf<Grid>;
    const int32_t frames = detail::UsedFrames(grid, frameCount);
    const int32_t rows = detail::UsedRows(grid, rowCount);
    if (rows == 0)
        return;
    for (int32_t i = 0; i < frames; ++i) {
        P* c = &grid.At(i, 0);
        const P* b2 = detail::Column(grid, i >= 2 ? i - 2 : frames - 2, frames);
        const P* b2Fallback = detail::Column(grid, i >= 2 ? i - 1 : frames - 1, frames);
        const P* b1 = detail::Column(grid, i == 0 ? frames - 1 : i - 1, frames);
        const P* a1 = detail::Column(grid, i == frames - 1 ? 0 : i + 1, frames);
        const P* a2 = detail::Column(grid, i <= frames - 3 ? i + 2 : 1, frames);
        const P* a2Fallback = detail::Column(grid, i <= frames - 3 ? i + 1 : 0, frames);
        for (int32_t j = 0; j < rows; ++j) {
            P& self = c[j];
            if (!Access::Present(self))
                continue;
            const P& before2 =
                detail::Choose<Access, P>(detail::RowIn(b2, j), detail::RowIn(b2Fallback, j), self);
            const P& before1 = detail::Choose<Access, P>(detail::RowIn(b1, j), nullptr, self);
            const P& after1 = detail::Choose<Access, P>(detail::RowIn(a1, j), nullptr, self);
            const P& after2 =
                detail::Choose<Access, P>(detail::RowIn(a2, j), detail::RowIn(a2Fallback, j), self);
            Access::Mean5(self, before2, before1, after1, after2);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Gap patching on X, FilledInFrame and FilledAcrossFrames. A point is missing when X equals
// kMissingValue. `grid` is in/out.

// Fills the gap of `frame` that follows row `start` (its last measured row) by a straight line
// to the next measured row e: rows start..e all get FilledInFrame := 1, the rows between get
// the interpolated values, and the two measured rows keep theirs exactly. A gap that reaches
// row rowCount-1 stays open, also when that last row holds a value: the last row is never
// trusted to close a gap. Does nothing when `start` has no row after it.
template <class Grid>
void FillGapAlongFrame(Grid& grid, int32_t rowCount, int32_t frame, int32_t start)
{
    using P = detail::PointOf<Grid>;
    const int32_t rows = detail::UsedRows(grid, rowCount);
    if (frame < 0 || frame >= grid.frames || start < 0 || start + 1 > rows - 1)
        return;
    P* c = &grid.At(frame, 0);
    int32_t e = start + 1;
    while (c[e].X == kMissingValue && e < rows - 1)
        ++e;
    if (e == rows - 1)
        return;
    const double first = c[start].X;
    const double slope = (c[e].X - first) / static_cast<double>(e - start);
    for (int32_t k = 1; k < e - start; ++k) {
        P& p = c[start + k];
        p.X = first + static_cast<double>(k) * slope;
        p.FilledInFrame = 1;
        detail::MarkCreated(p);
    }
    c[start].FilledInFrame = 1;
    c[e].FilledInFrame = 1;
}

// Fills every gap inside a frame, frame by frame, rows ascending. A filled gap makes its rows
// present, so the scan goes on behind it; row 0 can start a gap but never lies inside one.
template <class Grid> void FillAlongFrames(Grid& grid, int32_t frameCount, int32_t rowCount)
{
    using P = detail::PointOf<Grid>;
    const int32_t frames = detail::UsedFrames(grid, frameCount);
    const int32_t rows = detail::UsedRows(grid, rowCount);
    for (int32_t i = 0; i < frames; ++i) {
        const P* c = rows > 0 ? &grid.At(i, 0) : nullptr;
        for (int32_t j = 1; j < rows; ++j) {
            if (c[j].X == kMissingValue && c[j - 1].X != kMissingValue)
                FillGapAlongFrame(grid, rows, i, j - 1);
        }
    }
}

// Pulls a run of along-frame filled values of `row`, which follows the unflagged measured point
// of frame `start`, halfway toward the straight line from that point to the first point after
// the run. The walk over the run skips the last two frames (an advance onto frame F-2 lands on
// frame 0 instead) and ends at the latest back at `start`. A walk that stops at once has no line
// to blend toward and changes nothing; so does a run that ends on a missing point. The blend
// covers frames start..count-start (count = the run's length), all flagged FilledAcrossFrames;
// when count-start is below start nothing is blended. Stored models were patched with exactly
// this range, so it is kept.
template <class Grid>
void FillGapAcrossFrames(Grid& grid, int32_t frameCount, int32_t start, int32_t row)
{
    const int32_t frames = detail::UsedFrames(grid, frameCount);
    if (start < 0 || start >= frames || row < 0 || row >= grid.rows)
        return;
    int32_t e = start + 1;
    int32_t count = 0;
    // The count limit only guards against a row flagged all round, which the callers never pass.
    while (e < frames - 2 && count < frames && grid.At(e, row).FilledInFrame == 1 &&
           grid.At(e, row).FilledAcrossFrames == 0) {
        ++e;
        ++count;
        if (e == frames - 2)
            e = 0;
    }
    if (count == 0)
        return;
    const double end = grid.At(e, row).X;
    if (end == kMissingValue)
        return;
    const double first = grid.At(start, row).X;
    const double slope = (end - first) / static_cast<double>(count);
    const int32_t last = std::min(count - start, frames - 1);
    for (int32_t j = start; j <= last; ++j) {
        auto& p = grid.At(j, row);
        p.X = (p.X + first + static_cast<double>(j - start) * slope) / 2.0;
        p.FilledAcrossFrames = 1;
    }
}

// Blends the along-frame fills across frames: for frames 1..F-1 and each row, a point filled
// along its frame (and not yet across) whose frame before holds an unflagged measured point
// starts a run. No run starts in the last frame and wraps into frame 0.
template <class Grid> void FillAcrossFrames(Grid& grid, int32_t frameCount, int32_t rowCount)
{
    using P = detail::PointOf<Grid>;
    const int32_t frames = detail::UsedFrames(grid, frameCount);
    const int32_t rows = detail::UsedRows(grid, rowCount);
    if (rows == 0)
        return;
    for (int32_t i = 1; i < frames; ++i) {
        const P* c = &grid.At(i, 0);
        const P* before = &grid.At(i - 1, 0);
        for (int32_t r = 0; r < rows; ++r) {
            if (c[r].FilledInFrame == 1 && c[r].FilledAcrossFrames == 0 &&
                before[r].X != kMissingValue && before[r].FilledInFrame == 0 &&
                before[r].FilledAcrossFrames == 0)
                FillGapAcrossFrames(grid, frames, i - 1, r);
        }
    }
}

// Both patch passes: along frames first, then across frames, which picks its runs by the
// along-frame flags.
template <class Grid> void PatchGrid(Grid& grid, int32_t frameCount, int32_t rowCount)
{
    FillAlongFrames(grid, frameCount, rowCount);
    FillAcrossFrames(grid, frameCount, rowCount);
}

} // namespace gridkernels

} // namespace geometry
