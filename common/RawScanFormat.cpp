#include "common/RawScanFormat.h"

namespace common {

void WriteRawScanHeader(TextWriter& out, const RawScanHeaderFields& header)
{
    // The fourth field is reserved and always 0; the first is the scan type, 2 for a full scan.
    out.Put("2 ").Int(header.ImageHeight).Put(' ').Int(header.ImageWidth).Put(' ').Put("0 ");
    out.Int(header.CameraAngle).Put(' ').Int(header.CenterMark).Put(' ');
    out.Int(header.FrameCount).Put(' ').Int(header.PointCount).Put(' ');
    out.Put(header.SourceName).EndLine();
}

std::string NotRawScanFileText(const std::string& name)
{
    return name + " is not a raw scan file: it holds binary data, not text.";
}

void WriteRawScanPoint(TextWriter& out, double value, int32_t row, int32_t frame)
{
    out.General8(value).Put(' ').Int(row).Put(' ').Int(frame).EndLine();
}

std::string IncompleteScanText(int32_t pointsRead, int32_t declaredPoints)
{
    return "Scan File Incomplete: " + std::to_string(pointsRead) + " of " +
           std::to_string(declaredPoints) + " Points Read";
}

} // namespace common
