#include "platform/video/PictureAdjust.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

namespace platform {

namespace {

// Luma weights of the red, green and blue values (the television standard's).
constexpr double kRedWeight = 0.299;
constexpr double kGreenWeight = 0.587;
constexpr double kBlueWeight = 0.114;

// The same weights in 16-bit fixed point, summing to exactly 1 so white stays 255.
constexpr int32_t kRedWeightFixed = 19595;
constexpr int32_t kGreenWeightFixed = 38470;
constexpr int32_t kBlueWeightFixed = 7471;

constexpr int kFixedShift = 16;
constexpr int32_t kFixedHalf = 1 << (kFixedShift - 1);

constexpr int kBrightnessLimit = 256;
constexpr int kContrastLimit = 128;
constexpr int kSaturationLimit = 256;
constexpr int kHueLimit = 256;

using ValueTable = std::array<uint8_t, 256>;

// out[i] = sum over j of m[3 * i + j] * in[j], both in byte order blue, green, red; 16-bit fixed
// point.
using ColourMatrix = std::array<int32_t, 9>;

struct Rgb {
    double red = 0;
    double green = 0;
    double blue = 0;
};

uint8_t ToByte(long value)
{
    return static_cast<uint8_t>(std::clamp(value, 0L, 255L));
}

// A frame the adjustments can walk without reading past its pixels.
bool Usable(const VideoFrame& frame)
{
    return !frame.Empty() && frame.pixels.size() >= static_cast<std::size_t>(frame.width) *
                                                        static_cast<std::size_t>(frame.height) * 3u;
}

std::size_t RowBytes(const VideoFrame& frame)
{
    return static_cast<std::size_t>(frame.width) * 3u;
}

std::size_t FrameBytes(const VideoFrame& frame)
{
    return RowBytes(frame) * static_cast<std::size_t>(frame.height);
}

// Top-down, each row only needs itself and the untouched row below, so no copy is needed.
void BlendFields(VideoFrame& frame)
{
    const std::size_t rowBytes = RowBytes(frame);
    for (int32_t y = 0; y + 1 < frame.height; ++y) {
        uint8_t* row = frame.Row(y);
        const uint8_t* below = frame.Row(y + 1);
        for (std::size_t i = 0; i < rowBytes; ++i)
            row[i] = static_cast<uint8_t>((row[i] + below[i] + 1) / 2);
    }
}

void FlipLeftRight(VideoFrame& frame)
{
    for (int32_t y = 0; y < frame.height; ++y) {
        uint8_t* left = frame.Row(y);
        uint8_t* right = left + RowBytes(frame) - 3u;
        for (; left < right; left += 3, right -= 3)
            std::swap_ranges(left, left + 3, right);
    }
}

void FlipUpsideDown(VideoFrame& frame)
{
    const std::size_t rowBytes = RowBytes(frame);
    for (int32_t top = 0, bottom = frame.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(frame.Row(top), frame.Row(top) + rowBytes, frame.Row(bottom));
}

double ContrastFactor(int contrast)
{
    const int c = std::clamp(contrast, -kContrastLimit, kContrastLimit);
    return c <= 0 ? (kContrastLimit + c) / double{kContrastLimit}
                  : 1.0 + 3.0 * c / double{kContrastLimit};
}

// Contrast, then brightness, each ending in 0..255 as two stages of a picture chain would.
ValueTable ToneTable(int contrast, int brightness)
{
    const double factor = ContrastFactor(contrast);
    const long offset = std::lround(std::clamp(brightness, -kBrightnessLimit, kBrightnessLimit) *
                                    255.0 / kBrightnessLimit);
    ValueTable table{};
    for (int v = 0; v < 256; ++v) {
        const uint8_t contrasted = ToByte(std::lround(128.0 + (v - 128) * factor));
        table[static_cast<std::size_t>(v)] = ToByte(contrasted + offset);
    }
    return table;
}

void ApplyTable(const ValueTable& table, VideoFrame& frame)
{
    uint8_t* p = frame.pixels.data();
    uint8_t* const end = p + FrameBytes(frame);
    for (; p != end; ++p)
        *p = table[*p];
}

// The colour with its chroma (in the blue-difference / red-difference plane) scaled by `gain`
// and turned by `angle` radians, its luma kept.
Rgb TurnChroma(Rgb c, double gain, double angle)
{
    const double luma = kRedWeight * c.red + kGreenWeight * c.green + kBlueWeight * c.blue;
    const double blueScale = 2.0 * (1.0 - kBlueWeight);
    const double redScale = 2.0 * (1.0 - kRedWeight);
    const double cb = (c.blue - luma) / blueScale;
    const double cr = (c.red - luma) / redScale;
    const double turnedCb = gain * (std::cos(angle) * cb - std::sin(angle) * cr);
    const double turnedCr = gain * (std::sin(angle) * cb + std::cos(angle) * cr);
    Rgb out;
    out.red = luma + turnedCr * redScale;
    out.blue = luma + turnedCb * blueScale;
    out.green = (luma - kRedWeight * out.red - kBlueWeight * out.blue) / kGreenWeight;
    return out;
}

int32_t ToFixed(double value)
{
    return static_cast<int32_t>(std::lround(value * (1 << kFixedShift)));
}

// The chroma change is linear in the colour, so it is one matrix: its columns are what it makes
// of pure blue, green and red.
ColourMatrix MakeColourMatrix(int saturation, int hue)
{
    const double gain =
        (kSaturationLimit + std::clamp(saturation, -kSaturationLimit, kSaturationLimit)) /
        double{kSaturationLimit};
    const double angle = std::clamp(hue, -kHueLimit, kHueLimit) * std::numbers::pi / kHueLimit;
    const std::array<Rgb, 3> units{Rgb{0, 0, 1}, Rgb{0, 1, 0}, Rgb{1, 0, 0}};
    ColourMatrix m{};
    for (std::size_t j = 0; j < 3; ++j) {
        const Rgb column = TurnChroma(units[j], gain, angle);
        m[0 + j] = ToFixed(column.blue);
        m[3 + j] = ToFixed(column.green);
        m[6 + j] = ToFixed(column.red);
    }
    return m;
}

uint8_t FixedToByte(int32_t fixed)
{
    const int32_t value = (fixed + kFixedHalf) >> kFixedShift;
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// Each matrix coefficient times every byte value: a lookup per term instead of a multiply.
using ProductTables = std::array<std::array<int32_t, 256>, 9>;

void ApplyMatrix(const ColourMatrix& m, VideoFrame& frame)
{
    ProductTables t;
    for (std::size_t k = 0; k < t.size(); ++k)
        for (int32_t v = 0; v < 256; ++v)
            t[k][static_cast<std::size_t>(v)] = m[k] * v;
    uint8_t* p = frame.pixels.data();
    uint8_t* const end = p + FrameBytes(frame);
    for (; p != end; p += 3) {
        const uint8_t b = p[0];
        const uint8_t g = p[1];
        const uint8_t r = p[2];
        p[0] = FixedToByte(t[0][b] + t[1][g] + t[2][r]);
        p[1] = FixedToByte(t[3][b] + t[4][g] + t[5][r]);
        p[2] = FixedToByte(t[6][b] + t[7][g] + t[8][r]);
    }
}

void MakeGray(VideoFrame& frame)
{
    uint8_t* p = frame.pixels.data();
    uint8_t* const end = p + FrameBytes(frame);
    for (; p != end; p += 3) {
        const int32_t luma = (kBlueWeightFixed * p[0] + kGreenWeightFixed * p[1] +
                              kRedWeightFixed * p[2] + kFixedHalf) >>
                             kFixedShift;
        p[0] = p[1] = p[2] = static_cast<uint8_t>(luma);
    }
}

void Invert(VideoFrame& frame)
{
    uint8_t* p = frame.pixels.data();
    uint8_t* const end = p + FrameBytes(frame);
    for (; p != end; ++p)
        *p = static_cast<uint8_t>(255 - *p);
}

} // namespace

bool PictureSettings::Neutral() const
{
    return brightness == 0 && contrast == 0 && saturation == 0 && hue == 0 && !grayScale &&
           !invertColors && !flipHorizontal && !flipVertical && !deinterlace;
}

void ApplyPictureSettings(const PictureSettings& settings, VideoFrame& frame)
{
    if (settings.Neutral() || !Usable(frame))
        return;
    if (settings.deinterlace)
        BlendFields(frame);
    if (settings.flipHorizontal)
        FlipLeftRight(frame);
    if (settings.flipVertical)
        FlipUpsideDown(frame);
    if (settings.contrast != 0 || settings.brightness != 0)
        ApplyTable(ToneTable(settings.contrast, settings.brightness), frame);
    if (settings.saturation != 0 || settings.hue != 0)
        ApplyMatrix(MakeColourMatrix(settings.saturation, settings.hue), frame);
    if (settings.grayScale)
        MakeGray(frame);
    if (settings.invertColors)
        Invert(frame);
}

} // namespace platform
