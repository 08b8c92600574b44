/*
 * Helpers for tests that build small frames and read them back. Put and Get address pixel x of row
 * y at byte 3 * x, and Get reads the bytes in blue-green-red order. MakeGrid returns an empty
 * MapGrid.
 */
#pragma once

#include <cstdint>

#include "scanner/acquisition/compute/msrFrameBitmap.h"
#include "scanner/acquisition/compute/msrRecordMapsPM.h"
#include "scanner/rigsim/SyntheticRig.h"

namespace scanner {

// Small helpers for building and probing test frames.

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};

inline void Put(FrameBitmap& f, int32_t x, int32_t y, Rgb c)
{
    SetPixel(f.Row(y) + 3 * x, static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green),
             static_cast<uint8_t>(c.blue));
}

inline Rgb Get(const FrameBitmap& f, int32_t x, int32_t y)
{
    const uint8_t* p = f.Row(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

// A grey pixel of brightness 3 * level.
inline Rgb Grey(int level)
{
    return {level, level, level};
}

inline MapGrid MakeGrid(int32_t frames, int32_t rows)
{
    MapGrid grid;
    grid.frames = frames;
    grid.rows = rows;
    // Holds one default MapPoint per frame and row. The product is taken in std::size_t, so frames
    // * rows cannot overflow int32_t.
    grid.points.assign(static_cast<std::size_t>(frames) * static_cast<std::size_t>(rows),
                       MapPoint{});
    return grid;
}

} // namespace scanner
