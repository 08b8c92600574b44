#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/FrameLimits.h"
#include "common/TextWriter.h"

namespace common {

// The text layout of a Raw Scan Data file (".rsd"), shared by every program that writes one,
// and the rules every reader of one keeps, so the builder and the scanner's preview take and
// refuse the same files with the same words.
// Line 1: "2 height width 0 angle centre frames points name", each of the first eight fields
// followed by exactly one blank (so an empty name leaves the line ending in a blank). Then one
// line "value row frame" per stored point, the value in the 8-digit general format.

// The largest magnitude a data line's value may have. The value is an image column (at most
// kMaxFrameSide), so anything near this is damage. The bound keeps the model built from a scan
// within the coordinates a model file may hold: the build divides by the camera's sine, at
// least sin 1 degree, so a value of this size becomes a coordinate below 5.8e8 (see the
// builder's kMaxModelCoordinate), and every later product stays within the double range.
inline constexpr double kMaxRawScanValue = 1e7;

// The limits of a raw scan's header; a header beyond them is a damaged file.
inline constexpr int32_t kMaxRawScanImageSide = kMaxFrameSide; // either side of a frame
inline constexpr int32_t kMaxRawScanCameraAngle = 90; // degrees; the compile window offers 1 to 90

// A Ctrl-Z character (0x1A) ends the text of a raw scan, as it ended text files written on old
// systems: what follows it is not read.
inline constexpr char kRawScanTextEnd = '\x1A';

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
// save broken off, or a Ctrl-Z inside the data). The points read are kept and the model is built
// from them; the user learns that it is not the whole scan.
std::string IncompleteScanText(int32_t pointsRead, int32_t declaredPoints);

// ---------------------------------------------------------------------------------------------
// Reading

// The header line of a raw scan as both readers read it.
struct RawScanHeaderLine {
    int32_t ScanType = 0; // only this is read when it is not 2
    int32_t ImageHeight = 0;
    int32_t ImageWidth = 0;
    int32_t HeaderReserved = 0;
    int32_t CameraAngle = 0;
    int32_t CenterMark = 0;
    bool hasCounts = false; // false: the older short header, whose line ends after CenterMark
    int32_t FrameCount = 0;
    int32_t PointCount = 0;
    // The rest of the line after PointCount, its separating blank included; none when the line
    // ends right after PointCount.
    std::optional<std::string> SourceName;

    // Rows per frame: one per pixel of the longer side.
    int32_t RowCount() const { return std::max(ImageHeight, ImageWidth); }
};

// Reads the header line from `in`, which reads numbers with the suite's text rules (TextReader,
// or the builder's reader of large scans, which keeps the same rules): the type; when it is 2
// the five values up to CenterMark; then, unless the line ends right there (the short header;
// a blank before the line end means the counts follow), FrameCount, PointCount and the rest of
// the line as SourceName. Leaves `in` at the start of the first data line. A field that is not a
// number raises the reader's error.
template <class Text> RawScanHeaderLine ReadRawScanHeaderLine(Text& in)
{
    RawScanHeaderLine h;
    h.ScanType = in.ReadInt();
    if (h.ScanType != 2)
        return h;
    h.ImageHeight = in.ReadInt();
    h.ImageWidth = in.ReadInt();
    h.HeaderReserved = in.ReadInt();
    h.CameraAngle = in.ReadInt();
    h.CenterMark = in.ReadInt();
    h.hasCounts = !in.Eoln();
    if (h.hasCounts) {
        h.FrameCount = in.ReadInt();
        h.PointCount = in.ReadInt();
        if (!in.Eoln())
            h.SourceName = in.ReadRestOfLine();
    }
    in.ReadLn();
    return h;
}

// Copies a type 2 header line's frame and camera values into a reader's header record (the
// builder's and the scanner's name them alike); the counts are each reader's own business.
template <class Header> void TakeRawScanFrameValues(const RawScanHeaderLine& line, Header& header)
{
    header.ImageHeight = line.ImageHeight;
    header.ImageWidth = line.ImageWidth;
    header.HeaderReserved = line.HeaderReserved;
    header.CameraAngle = line.CameraAngle;
    header.CenterMark = line.CenterMark;
    header.RowCount = line.RowCount();
}

// Why a type 2 header cannot be read, or "" when it keeps the limits: ImageHeight and
// ImageWidth 1..kMaxRawScanImageSide, CameraAngle 1..kMaxRawScanCameraAngle, CenterMark (a
// column of the frame) 0..RowCount, and with the counts FrameCount 1..`maxFrames` (the frames
// the reader's grid holds) and PointCount 0..FrameCount x RowCount. The first value outside is
// named, with the file (`name`) and the range.
std::string RawScanHeaderRefusal(const RawScanHeaderLine& header, const std::string& name,
                                 int32_t maxFrames);

// Why a data line cannot be read, or "" when it fits the scan: its frame must lie in
// 0..frameCount-1 and its row in 0..rowCount-1. `line` is its line number, `name` the file's.
std::string RawScanPlaceRefusal(int32_t row, int32_t frame, int line, const std::string& name,
                                int32_t frameCount, int32_t rowCount);

// True when a data line's value lies within +-kMaxRawScanValue.
inline bool RawScanValueUsable(double value)
{
    return value >= -kMaxRawScanValue && value <= kMaxRawScanValue;
}

// Why a data line's value cannot be read (it is not RawScanValueUsable), or "".
std::string RawScanValueRefusal(double value, int line, const std::string& name);

// The text a reader reads: up to the first Ctrl-Z, or all of it.
std::string_view RawScanReadableText(std::string_view bytes);

// Room for the header line, whatever its name, in the largest raw scan a header allows.
inline constexpr std::size_t kMaxRawScanHeaderBytes = std::size_t{64} << 10;
// Room for one data line in the largest raw scan a header allows: the writer's lines take at
// most 27 bytes ("-1.2345678E-005 8191 1999" and CR LF); the rest is room for other writers.
inline constexpr std::size_t kMaxRawScanLineBytes = 64;

// The most bytes a raw scan with this (type 2, refused by nothing) header may hold: the header
// line and a data line per point it declares, or, for the short header that declares none, per
// cell of `maxFrames` frames.
uint64_t LargestRawScanBytes(const RawScanHeaderLine& header, int32_t maxFrames);

} // namespace common
