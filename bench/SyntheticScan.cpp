#include "bench/SyntheticScan.h"

#include <cmath>
#include <numbers>

#include "common/RawScanFormat.h"

using namespace common;

namespace {

// Rows this close to the top or the bottom of the image see no object.
constexpr int32_t kEmptyBorderRows = 8;

bool InGap(const SyntheticScanSettings& s, int32_t frame, int32_t row)
{
    if (!s.withGaps)
        return false;
    // A run of rows missing in every 97th frame (a dark band the laser did not light) ...
    if (frame % 97 == 13 && row >= s.rows / 3 && row < s.rows / 3 + 25)
        return true;
    // ... and scattered single missing rows.
    return (static_cast<int64_t>(frame) * 7919 + static_cast<int64_t>(row) * 104729) % 1009 == 0;
}

} // namespace

double SyntheticRadius(const SyntheticScanSettings& s, int32_t row)
{
    if (s.shape == SyntheticShape::Cylinder)
        return s.radius;
    // A vase: a belly low down, a narrow neck and a flaring lip.
    const double t = static_cast<double>(row) / static_cast<double>(s.rows);
    return s.radius * (1.0 + 0.35 * std::sin(std::numbers::pi * 1.6 * t) + 0.1 * std::cos(9.0 * t));
}

std::optional<double> SyntheticLaserColumn(const SyntheticScanSettings& s, int32_t frame,
                                           int32_t row)
{
    if (row < kEmptyBorderRows || row >= s.rows - kEmptyBorderRows || InGap(s, frame, row))
        return std::nullopt;
    const double sine = std::sin(static_cast<double>(s.cameraAngle) * std::numbers::pi / 180.0);
    return s.centerMark + SyntheticRadius(s, row) * sine;
}

Status WriteSyntheticRawScan(const SyntheticScanSettings& s, const std::filesystem::path& target)
{
    RawScanHeaderFields header;
    header.ImageHeight = s.rows;
    header.ImageWidth = s.imageWidth;
    header.CameraAngle = s.cameraAngle;
    header.CenterMark = s.centerMark;
    header.FrameCount = s.frames;
    header.SourceName = "Synthetic Scan";
    for (int32_t frame = 0; frame < s.frames; ++frame)
        for (int32_t row = 0; row < s.rows; ++row)
            header.PointCount += SyntheticLaserColumn(s, frame, row).has_value();

    TextWriter out;
    if (Status opened = out.Open(target); !opened.ok)
        return opened;
    WriteRawScanHeader(out, header);
    for (int32_t frame = 0; frame < s.frames; ++frame)
        for (int32_t row = 0; row < s.rows; ++row)
            if (const auto column = SyntheticLaserColumn(s, frame, row))
                WriteRawScanPoint(out, *column, row, frame);
    return out.Commit();
}
