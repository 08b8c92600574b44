#include "geometry/PixelCoverage.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>

namespace geometry {

namespace {

// Bounds reaching more pixel centres than this are kept without a look at each centre.
constexpr double kMostCentresTested = 16;

// Pixel coordinates and depth (normalised device z) of a corner, or false when it lies at or
// behind the eye.
struct Projector {
    // Rows x, y, z and w of the matrix, x and y already scaled to pixels.
    std::array<double, 4> x{}, y{}, z{}, w{};
    bool parallel = false;

    explicit Projector(const PixelMapping& mapping)
    {
        const auto& m = mapping.modelToClip;
        const double halfWidth = 0.5 * mapping.width, halfHeight = 0.5 * mapping.height;
        for (std::size_t col = 0; col < 4; ++col) {
            w[col] = m[col * 4 + 3];
            // pixel = (clip / w + 1) * half = (clip * half + w * half) / w
            x[col] = (m[col * 4] + w[col]) * halfWidth;
            y[col] = (m[col * 4 + 1] + w[col]) * halfHeight;
            z[col] = m[col * 4 + 2];
        }
        parallel = w[0] == 0 && w[1] == 0 && w[2] == 0 && w[3] == 1;
    }

    bool Project(const float* corner, double& px, double& py, double& pz) const
    {
        const double cx = corner[0], cy = corner[1], cz = corner[2];
        px = x[0] * cx + x[1] * cy + x[2] * cz + x[3];
        py = y[0] * cx + y[1] * cy + y[2] * cz + y[3];
        pz = z[0] * cx + z[1] * cy + z[2] * cz + z[3];
        if (parallel)
            return true;
        const double cw = w[0] * cx + w[1] * cy + w[2] * cz + w[3];
        if (!(cw > 1e-9))
            return false;
        px /= cw;
        py /= cw;
        pz /= cw;
        return true;
    }
};

// Squared distance from (px, py) to the segment from a to b.
double SegmentDistance2(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    const double t =
        length2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0) : 0.0;
    const double ex = ax + t * dx - px, ey = ay + t * dy - py;
    return ex * ex + ey * ey;
}

// True when the pixel centre (px, py) lies inside the triangle or within the slack of it.
bool NearCentre(const std::array<double, 3>& sx, const std::array<double, 3>& sy, double area,
                double px, double py)
{
    const double e0 = (sx[1] - sx[0]) * (py - sy[0]) - (sy[1] - sy[0]) * (px - sx[0]);
    const double e1 = (sx[2] - sx[1]) * (py - sy[1]) - (sy[2] - sy[1]) * (px - sx[1]);
    const double e2 = (sx[0] - sx[2]) * (py - sy[2]) - (sy[0] - sy[2]) * (px - sx[2]);
    if (area != 0 && ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)))
        return true;
    const double nearest = std::min({SegmentDistance2(px, py, sx[0], sy[0], sx[1], sy[1]),
                                     SegmentDistance2(px, py, sx[1], sy[1], sx[2], sy[2]),
                                     SegmentDistance2(px, py, sx[2], sy[2], sx[0], sy[0])});
    return nearest <= kCoverageSlack * kCoverageSlack;
}

// The centres a range of pixel coordinates reaches: those i with lo <= i + 0.5 <= hi, kept
// inside [0, count). False when there are none. Plain integer conversions stand in for floor
// and ceil, which are library calls on the baseline instruction set.
bool CentreRange(double lo, double hi, int count, int& first, int& last)
{
    lo -= 0.5;
    hi -= 0.5;
    if (!(hi >= 0 && lo <= count - 1.0))
        return false; // also for NaN
    lo = std::max(lo, 0.0);
    hi = std::min(hi, count - 1.0);
    first = static_cast<int>(lo);
    first += first < lo ? 1 : 0;
    last = static_cast<int>(hi);
    return first <= last;
}

// A triangle's corners in pixels, with their depths.
struct ScreenTriangle {
    std::array<double, 3> sx{}, sy{}, sz{};

    // False when a corner lies at or behind the eye.
    bool Project(const float* corners, const Projector& projector)
    {
        for (std::size_t k = 0; k < 3; ++k)
            if (!projector.Project(corners + 3 * k, sx[k], sy[k], sz[k]))
                return false;
        return true;
    }

    double Area() const
    {
        return (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    }

    // The pixel centres its bounds, widened by `slack`, reach; false when none.
    bool Centres(double slack, int width, int height, int& i0, int& i1, int& j0, int& j1) const
    {
        return CentreRange(std::min({sx[0], sx[1], sx[2]}) - slack,
                           std::max({sx[0], sx[1], sx[2]}) + slack, width, i0, i1) &&
               CentreRange(std::min({sy[0], sy[1], sy[2]}) - slack,
                           std::max({sy[0], sy[1], sy[2]}) + slack, height, j0, j1);
    }
};

// ---------------------------------------------------------------------------------------------
// Depths

// Recording stops at bounds reaching more centres than this: a triangle that large is rare in
// a model of small triangles, and a few of them cannot hide much.
constexpr int kMostCentresRecorded = 1024;

// A depth behind a recorded one by no more than this may still win the depth test: the depth
// buffer keeps 24 bits (a step of 2^-23 in device z), and OpenGL computes in floats.
constexpr double kDepthSlack = 1e-5;

// A centre no triangle recorded.
constexpr uint32_t kNothingRecorded = 0xffffffffu;

// Floats in an order that unsigned comparison keeps: negative ones flipped whole, positive ones
// with the sign bit set.
uint32_t DepthKey(float depth)
{
    const auto bits = std::bit_cast<uint32_t>(depth);
    return (bits & 0x80000000u) != 0 ? ~bits : (bits | 0x80000000u);
}

float KeyDepth(uint32_t key)
{
    const uint32_t bits = (key & 0x80000000u) != 0 ? (key & 0x7fffffffu) : ~key;
    return std::bit_cast<float>(bits);
}

// The smallest float not below `depth`.
float FloatAtOrAbove(double depth)
{
    const auto rounded = static_cast<float>(depth);
    return rounded >= depth ? rounded : std::nextafter(rounded, std::numeric_limits<float>::max());
}

// True when OpenGL surely draws the triangle at every pixel centre whose edge values all exceed
// `room`: each edge's room is OpenGL's snapping of a corner, grown where the opposite corner
// lies beyond the edge's ends (a snapped edge turns about its ends, and moves most far from
// them). The room is in edge values: pixels times the edge's length. False when the triangle
// has no area or could be clipped in depth.
bool SureRoom(const ScreenTriangle& t, double snap, std::array<double, 3>& room)
{
    for (double depth : t.sz)
        if (!(std::abs(depth) < 1 - kDepthSlack))
            return false;
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t b = (k + 1) % 3, c = (k + 2) % 3;
        const double dx = t.sx[b] - t.sx[k], dy = t.sy[b] - t.sy[k];
        const double length2 = dx * dx + dy * dy;
        if (!(length2 > 0))
            return false;
        const double along = ((t.sx[c] - t.sx[k]) * dx + (t.sy[c] - t.sy[k]) * dy) / length2;
        const double beyond = std::max({0.0, -along, along - 1});
        room[k] = snap * (1 + 2 * beyond) * std::sqrt(length2);
    }
    return true;
}

void RecordTriangle(const float* corners, const Projector& projector, NearestDepths& depths,
                    double snap)
{
    ScreenTriangle t;
    std::array<double, 3> room{};
    int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    // The cheap tests first: most triangles of a large model reach no centre at all.
    if (!t.Project(corners, projector) ||
        !t.Centres(0, depths.width, depths.height, i0, i1, j0, j1) ||
        (i1 - i0 + 1) * (j1 - j0 + 1) > kMostCentresRecorded)
        return;
    const double area = t.Area();
    if (area == 0 || !SureRoom(t, snap, room))
        return;
    // Edge values positive inside, whichever way the triangle is wound.
    const double inside = area > 0 ? 1 : -1;
    const uint32_t key = DepthKey(FloatAtOrAbove(std::max({t.sz[0], t.sz[1], t.sz[2]})));
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const double px = i + 0.5, py = j + 0.5;
            bool sure = true;
            for (std::size_t k = 0; k < 3 && sure; ++k) {
                const std::size_t b = (k + 1) % 3;
                const double edge =
                    (t.sx[b] - t.sx[k]) * (py - t.sy[k]) - (t.sy[b] - t.sy[k]) * (px - t.sx[k]);
                sure = inside * edge > room[k];
            }
            if (!sure)
                continue;
            std::atomic_ref<uint32_t> slot(
                depths.keys[static_cast<std::size_t>(j) * depths.width + i]);
            uint32_t held = slot.load(std::memory_order_relaxed);
            while (key < held &&
                   !slot.compare_exchange_weak(held, key, std::memory_order_relaxed)) {
            }
        }
}

// True when the centre holds a recorded depth that `nearest` (the triangle's smallest) lies
// surely behind.
bool HiddenAt(const NearestDepths& depths, int i, int j, double nearest)
{
    const uint32_t key = depths.keys[static_cast<std::size_t>(j) * depths.width + i];
    return key != kNothingRecorded && nearest > KeyDepth(key) + kDepthSlack;
}

// ---------------------------------------------------------------------------------------------
// Coverage

bool MayCover(const float* corners, const Projector& projector, int width, int height,
              const NearestDepths* depths)
{
    ScreenTriangle t;
    if (!t.Project(corners, projector))
        return true;
    int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    if (!t.Centres(kCoverageSlack, width, height, i0, i1, j0, j1))
        return false; // no centre within reach, or all of them outside the picture
    if (static_cast<double>(i1 - i0 + 1) * (j1 - j0 + 1) > kMostCentresTested)
        return true;
    const double area = t.Area();
    const double nearest = std::min({t.sz[0], t.sz[1], t.sz[2]});
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i)
            if (NearCentre(t.sx, t.sy, area, i + 0.5, j + 0.5) &&
                (depths == nullptr || !HiddenAt(*depths, i, j, nearest)))
                return true;
    return false;
}

} // namespace

void ClearNearestDepths(const PixelMapping& mapping, NearestDepths& depths)
{
    depths.width = std::max(mapping.width, 0);
    depths.height = std::max(mapping.height, 0);
    depths.keys.assign(static_cast<std::size_t>(depths.width) * depths.height, kNothingRecorded);
}

void RecordNearestDepths(const float* vertices, int32_t first, int32_t end,
                         const PixelMapping& mapping, NearestDepths& depths)
{
    if (depths.width != mapping.width || depths.height != mapping.height)
        return;
    const Projector projector(mapping);
    for (int32_t t = first; t < end; ++t)
        RecordTriangle(vertices + 9 * static_cast<std::size_t>(t), projector, depths,
                       depths.cornerSnap);
}

void AppendCoveringTriangles(const float* vertices, int32_t first, int32_t end,
                             const PixelMapping& mapping, std::vector<uint32_t>& corners,
                             const NearestDepths* depths)
{
    if (depths != nullptr && (depths->width != mapping.width || depths->height != mapping.height))
        depths = nullptr;
    const Projector projector(mapping);
    for (int32_t t = first; t < end; ++t) {
        if (!MayCover(vertices + 9 * static_cast<std::size_t>(t), projector, mapping.width,
                      mapping.height, depths))
            continue;
        const auto base = static_cast<uint32_t>(3 * t);
        corners.push_back(base);
        corners.push_back(base + 1);
        corners.push_back(base + 2);
    }
}

PixelMapping MappingFromMatrices(const std::array<float, 16>& projection,
                                 const std::array<float, 16>& modelview, int width, int height)
{
    PixelMapping mapping;
    for (std::size_t col = 0; col < 4; ++col)
        for (std::size_t row = 0; row < 4; ++row) {
            double sum = 0;
            for (std::size_t k = 0; k < 4; ++k)
                sum += double{projection[k * 4 + row]} * modelview[col * 4 + k];
            mapping.modelToClip[col * 4 + row] = sum;
        }
    mapping.width = width;
    mapping.height = height;
    return mapping;
}

} // namespace geometry
