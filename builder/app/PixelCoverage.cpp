#include "builder/app/PixelCoverage.h"

#include <algorithm>

namespace builder {

namespace {

// Bounds reaching more pixel centres than this are kept without a look at each centre.
constexpr double kMostCentresTested = 16;

// Pixel coordinates of a corner, or false when it lies at or behind the eye.
struct Projector {
    // Rows x, y and w of the matrix, x and y already scaled to pixels.
    std::array<double, 4> x{}, y{}, w{};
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
        }
        parallel = w[0] == 0 && w[1] == 0 && w[2] == 0 && w[3] == 1;
    }

    bool Project(const float* corner, double& px, double& py) const
    {
        const double cx = corner[0], cy = corner[1], cz = corner[2];
        px = x[0] * cx + x[1] * cy + x[2] * cz + x[3];
        py = y[0] * cx + y[1] * cy + y[2] * cz + y[3];
        if (parallel)
            return true;
        const double cw = w[0] * cx + w[1] * cy + w[2] * cz + w[3];
        if (!(cw > 1e-9))
            return false;
        px /= cw;
        py /= cw;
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

bool MayCover(const float* corners, const Projector& projector, int width, int height)
{
    std::array<double, 3> sx{}, sy{};
    for (std::size_t k = 0; k < 3; ++k)
        if (!projector.Project(corners + 3 * k, sx[k], sy[k]))
            return true;
    int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    if (!CentreRange(std::min({sx[0], sx[1], sx[2]}) - kCoverageSlack,
                     std::max({sx[0], sx[1], sx[2]}) + kCoverageSlack, width, i0, i1) ||
        !CentreRange(std::min({sy[0], sy[1], sy[2]}) - kCoverageSlack,
                     std::max({sy[0], sy[1], sy[2]}) + kCoverageSlack, height, j0, j1))
        return false; // no centre within reach, or all of them outside the picture
    if (static_cast<double>(i1 - i0 + 1) * (j1 - j0 + 1) > kMostCentresTested)
        return true;
    const double area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i)
            if (NearCentre(sx, sy, area, i + 0.5, j + 0.5))
                return true;
    return false;
}

} // namespace

void AppendCoveringTriangles(const float* vertices, int32_t first, int32_t end,
                             const PixelMapping& mapping, std::vector<uint32_t>& corners)
{
    const Projector projector(mapping);
    for (int32_t t = first; t < end; ++t) {
        if (!MayCover(vertices + 9 * static_cast<std::size_t>(t), projector, mapping.width,
                      mapping.height))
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

} // namespace builder
