#include "scanner/acquisition/compute/msrRawScanFile.h"

#include <algorithm>
#include <utility>

#include "common/NumberFormat.h"
#include "common/PrintableText.h"
#include "common/RawScanFormat.h"
#include "common/TextReader.h"
#include "common/TextWriter.h"

using namespace geometry;

using namespace common;

namespace scanner {

namespace {

constexpr const char* kOpenFailedText = "Opening of cas RSD file Failed";
constexpr const char* kVersionText = "RSD File Version Not Supported";
constexpr const char* kInfoFailedText = "RSD File Info Retrieval Failed";

// A refusal inside the reader; turned into a Status at the public routine.
struct RsdRefusal {
    std::string message;
};

[[noreturn]] void Refuse(std::string message)
{
    throw RsdRefusal{std::move(message)};
}

void CheckRange(const TextReader& in, const char* field, int64_t value, int64_t low, int64_t high)
{
    if (value < low || value > high)
        Refuse("The header of " + in.Name() + " gives " + field + " " + std::to_string(value) +
               "; it must lie between " + std::to_string(low) + " and " + std::to_string(high) +
               ".");
}

// Calls take(value, row, frame, line) for each data line up to the end of the text. Empty lines
// are passed over, so a file ending in blank lines gains no point at frame 0, row 0.
template <class Take> void ReadDataLines(TextReader& in, Take take)
{
    while (!in.Eof()) {
        if (in.Eoln()) {
            in.ReadLn();
            continue;
        }
        const int line = in.LineNumber();
        const double value = in.ReadReal();
        const int32_t row = in.ReadInt();
        const int32_t frame = in.ReadInt();
        take(value, row, frame, line);
        in.ReadLn();
    }
}

} // namespace

Status WriteRsdFile(ScannerStore& store, const RsdWriteSettings& settings,
                    const std::filesystem::path& target)
{
    const int32_t frameCount = settings.StopMarker - settings.StartMarker;
    const int32_t rowCount = std::max(settings.FrameWidth, settings.FrameHeight);
    if (frameCount < 0 || frameCount > kMaxScannerFrames) {
        return Status::Fail("Cannot write " + target.string() + ": a scan of " +
                            std::to_string(frameCount) + " frames lies outside 0 to " +
                            std::to_string(kMaxScannerFrames) + ".");
    }
    if (settings.FrameWidth < 1 || settings.FrameWidth > kMaxRsdImageSide ||
        settings.FrameHeight < 1 || settings.FrameHeight > kMaxRsdImageSide) {
        return Status::Fail("Cannot write " + target.string() + ": a frame of " +
                            std::to_string(settings.FrameWidth) + " x " +
                            std::to_string(settings.FrameHeight) +
                            " pixels lies outside the raw scan's sides of 1 to " +
                            std::to_string(kMaxRsdImageSide) + ".");
    }
    if (frameCount > store.grid.frames || rowCount > store.grid.rows) {
        return Status::Fail("Cannot write " + target.string() +
                            ": the point grid does not hold the frames and rows of the scan.");
    }

    ScannerHeader& header = store.header;
    header.ImageHeight = settings.FrameHeight;
    header.ImageWidth = settings.FrameWidth;
    header.ScanType = 2;
    header.HeaderReserved = 0;
    header.CameraAngle = settings.CameraAngle;
    header.CenterMark = settings.CenterMark;
    header.FrameCount = frameCount;
    header.RowCount = rowCount;
    int32_t points = 0;
    for (int32_t i = 0; i < frameCount; ++i) {
        const MapPoint* column = &store.grid.At(i, 0);
        for (int32_t j = 0; j < rowCount; ++j)
            points += column[j].X != kNothingValue;
    }
    header.PointCount = points;

    TextWriter out;
    if (Status opened = out.Open(target); !opened.ok)
        return opened;
    RawScanHeaderFields fields;
    fields.ImageHeight = header.ImageHeight;
    fields.ImageWidth = header.ImageWidth;
    fields.CameraAngle = header.CameraAngle;
    fields.CenterMark = header.CenterMark;
    fields.FrameCount = header.FrameCount;
    fields.PointCount = header.PointCount;
    fields.SourceName = settings.VideoSourceName;
    WriteRawScanHeader(out, fields);
    for (int32_t i = 0; i < frameCount; ++i) {
        const MapPoint* column = &store.grid.At(i, 0);
        for (int32_t j = 0; j < rowCount; ++j) {
            if (column[j].X != kNothingValue)
                WriteRawScanPoint(out, column[j].X, j, i);
        }
    }
    return out.Commit();
}

Status LoadRawScan(ScannerStore& store, const std::filesystem::path& fileName, int32_t* pointsRead)
{
    TextReader in;
    if (!in.Open(fileName).ok)
        return Status::Fail(kOpenFailedText);
    if (LooksBinary(in.Text()))
        return Status::Fail(NotRawScanFileText(in.Name()));
    try {
        ScannerHeader header = store.header;
        header.ScanType = in.ReadInt();
        if (header.ScanType != 2)
            return Status::Fail(kVersionText);
        header.ImageHeight = in.ReadInt();
        header.ImageWidth = in.ReadInt();
        header.HeaderReserved = in.ReadInt();
        header.CameraAngle = in.ReadInt();
        header.CenterMark = in.ReadInt();
        const bool shortHeader = in.Eoln();
        if (!shortHeader) {
            header.FrameCount = in.ReadInt();
            header.PointCount = in.ReadInt();
        }
        in.ReadLn();

        CheckRange(in, "ImageHeight", header.ImageHeight, 1, kMaxRsdImageSide);
        CheckRange(in, "ImageWidth", header.ImageWidth, 1, kMaxRsdImageSide);
        CheckRange(in, "CameraAngle", header.CameraAngle, 1, kMaxRsdCameraAngle);
        header.RowCount = std::max(header.ImageHeight, header.ImageWidth);
        CheckRange(in, "CenterMark", header.CenterMark, 0, header.RowCount);
        if (!shortHeader) {
            CheckRange(in, "FrameCount", header.FrameCount, 1, kMaxScannerFrames);
            CheckRange(in, "PointCount", header.PointCount, 0,
                       int64_t{header.FrameCount} * header.RowCount);
        }

        ScannerStore loaded;
        AllocPointGrid(loaded, header.RowCount);
        InitPointGrid(loaded, header.RowCount);
        // A short header names no frame count, so the lines may use every frame a scan can have.
        const int32_t frameLimit = shortHeader ? kMaxScannerFrames : header.FrameCount;
        int32_t lines = 0;
        int32_t lastFrame = 0;
        ReadDataLines(in, [&](double value, int32_t row, int32_t frame, int line) {
            if (frame < 0 || frame >= frameLimit)
                Refuse("Line " + std::to_string(line) + " of " + in.Name() + " names frame " +
                       std::to_string(frame) + ", outside the scan's frames 0 to " +
                       std::to_string(frameLimit - 1) + ".");
            if (row < 0 || row >= header.RowCount)
                Refuse("Line " + std::to_string(line) + " of " + in.Name() + " names row " +
                       std::to_string(row) + ", outside the scan's rows 0 to " +
                       std::to_string(header.RowCount - 1) + ".");
            if (!(value >= -kMaxRawScanValue && value <= kMaxRawScanValue))
                Refuse("Line " + std::to_string(line) + " of " + in.Name() + " gives the value " +
                       FormatGeneral15(value) + "; it must lie between " +
                       FormatGeneral15(-kMaxRawScanValue) + " and " +
                       FormatGeneral15(kMaxRawScanValue) + ".");
            loaded.grid.At(frame, row).X = value;
            ++lines;
            lastFrame = frame;
        });
        if (shortHeader) {
            // The counts ReadRawScanInfo takes from the same lines.
            header.PointCount = lines;
            header.FrameCount = lastFrame + 1;
        }
        store.header = header;
        store.grid = std::move(loaded.grid);
        store.PointGridAllocated = true;
        if (pointsRead != nullptr)
            *pointsRead = lines;
        return Status::Ok();
    } catch (const TextReadError& e) {
        return Status::Fail(e.what());
    } catch (const RsdRefusal& e) {
        return Status::Fail(e.message);
    }
}

Status ReadRawScanInfo(ScannerStore& store, const std::filesystem::path& fileName)
{
    TextReader in;
    if (!in.Open(fileName).ok)
        return Status::Fail(kInfoFailedText);
    int32_t lines = 0;
    int32_t lastFrame = 0;
    try {
        in.ReadLn();
        ReadDataLines(in, [&](double, int32_t, int32_t frame, int) {
            ++lines;
            lastFrame = frame;
        });
    } catch (const TextReadError& e) {
        return Status::Fail(e.what());
    }
    store.header.PointCount = lines;
    // Widened: a damaged last line may name the largest int32 frame.
    store.header.FrameCount =
        static_cast<int32_t>(std::min<int64_t>(int64_t{lastFrame} + 1, INT32_MAX));
    return Status::Ok();
}

} // namespace scanner
