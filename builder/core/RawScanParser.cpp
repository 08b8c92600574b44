#include "builder/core/RawScanParser.h"

#include "builder/core/RawScanText.h"
#include "common/ParallelFor.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

using namespace common;

namespace builder {

namespace {

// Reads the data lines of a short header, whose counts come from the lines themselves, and
// returns the filled grid. FrameCount is the last line's frame + 1; every line must fall below
// it (the scanner writes the frames in ascending order). PointCount is the number of lines read.
PointGrid ReadShortHeaderData(RawScanText& text, ScanHeader& header)
{
    std::vector<DataLine> lines;
    int32_t lastFrame = 0;
    ReadDataLines(text, [&](const DataLine& line) {
        // The grid's frame limit is known before the count, so a frame beyond it stops the
        // read at once.
        CheckDataLine(text, line, kMaxFrames, header.RowCount);
        CheckRawValue(text, line);
        lines.push_back(line);
        lastFrame = line.frame;
    });
    header.FrameCount = lastFrame + 1;
    header.PointCount = static_cast<int32_t>(lines.size());
    for (const DataLine& line : lines)
        if (line.frame > lastFrame)
            Refuse("The data lines of " + text.Name() + " end at frame " +
                   std::to_string(lastFrame) + " but an earlier line names frame " +
                   std::to_string(line.frame) + "; the frames must come in ascending order.");
    PointGrid grid = MakePointGrid(header.FrameCount, header.RowCount);
    for (const DataLine& line : lines)
        grid.At(line.frame, line.row).X = line.value;
    return grid;
}

// The places where the data lines are cut into `pieces` stretches of about equal size, each
// cut just after a line feed, so every stretch starts at the start of a line.
std::vector<const char*> DataLineCuts(const char* begin, const char* end, int pieces)
{
    std::vector<const char*> cuts{begin};
    for (int k = 1; k < pieces; ++k) {
        const char* nominal = begin + (end - begin) * k / pieces;
        const char* cut = std::find(std::max(nominal, cuts.back()), end, '\n');
        cuts.push_back(cut == end ? end : cut + 1);
    }
    cuts.push_back(end);
    return cuts;
}

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// Reads the data lines of `text` and hands each, checked against the scan, to
// put(grid index, value). With `stopAtSplitLine` a line whose fields do not all stand on one
// line stops the read and gives false: a short line takes its missing fields from the lines
// after it, so where it ends depends on text a stretch of its own may not hold.
template <class Put>
bool ReadCheckedLines(RawScanText& text, int32_t frameCount, int32_t rowCount,
                      const PointGrid& grid, bool stopAtSplitLine, Put put)
{
    for (;;) {
        text.SkipSeparators();
        if (text.Eof())
            return true;
        const char* lineStart = text.Here();
        DataLine line;
        line.value = text.ReadReal();
        line.row = text.ReadInt();
        line.frame = text.ReadInt();
        if (stopAtSplitLine && std::any_of(lineStart, text.Here(), IsLineEnd))
            return false;
        if (static_cast<uint32_t>(line.frame) >= static_cast<uint32_t>(frameCount) ||
            static_cast<uint32_t>(line.row) >= static_cast<uint32_t>(rowCount))
            CheckDataLine(text, line, frameCount, rowCount);
        if (!RawScanValueUsable(line.value))
            CheckRawValue(text, line);
        put(grid.Index(line.frame, line.row), line.value);
        text.ReadLn();
    }
}

// Reads the data lines of a full scan into `grid`. Large files are read in stretches on all
// cores, each by its own reader over the same text with the same rules and messages; the points
// are then written stretch by stretch in file order, so a later line still overwrites an
// earlier one, and the first faulty line of the file is the one reported. A file with a data
// line split over more than one line is read by one reader, which alone sees where such a line
// ends. Returns the number of data lines read.
int32_t ReadFullScanDataLines(RawScanText& text, int32_t frameCount, int32_t rowCount,
                              PointGrid& grid, std::size_t parallelFromBytes)
{
    auto readAlone = [&] {
        int32_t lines = 0;
        ReadCheckedLines(text, frameCount, rowCount, grid, false,
                         [&](std::size_t index, double value) {
                             grid.points[index].X = value;
                             ++lines;
                         });
        return lines;
    };
    const std::ptrdiff_t bytes = text.End() - text.Here();
    const int pieces = ParallelChunkCount(bytes, kAllCores);
    if (static_cast<std::size_t>(bytes) < parallelFromBytes || pieces < 2)
        return readAlone();

    struct Stretch {
        std::vector<std::pair<std::size_t, double>> points;
        std::optional<RawScanError> error;
        bool splitLine = false;
    };
    const std::vector<const char*> cuts = DataLineCuts(text.Here(), text.End(), pieces);
    std::vector<Stretch> stretches(static_cast<std::size_t>(pieces));
    ParallelFor(pieces, static_cast<unsigned>(pieces), [&](int64_t first, int64_t last) {
        for (int64_t k = first; k < last; ++k) {
            Stretch& out = stretches[static_cast<std::size_t>(k)];
            RawScanText stretch = text.Slice(cuts[static_cast<std::size_t>(k)],
                                             cuts[static_cast<std::size_t>(k) + 1]);
            // Points of a line take about 20 bytes of text.
            out.points.reserve(static_cast<std::size_t>((stretch.End() - stretch.Here()) / 16));
            try {
                out.splitLine = !ReadCheckedLines(stretch, frameCount, rowCount, grid, true,
                                                  [&](std::size_t index, double value) {
                                                      out.points.emplace_back(index, value);
                                                  });
            } catch (const RawScanError& e) {
                out.error = e;
            }
        }
    });
    // Stretches are read in file order: up to the first one that met a split line, their
    // errors are the file's; from there on the stretches may have started inside a line.
    for (const Stretch& stretch : stretches) {
        if (stretch.splitLine)
            return readAlone();
        if (stretch.error)
            throw *stretch.error;
    }
    int64_t lines = 0;
    for (Stretch& stretch : stretches) {
        for (const auto& [index, value] : stretch.points)
            grid.points[index].X = value;
        lines += static_cast<int64_t>(stretch.points.size());
    }
    text.SeekTo(text.End());
    // The grid holds fewer cells than an int32 counts, and every line names a cell; a file that
    // repeats cells beyond that is counted as far as the count goes.
    return static_cast<int32_t>(std::min<int64_t>(lines, std::numeric_limits<int32_t>::max()));
}

// Reads a type 2 scan whose header `line` was read into `scan`'s header, grid and count of
// points read. Throws RawScanError.
void ReadFullScan(RawScanText& text, const RawScanHeaderLine& line, RawScanContents& scan,
                  std::size_t parallelFromBytes)
{
    ScanHeader& header = scan.header;
    if (std::string refusal = RawScanHeaderRefusal(line, text.Name(), kMaxFrames); !refusal.empty())
        Refuse(std::move(refusal));
    TakeRawScanFrameValues(line, header);
    if (!line.hasCounts) {
        scan.grid = ReadShortHeaderData(text, header);
        scan.pointsRead = header.PointCount;
        return;
    }
    header.FrameCount = line.FrameCount;
    header.PointCount = line.PointCount;
    if (line.SourceName)
        header.SourceName = *line.SourceName;

    scan.grid = MakePointGrid(header.FrameCount, header.RowCount);
    scan.pointsRead = ReadFullScanDataLines(text, header.FrameCount, header.RowCount, scan.grid,
                                            parallelFromBytes);
}

} // namespace

Result<RawScanContents> ParseRawScanText(std::string_view bytes, const std::string& name,
                                         const ScanHeader& header, std::size_t parallelFromBytes)
{
    RawScanText text(bytes, name);
    Result<RawScanContents> result;
    result.value.header = header;
    try {
        // Only the type is read unless it is 2.
        const RawScanHeaderLine line = ReadRawScanHeaderLine(text);
        result.value.header.ScanType = line.ScanType;
        if (line.ScanType == 2)
            ReadFullScan(text, line, result.value, parallelFromBytes);
    } catch (const RawScanError& e) {
        result.value = {};
        result.status = Status::Fail(e.message);
    }
    return result;
}

Result<RawScanLineCount> CountRawScanDataLines(std::string_view bytes, const std::string& name)
{
    RawScanText text(bytes, name);
    Result<RawScanLineCount> result;
    try {
        text.ReadLn();
        ReadDataLines(text, [&](const DataLine& line) {
            ++result.value.lines;
            result.value.lastFrame = line.frame;
        });
    } catch (const RawScanError& e) {
        result.value = {};
        result.status = Status::Fail(e.message);
    }
    return result;
}

} // namespace builder
