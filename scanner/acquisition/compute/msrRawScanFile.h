#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/RawScanFormat.h"
#include "common/Status.h"
#include "scanner/acquisition/compute/msrRecordMapsPM.h"

namespace scanner {

// The scanner's side of the Raw Scan Data file (".rsd", version 2): the writer of the compiled
// scan ("data/slm" under the data root) and the reader that brings a scan file back into the
// point grid for the preview. The text layout is common/RawScanFormat.h, shared with the builder:
// a header line "2 height width 0 angle centre frames points name" with one blank after each of
// the first eight fields, then "value row frame" per stored point, lines ended by CR LF.

// The box the caller shows when WriteRsdFile fails (warning).
inline constexpr const char* kRsdWriteFailedText = "Scan Result Root File Buffering Failed";

// What the writer takes from the compile and the video: the values of its header.
struct RsdWriteSettings {
    int32_t FrameWidth = 640; // video frame size, also when the compile turned the frames
    int32_t FrameHeight = 480;
    int32_t CameraAngle = 1; // degrees, the compile window's slider, 1 to 90
    int32_t CenterMark = 0;  // the compile window's turntable-centre slider
    int32_t StartMarker = 0; // first compiled frame
    int32_t StopMarker = 0;  // last compiled frame; it adds no raw-scan frame
    std::string VideoSourceName = "Unknown Video Device";
};

// Sets the header values (ScanType 2, ImageHeight := FrameHeight, ImageWidth := FrameWidth,
// HeaderReserved 0, CameraAngle, CenterMark, FrameCount := StopMarker - StartMarker, RowCount :=
// max(FrameWidth, FrameHeight), PointCount := the present points written) and writes the grid's
// frames 0..FrameCount-1, rows 0..RowCount-1 to `target`, frame by frame and row by row; missing
// points (kNothingValue) get no line. The target is replaced only when every byte was written.
// Refuses a FrameCount outside 0..kMaxScannerFrames, a frame side outside 1..kMaxRsdImageSide
// (the readers' limit), or frames or rows the grid does not hold, before touching the disk. On
// failure returns the reason, naming the file, for the caller to show under kRsdWriteFailedText;
// the old file stays as it was. `store.header` is in/out.
common::Status WriteRsdFile(ScannerStore& store, const RsdWriteSettings& settings,
                            const std::filesystem::path& target);

// The frame side the raw scan's readers take (common/RawScanFormat.h), which the writer keeps.
inline constexpr int32_t kMaxRsdImageSide = common::kMaxRawScanImageSide;

// Reads a raw scan file into the store for the preview, with the rules the builder's reader
// keeps too (common/RawScanFormat.h, common/RawScanFile.h). The header gives ScanType, which must
// be 2 (else the box "RSD File Version Not Supported"), ImageHeight, ImageWidth, HeaderReserved,
// CameraAngle and CenterMark, then, unless the line ends there (an older short header),
// FrameCount and PointCount; the rest of the line (the source name) is skipped. RowCount :=
// max(ImageHeight, ImageWidth); the grid is allocated and cleared for RowCount, and each data
// line "value row frame" sets X of that point; a Ctrl-Z ends the text. After a short header
// ReadRawScanInfo's counts are taken from the data lines.
// A file that does not open fails with "Opening of cas RSD file Failed". Refused, with the text
// of a box naming the file and the reason: anything but a regular file, a file that is not text,
// a field that is not a number, a header outside the limits (common::RawScanHeaderRefusal, with
// at most kMaxScannerFrames frames), a file larger than its header allows, a data line naming a
// frame outside 0..FrameCount-1 (0..kMaxScannerFrames-1 for a short header) or a row outside
// 0..RowCount-1, or giving a value beyond +-common::kMaxRawScanValue. The caller shows the
// returned Status's text as a warning box. After a refusal the store is as it was. Throws
// std::bad_alloc when memory runs out.
// A file that ends before the data lines its header's PointCount declares is no refusal: its
// points are loaded, and `pointsRead`, when given, receives the data lines read, for the caller
// to compare with header.PointCount (common::IncompleteScanText).
common::Status LoadRawScan(ScannerStore& store, const std::filesystem::path& fileName,
                           int32_t* pointsRead = nullptr);

// Counts the data lines of a raw scan file: PointCount := their number and FrameCount := the
// frame of the last line + 1, or 1 without data lines. A file that does not open fails with "RSD
// File Info Retrieval Failed"; a file LoadRawScan refuses as a whole, or a field that is not a
// number, fails with the reason; both leave the counts as they were. The caller shows the
// failure's text as a warning box.
common::Status ReadRawScanInfo(ScannerStore& store, const std::filesystem::path& fileName);

} // namespace scanner
