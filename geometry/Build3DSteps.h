#pragma once

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/ParallelFor.h"
#include "geometry/NothingValue.h"

namespace geometry {

// The 3D build: turns the raw laser values of a point grid into 3D coordinates, in place.
//
// A raw value is the image column where the laser line crossed a camera row. Its distance from
// the turntable axis column, divided by the sine of the camera-to-laser angle, is the radius of
// the surface point; the frame's turntable angle turns that radius into x and z. Afterwards, for
// a present point of frame i: X = r cos a_i, Z = r sin a_i, with r = (raw - CenterMark) /
// sin(CameraAngle) and a_i the turntable angle of the frame in degrees; all in image pixels.
// The row index stays the vertical coordinate and is not stored in the point. Missing points
// (X = -10000) keep -10000 in X and Z.
//
// The three steps are templates over the grid so the builder's grid of ScanPoint records and the
// scanner's lighter grid of MapPoint records run the very same arithmetic. A grid type needs
// At(frame, row) returning a point with double fields X and Z. Every step touches frames
// 0..frameCount-1 and rows 0..rowCount-1 only, which the grid must hold, and runs its frames on
// `threads` threads (kAllCores: every core) with results identical to one thread's, since each
// point is computed from itself alone.

// True when the sine of `cameraAngle` degrees is not zero, that is, the angle is no multiple of
// 180; only then can DivideByCameraSine run.
bool CameraAngleUsable(int32_t cameraAngle);

// sin(cameraAngle degrees) in extended precision, evaluated as sin(pi / (180 / angle)) with pi as
// an extended constant. The rounding of that form is part of the stored coordinates, so both
// programs compute it this one way. Precondition: CameraAngleUsable(cameraAngle).
long double CameraSine(int32_t cameraAngle);

// Turntable angles of frames 0..frameCount-1 in degrees: 0 for frame 0, then each the previous
// plus angleStep. The running sum (not i * angleStep) is what stored models were built with;
// its rounding shows in the last digits of the coordinates.
std::vector<double> AccumulatedFrameAngles(int32_t frameCount, double angleStep);

// X := X - centerMark for every present point (exactly 0 when they are equal). `grid` is in/out.
template <class Grid>
void SubtractCenterMark(Grid& grid, int32_t frameCount, int32_t rowCount, int32_t centerMark,
                        unsigned threads = common::kAllCores);

// X := X / CameraSine(cameraAngle) for every present point; the quotient is taken in extended
// precision and rounded once to double. Precondition: CameraAngleUsable(cameraAngle).
// `grid` is in/out.
template <class Grid>
void DivideByCameraSine(Grid& grid, int32_t frameCount, int32_t rowCount, int32_t cameraAngle,
                        unsigned threads = common::kAllCores);

// Turns each frame's radii round the turntable axis and returns AngleStep = 360 / frameCount.
// Frame i has the angle a = AccumulatedFrameAngles(...)[i]. Where a is 0, Z := 0 and X stays;
// otherwise, with t = pi / (180 / a) radians, Z := X sin t and then X := X cos t, both from the
// value before the turn. Precondition: frameCount > 0. `grid` is in/out.
template <class Grid>
double RotateFrames(Grid& grid, int32_t frameCount, int32_t rowCount,
                    unsigned threads = common::kAllCores);

// ---------------------------------------------------------------------------------------------
// Template definitions (each program instantiates them for its own grid).

namespace build3d_detail {

// pi to the precision of the x87 extended format, so the camera sine keeps its extra digits.
inline constexpr long double kPiExtended = 3.14159265358979323846264338327950288L;
inline constexpr double kPi = 3.14159265358979323846;

// Runs fn(point) for every present point of frames 0..frameCount-1, rows 0..rowCount-1, one
// frame per work item.
template <class Grid, class Fn>
void ForEachPresentPoint(Grid& grid, int32_t frameCount, int32_t rowCount, unsigned threads,
                         Fn&& fn)
{
    common::ParallelFor(frameCount, threads, [&](int64_t firstFrame, int64_t endFrame) {
        for (auto frame = static_cast<int32_t>(firstFrame); frame < endFrame; ++frame) {
            for (int32_t row = 0; row < rowCount; ++row) {
                auto& point = grid.At(frame, row);
                if (point.X != kNothingValue)
                    fn(point);
            }
        }
    });
}

} // namespace build3d_detail

template <class Grid>
void SubtractCenterMark(Grid& grid, int32_t frameCount, int32_t rowCount, int32_t centerMark,
                        unsigned threads)
{
    const double mark = centerMark;
    build3d_detail::ForEachPresentPoint(grid, frameCount, rowCount, threads,
                                        [mark](auto& point) { point.X = point.X - mark; });
}

template <class Grid>
void DivideByCameraSine(Grid& grid, int32_t frameCount, int32_t rowCount, int32_t cameraAngle,
                        unsigned threads)
{
    assert(CameraAngleUsable(cameraAngle) && "a camera angle with sine 0 has no radius");
    const long double sine = CameraSine(cameraAngle);
    build3d_detail::ForEachPresentPoint(grid, frameCount, rowCount, threads, [sine](auto& point) {
        point.X = static_cast<double>(static_cast<long double>(point.X) / sine);
    });
}

template <class Grid>
double RotateFrames(Grid& grid, int32_t frameCount, int32_t rowCount, unsigned threads)
{
    assert(frameCount > 0 && "a scan without frames has no turntable step");
    const double angleStep = 360.0 / frameCount;
    // The angles are a running sum, so they are fixed one after another before the frames,
    // which no longer depend on each other, are turned in parallel.
    const std::vector<double> angles = AccumulatedFrameAngles(frameCount, angleStep);
    common::ParallelFor(frameCount, threads, [&](int64_t firstFrame, int64_t endFrame) {
        for (auto frame = static_cast<int32_t>(firstFrame); frame < endFrame; ++frame) {
            const double a = angles[static_cast<std::size_t>(frame)];
            const double t = a == 0.0 ? 0.0 : build3d_detail::kPi / (180.0 / a);
            const double sinT = std::sin(t);
            const double cosT = std::cos(t);
            for (int32_t row = 0; row < rowCount; ++row) {
                auto& point = grid.At(frame, row);
                if (point.X == kNothingValue)
                    continue;
                if (a == 0.0) {
                    point.Z = 0.0;
                } else {
                    const double radius = point.X;
                    point.Z = radius * sinT;
                    point.X = radius * cosT;
                }
            }
        }
    });
    return angleStep;
}

} // namespace geometry
