/*
 * Writes the header and data lines of a raw scan in the layout the readers take, and builds the
 * refusal messages both readers show for a header, a data line's place or its value.
 * RawScanHeaderRefusal and LargestRawScanBytes work on a header already read by
 * ReadRawScanHeaderLine, so a file is judged and its size bounded before its data is read.
 */
#include "common/RawScanFormat.h"

#include "common/NumberFormat.h"

namespace common {

// Fields go out in the order ReadRawScanHeaderLine reads them: type, height, width, reserved,
// angle, centre, frames, points, name.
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

std::string RawScanHeaderRefusal(const RawScanHeaderLine& h, const std::string& name,
                                 int32_t maxFrames)
{
    std::string refusal;
    // Only the first value out of its range is recorded; once `refusal` holds text, later checks
    // change nothing, so the message names one field.
    auto check = [&](const char* field, int64_t value, int64_t low, int64_t high) {
        if (refusal.empty() && (value < low || value > high))
            refusal = "The header of " + name + " gives " + field + " " + std::to_string(value) +
                      "; it must lie between " + std::to_string(low) + " and " +
                      std::to_string(high) + ".";
    };
    check("ImageHeight", h.ImageHeight, 1, kMaxRawScanImageSide);
    check("ImageWidth", h.ImageWidth, 1, kMaxRawScanImageSide);
    check("CameraAngle", h.CameraAngle, 1, kMaxRawScanCameraAngle);
    // The compile window's centre slider runs over the columns of the (possibly turned) frame.
    check("CenterMark", h.CenterMark, 0, h.RowCount());
    if (h.hasCounts) {
        check("FrameCount", h.FrameCount, 1, maxFrames);
        // More points than cells would only inflate the model's capacity later.
        check("PointCount", h.PointCount, 0, int64_t{h.FrameCount} * h.RowCount());
    }
    return refusal;
}

std::string RawScanPlaceRefusal(int32_t row, int32_t frame, int line, const std::string& name,
                                int32_t frameCount, int32_t rowCount)
{
    // Frame is tested before row, so a line wrong in both names its frame.
    if (frame < 0 || frame >= frameCount)
        return "Line " + std::to_string(line) + " of " + name + " names frame " +
               std::to_string(frame) + ", outside the scan's frames 0 to " +
               std::to_string(frameCount - 1) + ".";
    if (row < 0 || row >= rowCount)
        return "Line " + std::to_string(line) + " of " + name + " names row " +
               std::to_string(row) + ", outside the scan's rows 0 to " +
               std::to_string(rowCount - 1) + ".";
    return {};
}

std::string RawScanValueRefusal(double value, int line, const std::string& name)
{
    if (RawScanValueUsable(value))
        return {};
    return "Line " + std::to_string(line) + " of " + name + " gives the value " +
           FormatGeneral15(value) + "; it must lie between " + FormatGeneral15(-kMaxRawScanValue) +
           " and " + FormatGeneral15(kMaxRawScanValue) + ".";
}

std::string_view RawScanReadableText(std::string_view bytes)
{
    // With no Ctrl-Z, find gives npos and substr keeps all the bytes.
    return bytes.substr(0, bytes.find(kRawScanTextEnd));
}

uint64_t LargestRawScanBytes(const RawScanHeaderLine& h, int32_t maxFrames)
{
    // For example, a header declaring 1000 points gives 65536 + 1000 x 64 = 129536 bytes. A short
    // header with maxFrames 2000 and RowCount 640 allows 1,280,000 lines instead. A negative count
    // adds nothing.
    const int64_t lines =
        h.hasCounts ? int64_t{h.PointCount} : int64_t{maxFrames} * int64_t{h.RowCount()};
    return kMaxRawScanHeaderBytes +
           static_cast<uint64_t>(std::max<int64_t>(lines, 0)) * kMaxRawScanLineBytes;
}

} // namespace common
