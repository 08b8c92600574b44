/*
 * Writes the compiled scan's grid as raw scan text and reads such text back into the store. The
 * writer checks the counts and sizes before touching the disk, fills the header, counts the
 * present points, then sends the header and the point lines through a TextWriter that takes effect
 * at Commit. Both readers load the whole file through common::ReadRawScanFile and parse it with a
 * TextReader. LoadRawScan fills a separate store and moves it in only after every line has passed.
 * Refusals raised inside the line callback travel as RsdRefusal, and text faults as TextReadError;
 * both become a Status at the public routine.
 */
#include "scanner/acquisition/compute/msrRawScanFile.h"

#include <algorithm>
#include <utility>

#include "common/RawScanFile.h"
#include "common/RawScanFormat.h"
#include "common/TextReader.h"
#include "common/TextWriter.h"

using namespace geometry;

using namespace common;

namespace scanner {

namespace {

// The open and info texts replace only open or read failures; other failures keep the reason the
// file reader gave.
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

// Calls take(value, row, frame, line) for each data line up to the end of the text. Empty lines
// are passed over, so a file ending in blank lines gains no point at frame 0, row 0.
template <class Take> void ReadDataLines(TextReader& in, Take take)
{
    while (!in.Eof()) {
        if (in.Eoln()) {
            in.ReadLn();
            continue;
        }
        // Taken before the reads so that a refusal names the line the fields came from.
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
    // Example: StartMarker 10 and StopMarker 370 give 360 frames; the stop frame adds none.
    const int32_t frameCount = settings.StopMarker - settings.StartMarker;
    // The rows follow the longer side so that the rows of a turned frame still fit: a 640 x 480
    // frame gives 640 rows.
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
    // With this check, At(i, 0) plus row j stays inside the grid in both loops below.
    if (frameCount > store.grid.frames || rowCount > store.grid.rows) {
        return Status::Fail("Cannot write " + target.string() +
                            ": the point grid does not hold the frames and rows of the scan.");
    }

    ScannerHeader& header = store.header;
    header.ImageHeight = settings.FrameHeight;
    header.ImageWidth = settings.FrameWidth;
    // Version 2 is the only one the readers accept.
    header.ScanType = 2;
    header.HeaderReserved = 0;
    header.CameraAngle = settings.CameraAngle;
    header.CenterMark = settings.CenterMark;
    header.FrameCount = frameCount;
    header.RowCount = rowCount;
    // Counted before the file opens because PointCount goes in the header, which is written first.
    int32_t points = 0;
    for (int32_t i = 0; i < frameCount; ++i) {
        // Row j is indexed from frame i's first point, so the loop relies on the rows of one frame
        // lying next to each other in the grid.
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

namespace {

// The text of a raw scan file as both raw scan readers take it (common::ReadRawScanFile); a file
// that cannot be opened or read fails with `openFailedText`, a refused one with the reason.
Result<std::string> ReadScanText(const std::filesystem::path& fileName, const char* openFailedText)
{
    WholeFileFailure why;
    Result<std::string> read = ReadRawScanFile(fileName, kMaxScannerFrames, &why);
    if (!read.status.ok &&
        (why.step == WholeFileFailure::Step::Open || why.step == WholeFileFailure::Step::Read))
        read.status = Status::Fail(openFailedText);
    return read;
}

} // namespace

Status LoadRawScan(ScannerStore& store, const std::filesystem::path& fileName, int32_t* pointsRead)
{
    Result<std::string> text = ReadScanText(fileName, kOpenFailedText);
    if (!text.status.ok)
        return text.status;
    TextReader in;
    in.OpenText(std::move(text.value), fileName.string());
    try {
        // A field that is not a number throws TextReadError, which is caught below.
        const RawScanHeaderLine line = ReadRawScanHeaderLine(in);
        if (line.ScanType != 2)
            return Status::Fail(kVersionText);
        if (std::string refusal = RawScanHeaderRefusal(line, in.Name(), kMaxScannerFrames);
            !refusal.empty())
            return Status::Fail(std::move(refusal));
        // Works on a copy, so a later refusal leaves store.header unchanged.
        ScannerHeader header = store.header;
        header.ScanType = line.ScanType;
        TakeRawScanFrameValues(line, header);
        if (line.hasCounts) {
            header.FrameCount = line.FrameCount;
            header.PointCount = line.PointCount;
        }

        // Separate store: the data lines fill it while the caller's store keeps its old grid.
        ScannerStore loaded;
        AllocPointGrid(loaded, header.RowCount);
        InitPointGrid(loaded, header.RowCount);
        // A short header names no frame count, so the lines may use every frame a scan can have.
        const int32_t frameLimit = line.hasCounts ? header.FrameCount : kMaxScannerFrames;
        int32_t lines = 0;
        int32_t lastFrame = 0;
        ReadDataLines(in, [&](double value, int32_t row, int32_t frame, int lineNumber) {
            // The place is checked before the value, so a line with both faults is refused for its
            // place.
            std::string refusal =
                RawScanPlaceRefusal(row, frame, lineNumber, in.Name(), frameLimit, header.RowCount);
            if (refusal.empty())
                refusal = RawScanValueRefusal(value, lineNumber, in.Name());
            if (!refusal.empty())
                Refuse(std::move(refusal));
            // Reached only after the frame and row passed the range check against frameLimit and
            // RowCount.
            loaded.grid.At(frame, row).X = value;
            ++lines;
            // Holds the frame of the last line, not the largest one, so a file whose frames are
            // out of order takes its FrameCount from its final line.
            lastFrame = frame;
        });
        if (!line.hasCounts) {
            // The counts ReadRawScanInfo takes from the same lines.
            header.PointCount = lines;
            // Example: 900 lines ending at frame 359 give PointCount 900 and FrameCount 360.
            header.FrameCount = lastFrame + 1;
        }
        // The store changes only here, after every line has passed; its old grid is replaced by
        // the loaded one.
        store.header = header;
        store.grid = std::move(loaded.grid);
        // Set explicitly because the grid came from another store; it holds whatever the store's
        // flag said before.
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
    Result<std::string> text = ReadScanText(fileName, kInfoFailedText);
    if (!text.status.ok)
        return text.status;
    TextReader in;
    in.OpenText(std::move(text.value), fileName.string());
    int32_t lines = 0;
    // Starts at 0 so that a file without data lines gets FrameCount 1.
    int32_t lastFrame = 0;
    try {
        // Skips the header line unread; only the data lines are counted.
        in.ReadLn();
        // Unlike LoadRawScan, no place or value is checked; only the number of lines and the last
        // frame matter.
        ReadDataLines(in, [&](double, int32_t, int32_t frame, int) {
            ++lines;
            lastFrame = frame;
        });
    } catch (const TextReadError& e) {
        return Status::Fail(e.what());
    }
    // Written only after the whole text has parsed, so a failure leaves both counts as they were.
    store.header.PointCount = lines;
    // Widened: a damaged last line may name the largest int32 frame.
    store.header.FrameCount =
        static_cast<int32_t>(std::min<int64_t>(int64_t{lastFrame} + 1, INT32_MAX));
    return Status::Ok();
}

} // namespace scanner
