#pragma once

#include <cstdint>
#include <string>

#include "common/TextWriter.h"

namespace common {

// The text layout of a Raw Scan Data file (".rsd"), shared by every program that writes one.
// Line 1: "2 height width 0 angle centre frames points name", each of the first eight fields
// followed by exactly one blank (so an empty name leaves the line ending in a blank). Then one
// line "value row frame" per stored point, the value in the 8-digit general format.

// The largest magnitude a data line's value may have. The value is an image column, so anything
// near this is damage; the bound keeps every step of the build (the division by the camera's
// sine, the turn, the normals' products) within the double range, so a model built from a scan
// always saves as numbers that read back.
inline constexpr double kMaxRawScanValue = 1e9;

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

// The refusal of a file that is plainly not text (see LooksBinary), `name` standing for it.
std::string NotRawScanFileText(const std::string& name);

void WriteRawScanPoint(TextWriter& out, double value, int32_t row, int32_t frame);

// "Scan File Incomplete: <read> of <declared> Points Read": what both programs and the benches
// say of a file that ends before the data lines its header's PointCount declares (a copy or a
// save broken off). The points read are kept and the model is built from them; the user learns
// that it is not the whole scan.
std::string IncompleteScanText(int32_t pointsRead, int32_t declaredPoints);

} // namespace common
