#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/ParallelFor.h"

namespace geometry {

// The point grid both programs keep of a scan, frame by row, and its storage.

// Room beyond the used rows and frames that the algorithms' neighbour lookups may touch.
inline constexpr int32_t kGridMargin = 10;

// Allocates like std::allocator but leaves new elements unwritten when they are default
// constructed: a model of a full scan is half a gigabyte and its grid fifty megabytes, and
// writing them on one thread (the first touch of every page) costs more than the computation
// on them. FillOnAllCores then writes the entries on every core. The element types are plain
// records (trivially copyable and destructible), so their storage may be used without running
// their initialisers first.
template <class T> struct UninitializedAllocator : std::allocator<T> {
    template <class U> struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U> UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U> void construct(U*) noexcept
    {
        static_assert(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>);
    }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The storage of grids and model arrays. Note: resize(n) without a value leaves the new entries
// unwritten (FillOnAllCores relies on it); everywhere else pass the value, resize(n, T{}), or
// use assign(n, value).
template <class T> using UninitializedArray = std::vector<T, UninitializedAllocator<T>>;

// Makes `array` hold `count` copies of `value`, written by every core.
template <class T>
void FillOnAllCores(UninitializedArray<T>& array, std::size_t count, const T& value)
{
    array.resize(count);
    common::ParallelFor(static_cast<int64_t>(count), common::kAllCores,
                        [&array, &value](int64_t begin, int64_t end) {
                            std::fill(array.begin() + begin, array.begin() + end, value);
                        });
}

// A frame-by-row array of grid points, frame index first. `frames` and `rows` are the
// allocated sizes (with margins); FrameCount and RowCount in the header say how much is used.
template <class Point> struct FrameRowGrid {
    int32_t frames = 0;
    int32_t rows = 0;
    UninitializedArray<Point> points;

    Point& At(int32_t frame, int32_t row) { return points[Index(frame, row)]; }
    const Point& At(int32_t frame, int32_t row) const { return points[Index(frame, row)]; }
    std::size_t Index(int32_t frame, int32_t row) const
    {
        return static_cast<std::size_t>(frame) * static_cast<std::size_t>(rows) +
               static_cast<std::size_t>(row);
    }
};

} // namespace geometry
