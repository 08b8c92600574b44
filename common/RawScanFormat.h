#pragma once

#include <cstdint>
#include <string>

#include "common/TextWriter.h"

namespace common {

// The text layout of a Raw Scan Data file (".rsd"), shared by every program that writes one.
// Line 1: "2 height width 0 angle centre frames points name", each of the first eight fields
// followed by exactly one blank (so an empty name leaves the line ending in a blank). Then one
// line "value row frame" per stored point, the value in the 8-digit general format.

struct RawScanHeaderFields {
    int32_t ImageHeight = 0;
    int32_t ImageWidth = 0;
    int32_t CameraAngle = 0; // degrees, 1 to 90
    int32_t CenterMark = 0;  // image column of the turntable axis
    int32_t FrameCount = 0;
    int32_t PointCount = 0; // the number of data lines that follow
    std::string SourceName;
};

void WriteRawScanHeader(TextWriter& out, const RawScanHeaderFields& header);

void WriteRawScanPoint(TextWriter& out, double value, int32_t row, int32_t frame);

} // namespace common
