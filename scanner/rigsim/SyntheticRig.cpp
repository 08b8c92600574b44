#include "scanner/rigsim/SyntheticRig.h"

#include <algorithm>
#include <cmath>

namespace scanner {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Turntable angle of a frame, radians.
double FrameAngle(const RigSettings& s, int32_t frame)
{
    return frame * (2.0 * kPi / s.frames);
}

// The object's axis in lab coordinates for a frame: the offset turned back by the frame angle,
// since the turntable carries the object round.
void AxisInLab(const RigSettings& s, int32_t frame, double& cx, double& cz)
{
    const double a = FrameAngle(s, frame);
    cx = s.offsetX * std::cos(a) + s.offsetZ * std::sin(a);
    cz = -s.offsetX * std::sin(a) + s.offsetZ * std::cos(a);
}

uint8_t ToByte(double v)
{
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

uint8_t* PixelAt(RigImage& image, int32_t x, int32_t y)
{
    return image.Row(y) + static_cast<std::size_t>(x) * 3u;
}

RigImage MakeImage(const RigSettings& s)
{
    return common::MakeFrame(s.width, s.height);
}

} // namespace

std::optional<double> RigRadius(const RigSettings& s, int32_t row)
{
    if (row < s.topRow || row > s.bottomRow)
        return std::nullopt;
    return s.baseRadius + s.waveAmplitude * std::sin(2.0 * kPi * (row - s.topRow) / s.wavePeriod);
}

std::optional<double> RigLaserColumn(const RigSettings& s, int32_t frame, int32_t row)
{
    const std::optional<double> r = RigRadius(s, row);
    if (!r)
        return std::nullopt;
    double cx = 0;
    double cz = 0;
    AxisInLab(s, frame, cx, cz);
    const double inside = *r * *r - cz * cz;
    if (inside <= 0)
        return std::nullopt;
    // The laser plane runs from the axis along +x; the camera sees its outer crossing.
    const double rho = cx + std::sqrt(inside);
    return s.centerMark + rho * std::sin(s.cameraAngle * kPi / 180.0);
}

std::vector<RigLinePixel> RigLinePixels(const RigSettings& s, int32_t frame, int32_t row)
{
    std::vector<RigLinePixel> pixels;
    const std::optional<double> u = RigLaserColumn(s, frame, row);
    if (!u)
        return pixels;
    const int32_t h = s.lineHalfWidth;
    const auto centre = static_cast<int32_t>(std::floor(*u));
    for (int32_t k = centre - h; k <= centre + h + 1; ++k) {
        // Two columns of the frame's edge on each side are cleared by the speckle filter.
        if (k < 2 || k > s.width - 3)
            continue;
        const double d = k - *u;
        if (std::abs(d) >= h + 1)
            continue;
        const double f = std::cos(kPi * d / (2.0 * (h + 1)));
        const int red = static_cast<int>(std::lround(s.linePeak * f * f));
        if (red <= 0)
            continue;
        pixels.push_back({k, static_cast<uint8_t>(red), static_cast<uint8_t>(red / 4),
                          static_cast<uint8_t>(red / 8)});
    }
    return pixels;
}

std::optional<double> RigExpectedCentroid(const RigSettings& s, int32_t frame, int32_t row,
                                          int32_t threshold)
{
    int64_t weighted = 0;
    int64_t weights = 0;
    for (const RigLinePixel& p : RigLinePixels(s, frame, row)) {
        const int32_t b = p.red + p.green + p.blue;
        if (b > threshold) {
            weighted += int64_t{p.column} * b;
            weights += b;
        }
    }
    if (weights == 0)
        return std::nullopt;
    return static_cast<double>(weighted) / static_cast<double>(weights);
}

RigImage RenderLaserFrame(const RigSettings& s, int32_t frame)
{
    RigImage image = MakeImage(s);
    for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t x = 0; x < s.width; ++x) {
            // A faint fixed pattern, so no pass can take the background for uniform.
            const int v = (x * 5 + y * 3 + frame) % 9;
            uint8_t* p = PixelAt(image, x, y);
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>((v + 3) % 9);
            p[2] = static_cast<uint8_t>((v + 6) % 9);
        }
    }
    for (int32_t y = 0; y < s.height; ++y) {
        for (const RigLinePixel& lp : RigLinePixels(s, frame, y)) {
            uint8_t* p = PixelAt(image, lp.column, y);
            p[0] = lp.blue;
            p[1] = lp.green;
            p[2] = lp.red;
        }
    }
    if (s.speckleSpacing > 0) {
        for (int32_t y = s.speckleSpacing / 2 + 3; y < s.height - 3; y += s.speckleSpacing) {
            const std::optional<double> u = RigLaserColumn(s, frame, y);
            const int32_t half = s.width / 2;
            const auto hash = static_cast<int32_t>((y * 7919 + frame * 104729) % (half - 12));
            // On the half of the row away from the line, well clear of it.
            const bool lineOnRight = u && *u >= half;
            const int32_t x = lineOnRight ? 4 + hash : half + 6 + hash;
            if (x < 3 || x > s.width - 4)
                continue;
            uint8_t* p = PixelAt(image, x, y);
            p[0] = p[1] = p[2] = 200;
        }
    }
    return image;
}

RigImage RenderTextureFrame(const RigSettings& s, int32_t frame)
{
    RigImage image = MakeImage(s);
    std::fill(image.pixels.begin(), image.pixels.end(), uint8_t{40});
    const double theta = s.cameraAngle * kPi / 180.0;
    // Image-horizontal direction and the direction toward the camera, in the turntable plane.
    const double vx = std::sin(theta);
    const double vz = -std::cos(theta);
    const double tx = std::cos(theta);
    const double tz = std::sin(theta);
    const double a = FrameAngle(s, frame);
    double cx = 0;
    double cz = 0;
    AxisInLab(s, frame, cx, cz);
    const double axisColumn = s.centerMark + cx * vx + cz * vz;
    const double cosA = std::cos(a);
    const double sinA = std::sin(a);
    for (int32_t y = 0; y < s.height; ++y) {
        const std::optional<double> r = RigRadius(s, y);
        if (!r)
            continue;
        const double cosRow = std::cos(y / 30.0);
        const double sinRow = std::sin(y / 30.0);
        for (int32_t x = 0; x < s.width; ++x) {
            const double sx = (x - axisColumn) / *r;
            if (std::abs(sx) >= 1.0)
                continue;
            const double facing = std::sqrt(1.0 - sx * sx);
            const double nx = sx * vx + facing * tx;
            const double nz = sx * vz + facing * tz;
            // The surface pattern turns with the object. The normal is a unit vector, so its
            // turned parts are the cosine and sine of the pattern angle phi, and the pattern's
            // sin(3 phi) and cos(2 phi + y / 30) follow without trigonometry per pixel (the
            // simulated camera draws large frames at video rate).
            const double cosPhi = nx * cosA - nz * sinA;
            const double sinPhi = nx * sinA + nz * cosA;
            const double sin3Phi = sinPhi * (3.0 - 4.0 * sinPhi * sinPhi);
            const double cos2Phi = cosPhi * cosPhi - sinPhi * sinPhi;
            const double sin2Phi = 2.0 * sinPhi * cosPhi;
            const double cosGreen = cos2Phi * cosRow - sin2Phi * sinRow;
            const double shade = 0.35 + 0.65 * facing;
            uint8_t* p = PixelAt(image, x, y);
            p[2] = ToByte(40 + 180 * shade * (0.5 + 0.5 * sin3Phi));
            p[1] = ToByte(40 + 180 * shade * (0.5 + 0.5 * cosGreen));
            p[0] = ToByte(40 + 150 * shade * ((y / 16) % 2));
        }
    }
    return image;
}

} // namespace scanner
