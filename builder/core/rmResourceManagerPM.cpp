#include "builder/core/rmResourceManagerPM.h"

#include "builder/core/ParallelFor.h"
#include "builder/core/ioFilePakagingPM.h"

#include "common/MessageSink.h"
#include "common/NumberFormat.h"
#include "common/TextReader.h"
#include "common/TextWriter.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// Frames and rows of the allocated grid that the scan's header says are in use.
int32_t UsedFrames(const ResourceStore& store)
{
    return std::clamp(store.header.FrameCount, 0, store.grid.frames);
}

int32_t UsedRows(const ResourceStore& store)
{
    return std::clamp(store.header.RowCount, 0, store.grid.rows);
}

std::size_t CellCount(int32_t frames, int32_t rows)
{
    return static_cast<std::size_t>(std::max(frames, 0)) *
           static_cast<std::size_t>(std::max(rows, 0));
}

PointGrid MakePointGrid(int32_t frameCount, int32_t rows)
{
    PointGrid grid;
    grid.frames = PointGridFrames(frameCount);
    grid.rows = std::max(rows, 0) + kGridMargin;
    FillOnAllCores(grid.points, CellCount(grid.frames, grid.rows), ScanPoint{});
    return grid;
}

// ----- settings files ------------------------------------------------------------------------

std::filesystem::path SettingsPath(const ResourceStore& store, const char* name)
{
    return std::filesystem::path(store.DataRoot + "settings/" + name);
}

// Opens a settings file, lets `read` fill a copy of the settings and assigns the copy only when
// every number was read, so a damaged file never leaves half its values behind.
template <class Read>
bool LoadSettingsFile(ResourceStore& store, const char* name, const char* failText,
                      MessageSink& messages, Read read)
{
    TextReader reader;
    if (!reader.Open(SettingsPath(store, name)).ok) {
        messages.ShowMessage(failText, MessageIcon::Error);
        return false;
    }
    BuilderSettings loaded = store.settings;
    try {
        read(reader, loaded);
    } catch (const TextReadError& e) {
        messages.ShowMessage(std::string(failText) + ". " + e.what(), MessageIcon::Error);
        return false;
    }
    store.settings = std::move(loaded);
    return true;
}

template <class Write>
bool SaveSettingsFile(const ResourceStore& store, const char* name, const char* failText,
                      MessageSink& messages, Write write)
{
    TextWriter writer;
    bool ok = writer.Open(SettingsPath(store, name)).ok;
    if (ok) {
        write(writer, store.settings);
        ok = writer.Commit().ok;
    }
    if (!ok)
        messages.ShowMessage(failText, MessageIcon::Error);
    return ok;
}

// ----- raw scan text -------------------------------------------------------------------------

constexpr char kCtrlZ = '\x1A';

// Longest text quoted from a damaged field in a message.
constexpr std::size_t kQuotedFieldLength = 40;

bool IsSeparator(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A field that is not a number, or a data line that does not fit the scan. The message is fit
// to show as it is.
struct RawScanError {
    std::string message;
};

// Walks a raw scan held in memory with the rules of TextReader (numbers skip blanks, tabs and
// line ends; a number read at the end gives 0; Eoln looks at the very next character; a Ctrl-Z
// ends the text), and with the same messages. Its own copy of those rules lets the data-line
// loop run over plain pointers: a full scan has a million lines.
class RawScanText {
public:
    RawScanText(std::string_view text, std::string name) : m_name(std::move(name))
    {
        const std::size_t z = text.find(kCtrlZ);
        m_begin = m_pos = text.data();
        m_end = text.data() + (z == std::string_view::npos ? text.size() : z);
    }

    bool Eof() const { return m_pos >= m_end; }
    bool Eoln() const { return m_pos >= m_end || *m_pos == '\r' || *m_pos == '\n'; }

    void SkipSeparators()
    {
        while (m_pos < m_end && IsSeparator(*m_pos))
            ++m_pos;
    }

    int32_t ReadInt()
    {
        const std::string_view token = NextToken();
        if (token.empty())
            return 0;
        const char* first = token.data();
        const char* last = token.data() + token.size();
        const bool plus = *first == '+';
        const std::size_t signLength = (plus || *first == '-') ? 1 : 0;
        bool wellFormed = token.size() > signLength;
        for (const char* c = first + signLength; c < last; ++c)
            wellFormed = wellFormed && IsDigit(*c);
        int32_t value = 0;
        // from_chars takes a leading '-' but not a '+'.
        if (!wellFormed || std::from_chars(first + (plus ? 1 : 0), last, value).ec != std::errc())
            Malformed(token, "integer");
        return value;
    }

    double ReadReal()
    {
        const std::string_view token = NextToken();
        if (token.empty())
            return 0.0;
        double value = 0.0;
        if (!QuickReal(token, value) && !GeneralReal(token, value))
            Malformed(token, "number");
        return value;
    }

    // Moves past the next line end (CR LF, LF or a lone CR).
    void ReadLn()
    {
        while (m_pos < m_end) {
            const char c = *m_pos++;
            if (c == '\n')
                return;
            if (c == '\r') {
                if (m_pos < m_end && *m_pos == '\n')
                    ++m_pos;
                return;
            }
        }
    }

    std::string ReadRestOfLine()
    {
        const char* start = m_pos;
        while (!Eoln())
            ++m_pos;
        return std::string(start, m_pos);
    }

    // 1-based number of the line the next character belongs to. Counted only for messages, so
    // the data-line loop does not pay for it.
    int LineNumber() const { return LineAt(m_pos); }

    // Line of the field that was read last.
    int FieldLineNumber() const { return LineAt(m_fieldStart); }

    const std::string& Name() const { return m_name; }

    // Where reading stands and where the readable text ends, for readers that hand parts of
    // the text to other threads and then carry on behind them.
    const char* Here() const { return m_pos; }
    const char* End() const { return m_end; }
    void SeekTo(const char* pos) { m_pos = std::clamp(pos, m_begin, m_end); }

    // A reader of the stretch [from, to) of the same text, whose messages still count lines
    // from the start of the file.
    RawScanText Slice(const char* from, const char* to) const
    {
        RawScanText slice(*this);
        slice.m_pos = std::clamp(from, m_begin, m_end);
        slice.m_end = std::clamp(to, slice.m_pos, m_end);
        return slice;
    }

private:
    std::string_view NextToken()
    {
        SkipSeparators();
        m_fieldStart = m_pos;
        while (m_pos < m_end && !IsSeparator(*m_pos))
            ++m_pos;
        return std::string_view(m_fieldStart, static_cast<std::size_t>(m_pos - m_fieldStart));
    }

    // Digits with an optional point and no exponent, at most 19 digits whose value stays within
    // 2^53, at most 22 after the point: mantissa and power of ten are then exact doubles, and
    // one correctly rounded division gives exactly what from_chars gives. The scanner writes its
    // values this way (312.45679, 87).
    static bool QuickReal(std::string_view token, double& value)
    {
        static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        constexpr uint64_t kExactMantissa = uint64_t{1} << 53;
        constexpr int kMaxDigits = 19; // the most that always fit in 64 bits
        const char* c = token.data();
        const char* last = c + token.size();
        const bool negative = *c == '-';
        if (negative || *c == '+')
            ++c;
        uint64_t mantissa = 0;
        int digits = 0;
        int fractionDigits = 0;
        bool point = false;
        for (; c < last; ++c) {
            if (IsDigit(*c)) {
                mantissa = mantissa * 10 + static_cast<uint64_t>(*c - '0');
                ++digits;
                fractionDigits += point ? 1 : 0;
            } else if (*c == '.' && !point) {
                point = true;
            } else {
                return false;
            }
        }
        if (digits == 0 || digits > kMaxDigits || mantissa > kExactMantissa || fractionDigits > 22)
            return false;
        const double magnitude = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
        value = negative ? -magnitude : magnitude;
        return true;
    }

    // Accepts [+-] digits [. digits] [(E|e) [+-] digits], or [+-] . digits [exponent]; the
    // library parser alone would also take "inf", "nan" and hexadecimal forms.
    static bool GeneralReal(std::string_view token, double& value)
    {
        std::size_t i = 0;
        const std::size_t n = token.size();
        if (i < n && (token[i] == '+' || token[i] == '-'))
            ++i;
        std::size_t mantissaDigits = 0;
        for (; i < n && IsDigit(token[i]); ++i)
            ++mantissaDigits;
        if (i < n && token[i] == '.')
            for (++i; i < n && IsDigit(token[i]); ++i)
                ++mantissaDigits;
        if (mantissaDigits == 0)
            return false;
        if (i < n && (token[i] == 'E' || token[i] == 'e')) {
            ++i;
            if (i < n && (token[i] == '+' || token[i] == '-'))
                ++i;
            std::size_t exponentDigits = 0;
            for (; i < n && IsDigit(token[i]); ++i)
                ++exponentDigits;
            if (exponentDigits == 0)
                return false;
        }
        if (i != n)
            return false;
        if (token.front() == '+')
            token.remove_prefix(1);
        const auto res = std::from_chars(token.data(), token.data() + token.size(), value);
        return res.ec == std::errc() && res.ptr == token.data() + token.size();
    }

    [[noreturn]] void Malformed(std::string_view token, const char* expected) const
    {
        throw RawScanError{"Invalid " + std::string(expected) + " \"" +
                           std::string(token.substr(0, kQuotedFieldLength)) + "\" on line " +
                           std::to_string(FieldLineNumber()) + " of " + m_name + "."};
    }

    // A CR LF pair counts once: the line moves on at the LF, or at a lone CR.
    int LineAt(const char* pos) const
    {
        int line = 1;
        for (const char* c = m_begin; c < pos; ++c)
            if (*c == '\n' || (*c == '\r' && (c + 1 >= m_end || c[1] != '\n')))
                ++line;
        return line;
    }

    const char* m_begin = nullptr;
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    const char* m_fieldStart = nullptr;
    std::string m_name;
};

// Reads a whole file. False when it cannot be opened or read (a folder, a missing file).
bool ReadWholeFile(const std::filesystem::path& path, std::string& text)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return false;
    text.resize(static_cast<std::size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    // A file that grew while being read is taken as far as its size said.
    return !in.bad();
}

// One data line: value, row, frame, and the line it stood on (for messages).
struct DataLine {
    double value = 0;
    int32_t row = 0;
    int32_t frame = 0;
};

// Reads the data lines that follow the header up to the end of the text and hands each to
// `take`. The end is tested before each line; blanks and empty lines at the very end are not a
// data line (a read there would give a point of value 0 at frame 0, row 0).
template <class Take> void ReadDataLines(RawScanText& text, Take take)
{
    for (;;) {
        text.SkipSeparators();
        if (text.Eof())
            return;
        DataLine line;
        line.value = text.ReadReal();
        line.row = text.ReadInt();
        line.frame = text.ReadInt();
        take(line);
        text.ReadLn();
    }
}

[[noreturn]] void Refuse(std::string message)
{
    throw RawScanError{std::move(message)};
}

void CheckRange(const RawScanText& text, const char* field, int32_t value, int32_t low,
                int32_t high)
{
    if (value < low || value > high)
        Refuse("The header of " + text.Name() + " gives " + field + " " + std::to_string(value) +
               "; it must lie between " + std::to_string(low) + " and " + std::to_string(high) +
               ".");
}

void CheckDataLine(const RawScanText& text, const DataLine& line, int32_t frameCount,
                   int32_t rowCount)
{
    if (line.frame < 0 || line.frame >= frameCount)
        Refuse("Line " + std::to_string(text.FieldLineNumber()) + " of " + text.Name() +
               " names frame " + std::to_string(line.frame) + ", outside the scan's frames 0 to " +
               std::to_string(frameCount - 1) + ".");
    if (line.row < 0 || line.row >= rowCount)
        Refuse("Line " + std::to_string(text.FieldLineNumber()) + " of " + text.Name() +
               " names row " + std::to_string(line.row) + ", outside the scan's rows 0 to " +
               std::to_string(rowCount - 1) + ".");
}

// Reads the data lines of a short header, whose counts come from the lines themselves, and
// returns the filled grid. FrameCount is the last line's frame + 1; every line must fall below
// it (the scanner writes the frames in ascending order).
PointGrid ReadShortHeaderData(RawScanText& text, ScanHeader& header)
{
    std::vector<DataLine> lines;
    int32_t lastFrame = 0;
    ReadDataLines(text, [&](const DataLine& line) {
        // The grid's frame limit is known before the count, so a frame beyond it stops the
        // read at once.
        CheckDataLine(text, line, kMaxFrames, header.RowCount);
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

// Data below this size is read on the calling thread; starting threads would cost more.
constexpr std::ptrdiff_t kParallelDataBytes = 1 << 20;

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

// Reads the data lines of a full scan into `grid`. Large files are read in stretches on all
// cores, each by its own reader over the same text with the same rules and messages; the points
// are then written stretch by stretch in file order, so a later line still overwrites an
// earlier one, and the first faulty line of the file is the one reported.
void ReadFullScanDataLines(RawScanText& text, int32_t frameCount, int32_t rowCount,
                           PointGrid& grid)
{
    auto readStretch = [&](RawScanText& stretch, auto&& put) {
        ReadDataLines(stretch, [&](const DataLine& line) {
            if (static_cast<uint32_t>(line.frame) >= static_cast<uint32_t>(frameCount) ||
                static_cast<uint32_t>(line.row) >= static_cast<uint32_t>(rowCount))
                CheckDataLine(stretch, line, frameCount, rowCount);
            put(grid.Index(line.frame, line.row), line.value);
        });
    };
    const int pieces = ParallelChunkCount(text.End() - text.Here(), kAllCores);
    if (text.End() - text.Here() < kParallelDataBytes || pieces < 2) {
        readStretch(text, [&](std::size_t index, double value) { grid.points[index].X = value; });
        return;
    }

    struct Stretch {
        std::vector<std::pair<std::size_t, double>> points;
        std::optional<RawScanError> error;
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
                readStretch(stretch, [&](std::size_t index, double value) {
                    out.points.emplace_back(index, value);
                });
            } catch (const RawScanError& e) {
                out.error = e;
            }
        }
    });
    for (Stretch& stretch : stretches) {
        if (stretch.error)
            throw *stretch.error;
        for (const auto& [index, value] : stretch.points)
            grid.points[index].X = value;
    }
    text.SeekTo(text.End());
}

// Reads a type 2 scan after its type number into `header` (which starts as a copy of the
// store's header) and returns its grid. Throws RawScanError.
PointGrid ReadFullScan(RawScanText& text, ScanHeader& header)
{
    header.ImageHeight = text.ReadInt();
    CheckRange(text, "ImageHeight", header.ImageHeight, 1, kMaxImageSize);
    header.ImageWidth = text.ReadInt();
    CheckRange(text, "ImageWidth", header.ImageWidth, 1, kMaxImageSize);
    header.HeaderReserved = text.ReadInt();
    header.CameraAngle = text.ReadInt();
    CheckRange(text, "CameraAngle", header.CameraAngle, 1, kMaxCameraAngle);
    header.CenterMark = text.ReadInt();
    header.RowCount = std::max(header.ImageWidth, header.ImageHeight);

    // The older header ends right after CenterMark; a blank before the line end means the
    // counts follow.
    const bool shortHeader = text.Eoln();
    if (shortHeader) {
        text.ReadLn();
        return ReadShortHeaderData(text, header);
    }
    header.FrameCount = text.ReadInt();
    CheckRange(text, "FrameCount", header.FrameCount, 1, kMaxFrames);
    header.PointCount = text.ReadInt();
    // More points than cells would only inflate the model's capacity later.
    CheckRange(text, "PointCount", header.PointCount, 0, header.FrameCount * header.RowCount);
    if (!text.Eoln())
        header.SourceName = text.ReadRestOfLine();
    text.ReadLn();

    PointGrid grid = MakePointGrid(header.FrameCount, header.RowCount);
    ReadFullScanDataLines(text, header.FrameCount, header.RowCount, grid);
    return grid;
}

} // namespace

// ----- point grid --------------------------------------------------------------------------------

int32_t PointGridFrames(int32_t frameCount)
{
    return std::max(frameCount, 0) + kGridMargin;
}

void AllocPointGrid(ResourceStore& store, int32_t rows)
{
    FreePointGrid(store);
    store.grid = MakePointGrid(store.header.FrameCount, rows);
    store.PointGridAllocated = true;
}

void InitPointGrid(ResourceStore& store, int32_t rows)
{
    assert(store.grid.rows == rows + kGridMargin &&
           "InitPointGrid needs the rows of AllocPointGrid");
    (void)rows;
    FillOnAllCores(store.grid.points, store.grid.points.size(), ScanPoint{});
}

void FreePointGrid(ResourceStore& store)
{
    store.grid = PointGrid{};
    store.PointGridAllocated = false;
}

void RestoreRawGrid(ResourceStore& store, bool reverse)
{
    const int32_t frames = UsedFrames(store);
    const int32_t rows = UsedRows(store);
    for (int32_t i = 0; i < frames; ++i) {
        const int32_t source = reverse ? frames - 1 - i : i;
        for (int32_t j = 0; j < rows; ++j) {
            const ScanPoint& from = store.grid.At(source, j);
            ScanPoint& to = store.grid.At(i, j);
            to.X = from.Raw;
            to.FilledInFrame = from.RawFilledInFrame;
            to.FilledAcrossFrames = from.RawFilledAcrossFrames;
        }
    }
}

void MarkDeletedGridPoints(ResourceStore& store, int32_t offsetY)
{
    const TriangleModel& model = store.model;
    const std::size_t n = std::min(model.TriangleInfos.size(), model.ModelVertices.size());
    for (std::size_t t = 0; t < n && model.TriangleInfos[t].Frame != kNothing; ++t) {
        if (model.TriangleInfos[t].Visible != 0)
            continue;
        const int32_t frame = model.TriangleInfos[t].Frame;
        const TriangleVertices& v = model.ModelVertices[t];
        for (const double y : {v.Y0, v.Y1, v.Y2}) {
            const int32_t row = RoundHalfUp(-y) - offsetY;
            if (frame >= 0 && frame < store.grid.frames && row >= 0 && row < store.grid.rows)
                store.grid.At(frame, row).Keep = 0;
        }
    }
}

int32_t CountGridPoints(const ResourceStore& store)
{
    const int32_t frames = UsedFrames(store);
    const int32_t rows = UsedRows(store);
    int32_t count = 0;
    for (int32_t i = 0; i < frames; ++i)
        for (int32_t j = 0; j < rows; ++j)
            count += store.grid.At(i, j).X != kNothingValue ? 1 : 0;
    return std::max(count, store.header.PointCount);
}

// ----- triangle model ----------------------------------------------------------------------------

int32_t ModelCapacity(const ResourceStore& store)
{
    // Three triangle entries per point leave room for the two the triangulation makes at most.
    constexpr double kEntriesPerPoint = 3.1;
    return std::max(RoundHalfUp(kEntriesPerPoint * CountGridPoints(store)), 1);
}

void AllocModel(ResourceStore& store)
{
    FreeModel(store);
    const std::size_t capacity = static_cast<std::size_t>(ModelCapacity(store));
    TriangleModel& model = store.model;
    model.ModelVertices.resize(capacity);
    model.FaceNormals.resize(capacity);
    model.TexCoords.resize(capacity);
    model.TriangleInfos.resize(capacity);
    model.ModelAllocated = true;
}

void InitModel(ResourceStore& store)
{
    // Every core writes its own share of the arrays: the first write of each page is what
    // costs, and it costs the same on any thread.
    TriangleModel& model = store.model;
    const int64_t entries = static_cast<int64_t>(std::min({model.ModelVertices.size(),
        model.FaceNormals.size(), model.TexCoords.size(), model.TriangleInfos.size()}));
    ParallelFor(entries, kAllCores, [&model](int64_t begin, int64_t end) {
        for (int64_t t = begin; t < end; ++t) {
            const auto i = static_cast<std::size_t>(t);
            model.ModelVertices[i] = TriangleVertices{};
            model.FaceNormals[i] = FaceNormal{};
            model.TexCoords[i] = TriangleTexCoords{};
            model.TriangleInfos[i] = TriangleInfo{};
        }
    });
}

void FreeModel(ResourceStore& store)
{
    store.model = TriangleModel{};
}

int32_t CountTriangles(const ResourceStore& store)
{
    const ModelArray<TriangleInfo>& infos = store.model.TriangleInfos;
    std::size_t t = 0;
    while (t < infos.size() && infos[t].Frame != kNothing)
        ++t;
    return static_cast<int32_t>(t);
}

int32_t CountVisibleTriangles(const ResourceStore& store)
{
    const ModelArray<TriangleInfo>& infos = store.model.TriangleInfos;
    int32_t visible = 0;
    for (std::size_t t = 0; t < infos.size() && infos[t].Frame != kNothing; ++t)
        visible += infos[t].Visible == 1 ? 1 : 0;
    return visible;
}

// ----- normal grid -------------------------------------------------------------------------------

void AllocNormalGrid(ResourceStore& store)
{
    FreeNormalGrid(store);
    NormalGrid& grid = store.normalGrid;
    grid.frames = std::max(store.header.FrameCount, 0) + kGridMargin;
    grid.rows = std::max(store.header.RowCount, 0) + kGridMargin;
    FillOnAllCores(grid.points, CellCount(grid.frames, grid.rows), NormalCell{});
    store.NormalGridAllocated = true;
}

void InitNormalGrid(ResourceStore& store)
{
    FillOnAllCores(store.normalGrid.points, store.normalGrid.points.size(), NormalCell{});
}

void FreeNormalGrid(ResourceStore& store)
{
    store.normalGrid = NormalGrid{};
    store.NormalGridAllocated = false;
}

// ----- colour map, soften history, delete list ---------------------------------------------------

void AllocColorMap(ResourceStore& store, int32_t width, int32_t height)
{
    ColorMap& map = store.colorMap;
    map.width = std::max(width + 1, 0);
    map.height = std::max(height + 1, 0);
    map.texels.assign(CellCount(map.width, map.height), ColorTexel{});
}

void InitColorMap(ResourceStore& store, int32_t width, int32_t height)
{
    assert(store.colorMap.width == width + 1 && store.colorMap.height == height + 1 &&
           "InitColorMap needs the size of AllocColorMap");
    (void)width;
    (void)height;
    // Red shows pixels the texture never set.
    std::fill(store.colorMap.texels.begin(), store.colorMap.texels.end(), ColorTexel{255, 0, 0});
}

void FreeColorMap(ResourceStore& store)
{
    store.colorMap = ColorMap{};
}

void ClearSoftenHistory(ResourceStore& store)
{
    store.SoftenHistory.fill(SoftenStep{});
}

void FreeIndexList(ResourceStore& store)
{
    store.DeletedIndexList = {};
    store.DeletedIndexCount = 0;
    store.DeletedListAllocated = false;
}

bool ShowListedTriangles(ResourceStore& store)
{
    if (!store.DeletedListAllocated)
        return false;
    ModelArray<TriangleInfo>& infos = store.model.TriangleInfos;
    const std::size_t listed =
        std::min(static_cast<std::size_t>(std::max(store.DeletedIndexCount, 0)),
                 store.DeletedIndexList.size());
    for (std::size_t k = 0; k < listed; ++k) {
        const int32_t t = store.DeletedIndexList[k];
        if (t >= 0 && static_cast<std::size_t>(t) < infos.size())
            infos[static_cast<std::size_t>(t)].Visible = 1;
    }
    return true;
}

// ----- settings files ----------------------------------------------------------------------------

namespace {
constexpr const char* kDisplayFile = "dp";
constexpr const char* kAutoRotateFile = "ar";
constexpr const char* kColorFile = "cs";
constexpr const char* kDistanceFile = "dm";
} // namespace

bool LoadDisplayPreferences(ResourceStore& store, MessageSink& messages)
{
    return LoadSettingsFile(store, kDisplayFile, "Could Not Load Rendering Preferences Settings",
                            messages, [](TextReader& in, BuilderSettings& s) {
                                s.RenderMode = in.ReadInt();
                                in.ReadLn();
                            });
}

bool SaveDisplayPreferences(const ResourceStore& store, MessageSink& messages)
{
    return SaveSettingsFile(
        store, kDisplayFile, "Could Not Save Rendering Preferences Settings", messages,
        [](TextWriter& out, const BuilderSettings& s) { out.Int(s.RenderMode).EndLine(); });
}

bool LoadAutoRotateSettings(ResourceStore& store, MessageSink& messages)
{
    return LoadSettingsFile(store, kAutoRotateFile, "Could Not Load Auto Rotate Settings", messages,
                            [](TextReader& in, BuilderSettings& s) {
                                s.AutoRotateInterval = in.ReadInt();
                                in.ReadLn();
                                s.AutoRotateAxis = in.ReadInt();
                                in.ReadLn();
                                s.AutoRotateStep = in.ReadReal();
                                in.ReadLn();
                            });
}

bool SaveAutoRotateSettings(const ResourceStore& store, MessageSink& messages)
{
    return SaveSettingsFile(store, kAutoRotateFile, "Could Not Save Auto Rotate Settings", messages,
                            [](TextWriter& out, const BuilderSettings& s) {
                                out.Int(s.AutoRotateInterval).EndLine();
                                out.Int(s.AutoRotateAxis).EndLine();
                                out.Scientific23(s.AutoRotateStep).EndLine();
                            });
}

bool LoadColorSettings(ResourceStore& store, MessageSink& messages)
{
    const bool loaded = LoadSettingsFile(
        store, kColorFile, "Could Not Load Color Settings", messages,
        [](TextReader& in, BuilderSettings& s) {
            for (ColorEntity* e : s.ColorSettings.All()) {
                for (double* v : {&e->Red, &e->Green, &e->Blue, &e->Alpha, &e->Level, &e->Option})
                    *v = in.ReadReal();
                in.ReadLn();
            }
        });
    // The model is always drawn opaque, whatever the scanner stored.
    if (loaded)
        store.settings.ColorSettings.Surface.Alpha = 1.0;
    return loaded;
}

bool SaveColorSettings(const ResourceStore& store, MessageSink& messages)
{
    return SaveSettingsFile(store, kColorFile, "Could Not Save Color Settings", messages,
                            [](TextWriter& out, const BuilderSettings& s) {
                                for (const ColorEntity* e : s.ColorSettings.All()) {
                                    out.Scientific23(e->Red).Put(' ').Scientific23(e->Green);
                                    out.Put(' ').Scientific23(e->Blue).Put(' ');
                                    out.Scientific23(e->Alpha).Put(' ').Scientific23(e->Level);
                                    out.Put(' ').Scientific23(e->Option).EndLine();
                                }
                            });
}

bool LoadDistanceSettings(ResourceStore& store, MessageSink& messages)
{
    return LoadSettingsFile(store, kDistanceFile, "Could Not Load Distance Measurement Settings",
                            messages, [](TextReader& in, BuilderSettings& s) {
                                s.DistanceScale = in.ReadReal();
                                in.ReadLn();
                                s.DistanceUnit = in.ReadInt();
                                in.ReadLn();
                            });
}

bool SaveDistanceSettings(const ResourceStore& store, MessageSink& messages)
{
    return SaveSettingsFile(store, kDistanceFile, "Could Not Save Distance Measurement Settings",
                            messages, [](TextWriter& out, const BuilderSettings& s) {
                                out.Scientific23(s.DistanceScale).EndLine();
                                out.Int(s.DistanceUnit).EndLine();
                            });
}

// ----- raw scan reader ---------------------------------------------------------------------------

RawScanLoad LoadRawScan(ResourceStore& store, const std::filesystem::path& fileName,
                        MessageSink& messages)
{
    std::string bytes;
    if (!ReadWholeFile(fileName, bytes)) {
        messages.ShowMessage("Opening of cas RSD file Failed", MessageIcon::Error);
        return RawScanLoad::Failed;
    }
    RawScanText text(bytes, fileName.string());
    try {
        const int32_t scanType = text.ReadInt();
        if (scanType == 1 || scanType == 3 || scanType == 4 || scanType == 5) {
            store.header.ScanType = scanType;
            return RawScanLoad::AcceptedWithoutGrid;
        }
        if (scanType != 2) {
            messages.ShowMessage("RSD File Version Not Supported", MessageIcon::Warning);
            return RawScanLoad::Failed;
        }
        ScanHeader header = store.header;
        header.ScanType = scanType;
        PointGrid grid = ReadFullScan(text, header);
        store.header = std::move(header);
        store.grid = std::move(grid);
        store.PointGridAllocated = true;
        return RawScanLoad::LoadedGrid;
    } catch (const RawScanError& e) {
        messages.ShowMessage(e.message, MessageIcon::Error);
        return RawScanLoad::Failed;
    }
}

bool ReadRawScanInfo(ResourceStore& store, const std::filesystem::path& fileName,
                     MessageSink& messages)
{
    std::string bytes;
    if (!ReadWholeFile(fileName, bytes)) {
        messages.ShowMessage("RSD File Info Retrieval Failed", MessageIcon::Error);
        return false;
    }
    RawScanText text(bytes, fileName.string());
    int32_t count = 0;
    int32_t lastFrame = 0;
    try {
        text.ReadLn();
        ReadDataLines(text, [&](const DataLine& line) {
            ++count;
            lastFrame = line.frame;
        });
    } catch (const RawScanError& e) {
        messages.ShowMessage(e.message, MessageIcon::Error);
        return false;
    }
    store.header.PointCount = count;
    // Computed wide: a damaged last line may name the largest int32 frame.
    store.header.FrameCount = static_cast<int32_t>(
        std::min<int64_t>(int64_t{lastFrame} + 1, std::numeric_limits<int32_t>::max()));
    return true;
}

// ----- model file reader -------------------------------------------------------------------------

namespace {

// Everything a model file sets, read into locals first so a refused file changes nothing.
struct ModelFileContents {
    ScanHeader header;
    PointGrid grid;
    double DistanceScale = 0;
    int32_t DistanceUnit = 0;
    ColorEntity surface;
    std::array<SoftenStep, kSoftenHistoryRows> history{};
    TextureHeader texture;
    ColorMap colorMap;
};

// The next number of a section that must go on: the end of the text there means the file was
// cut short (a read at the end would otherwise give 0 for ever).
int32_t RequireInt(RawScanText& text, const char* before)
{
    text.SkipSeparators();
    if (text.Eof())
        Refuse(text.Name() + " ends before " + before + ".");
    return text.ReadInt();
}

double RequireReal(RawScanText& text, const char* before)
{
    text.SkipSeparators();
    if (text.Eof())
        Refuse(text.Name() + " ends before " + before + ".");
    return text.ReadReal();
}

void ReadModelHeader(RawScanText& text, ModelFileContents& m)
{
    ScanHeader& h = m.header;
    h.ImageHeight = RequireInt(text, "the end of the scan header");
    CheckRange(text, "ImageHeight", h.ImageHeight, 1, kMaxImageSize);
    h.ImageWidth = RequireInt(text, "the end of the scan header");
    CheckRange(text, "ImageWidth", h.ImageWidth, 1, kMaxImageSize);
    h.HeaderReserved = RequireInt(text, "the end of the scan header");
    h.CameraAngle = RequireInt(text, "the end of the scan header");
    h.CenterMark = RequireInt(text, "the end of the scan header");
    text.ReadLn();
    h.FrameCount = RequireInt(text, "the end of the scan header");
    CheckRange(text, "FrameCount", h.FrameCount, 1, kMaxFrames);
    h.RowCount = std::max(h.ImageWidth, h.ImageHeight);
    h.PointCount = RequireInt(text, "the end of the scan header");
    CheckRange(text, "PointCount", h.PointCount, 0, h.FrameCount * h.RowCount);
    h.HeaderExtra = RequireInt(text, "the end of the scan header");
    text.ReadLn();

    m.DistanceScale = RequireReal(text, "the distance scale");
    m.DistanceUnit = RequireInt(text, "the distance unit");
    text.ReadLn();

    double colour[6];
    for (double& c : colour)
        c = RequireReal(text, "the end of the surface colour");
    text.ReadLn();
    m.surface = {colour[0] / 255, colour[1] / 255, colour[2] / 255,
                 colour[3] / 255, colour[4] / 127, colour[5] / 255};

    // Rows run as a stream of numbers up to the -10000 mark; line breaks do not matter.
    for (int32_t row = 0;; ++row) {
        const int32_t first = RequireInt(text, "the end mark of the soften history");
        if (first == kNothing)
            break;
        if (row == kSoftenHistoryRows)
            Refuse(text.Name() + " holds more than " + std::to_string(kSoftenHistoryRows) +
                   " soften history rows.");
        SoftenStep& step = m.history[static_cast<std::size_t>(row)];
        step.HorizontalLow = first;
        step.VerticalLow = RequireInt(text, "the end of a soften history row");
        step.HorizontalHigh = RequireInt(text, "the end of a soften history row");
        step.VerticalHigh = RequireInt(text, "the end of a soften history row");
        step.SubtractData = RequireInt(text, "the end of a soften history row");
    }
    text.ReadLn();

    TextureHeader& t = m.texture;
    t.TexturePresent = RequireInt(text, "the texture header");
    if (t.TexturePresent == 1) {
        t.TextureRadiusFactor = RequireReal(text, "the end of the texture header");
        t.TextureWidth = RequireInt(text, "the end of the texture header");
        CheckRange(text, "TextureWidth", t.TextureWidth, 1, 2048);
        t.TextureHeight = RequireInt(text, "the end of the texture header");
        CheckRange(text, "TextureHeight", t.TextureHeight, 1, 2048);
        (void)RequireInt(text, "the end of the texture header");  // the buffer size, always 2048
        t.TextureShift = RequireInt(text, "the end of the texture header");
        t.TextureVerticalOffset = RequireInt(text, "the end of the texture header");
        t.TextureReserved = RequireInt(text, "the end of the texture header");
        t.TextureMode = RequireInt(text, "the texture mode");
    }
    text.ReadLn();

    (void)RequireInt(text, "the source name");
    (void)RequireInt(text, "the source name");
    h.SourceName = text.ReadRestOfLine();
    text.ReadLn();
}

void ReadModelPoints(RawScanText& text, ModelFileContents& m)
{
    const int32_t frameCount = m.header.FrameCount;
    const int32_t rowCount = m.header.RowCount;
    constexpr double kPointsEnd = -15000.0;
    for (;;) {
        const double x = RequireReal(text, "the end mark of the points (-15000)");
        if (x == kPointsEnd)
            break;
        DataLine line;
        line.value = x;
        line.row = RequireInt(text, "the end of a point line");
        const double z = RequireReal(text, "the end of a point line");
        line.frame = RequireInt(text, "the end of a point line");
        const int32_t flag = RequireInt(text, "the end of a point line");
        if (static_cast<uint32_t>(line.frame) >= static_cast<uint32_t>(frameCount) ||
            static_cast<uint32_t>(line.row) >= static_cast<uint32_t>(rowCount))
            CheckDataLine(text, line, frameCount, rowCount);
        ScanPoint& p = m.grid.At(line.frame, line.row);
        p.X = x;
        p.Z = z;
        p.Keep = flag == -1 ? 0 : 1;
        text.ReadLn();
    }
    text.ReadLn();
}

// One point line as a worker read it.
struct PointRecord {
    double x = 0;
    double z = 0;
    int32_t frame = 0;
    int32_t row = 0;
    uint8_t keep = 1;
};

// What a worker made of its part of the point lines.
struct PointChunk {
    std::vector<PointRecord> points;
    bool failed = false;          // something the one-thread reader must look at (and word)
    const char* after = nullptr;  // past the end-mark line, when the end mark lay in this part
};

void ReadPointChunk(std::string_view part, const std::string& name, int32_t frameCount,
                    int32_t rowCount, PointChunk& out)
{
    constexpr double kPointsEnd = -15000.0;
    RawScanText text(part, name);
    try {
        for (;;) {
            text.SkipSeparators();
            if (text.Eof())
                return;
            PointRecord p;
            p.x = text.ReadReal();
            if (p.x == kPointsEnd) {
                text.ReadLn();
                out.after = text.Here();
                return;
            }
            // A line that runs on past the part's end ends the part's text: failed.
            p.row = RequireInt(text, "the end of a point line");
            p.z = RequireReal(text, "the end of a point line");
            p.frame = RequireInt(text, "the end of a point line");
            p.keep = RequireInt(text, "the end of a point line") == -1 ? 0 : 1;
            if (static_cast<uint32_t>(p.frame) >= static_cast<uint32_t>(frameCount) ||
                static_cast<uint32_t>(p.row) >= static_cast<uint32_t>(rowCount)) {
                out.failed = true;
                return;
            }
            out.points.push_back(p);
            text.ReadLn();
        }
    } catch (const RawScanError&) {
        out.failed = true;
    }
}

// Point lines below this many bytes are read on one thread; starting workers would cost more.
constexpr std::ptrdiff_t kParallelPointBytes = 1 << 20;

// Reads the point lines on every core: the text is cut into parts at line starts, each part is
// read by itself, and the parts are taken in order up to the one holding the end mark. Every
// point then starts at a line start, just as in one pass (a part whose last point would run into
// the next part fails instead). Anything unusual (a damaged line, a point outside the grid, no
// end mark) sends the whole section to the one-thread reader, which gives the exact reason.
void ReadModelPointsInParallel(RawScanText& text, ModelFileContents& m)
{
    const char* begin = text.Here();
    const char* end = text.End();
    const unsigned threads = ResolveThreadCount(kAllCores);
    if (end - begin < kParallelPointBytes || threads < 2) {
        ReadModelPoints(text, m);
        return;
    }
    const int parts = static_cast<int>(threads) * 4;  // several per thread evens out the load
    std::vector<const char*> starts(static_cast<std::size_t>(parts) + 1, end);
    starts[0] = begin;
    for (int k = 1; k < parts; ++k) {
        const char* guess = std::max(starts[static_cast<std::size_t>(k) - 1],
                                     begin + (end - begin) * k / parts);
        const void* newline = std::memchr(guess, '\n', static_cast<std::size_t>(end - guess));
        starts[static_cast<std::size_t>(k)] =
            newline == nullptr ? end : static_cast<const char*>(newline) + 1;
    }
    std::vector<PointChunk> chunks(static_cast<std::size_t>(parts));
    const int32_t frameCount = m.header.FrameCount;
    const int32_t rowCount = m.header.RowCount;
    ParallelForChunks(parts, threads, [&](int, int64_t first, int64_t last) {
        for (int64_t k = first; k < last; ++k) {
            const std::size_t i = static_cast<std::size_t>(k);
            ReadPointChunk(std::string_view(starts[i], static_cast<std::size_t>(starts[i + 1] - starts[i])),
                           text.Name(), frameCount, rowCount, chunks[i]);
        }
    });
    const char* after = nullptr;
    std::size_t used = 0;
    for (; used < chunks.size() && after == nullptr; ++used) {
        if (chunks[used].failed) {
            ReadModelPoints(text, m);
            return;
        }
        after = chunks[used].after;
    }
    if (after == nullptr) {
        ReadModelPoints(text, m);
        return;
    }
    for (std::size_t k = 0; k < used; ++k)
        for (const PointRecord& p : chunks[k].points) {
            ScanPoint& point = m.grid.At(p.frame, p.row);
            point.X = p.x;
            point.Z = p.z;
            point.Keep = p.keep;
        }
    text.SeekTo(after);
}

void ReadModelTexture(RawScanText& text, ModelFileContents& m)
{
    const int32_t width = m.texture.TextureWidth;
    const int32_t height = m.texture.TextureHeight;
    int32_t x = 0;
    int32_t y = 0;
    for (;;) {
        text.SkipSeparators();
        if (text.Eof())
            return;
        if (y == height)
            Refuse(text.Name() + " holds more pixel lines than its " + std::to_string(width) +
                   " x " + std::to_string(height) + " texture.");
        int32_t rgb[3];
        for (int32_t& c : rgb) {
            c = RequireInt(text, "the end of a pixel line");
            if (c < 0 || c > 255)
                Refuse("Line " + std::to_string(text.FieldLineNumber()) + " of " + text.Name() +
                       " gives the colour value " + std::to_string(c) +
                       "; it must lie between 0 and 255.");
        }
        ColorTexel& texel = m.colorMap.At(x, y);
        texel = {rgb[0], rgb[1], rgb[2]};
        text.ReadLn();
        if (++x == width) {
            x = 0;
            ++y;
        }
    }
}

}  // namespace

ModelFileLoad LoadModelFile(ResourceStore& store, const std::filesystem::path& fileName,
                            MessageSink& messages)
{
    std::error_code ec;
    std::string bytes;
    const auto size = std::filesystem::file_size(fileName, ec);
    if (ec || size > kMaxModelTextBytes || !ReadWholeFile(fileName, bytes)) {
        messages.ShowMessage("Opening of KMF file Failed", MessageIcon::Error);
        return ModelFileLoad::Failed;
    }
    return LoadModelText(store, bytes, fileName.string(), messages);
}

ModelFileLoad LoadModelText(ResourceStore& store, std::string_view bytes, const std::string& name,
                            MessageSink& messages)
{
    constexpr const char* kOpenFailed = "Opening of KMF file Failed";
    RawScanText text(bytes, name);
    try {
        const int32_t version = RequireInt(text, "its format number");
        const int32_t scanType = RequireInt(text, "its scan type");
        (void)RequireInt(text, "the end of its first line");
        (void)RequireInt(text, "the end of its first line");
        text.ReadLn();
        if (scanType == 1 || scanType == 3 || scanType == 4 || scanType == 5) {
            store.header.ModelFormatVersion = version;
            store.header.ScanType = scanType;
            return ModelFileLoad::AcceptedWithoutGrid;
        }
        if (scanType != 2) {
            messages.ShowMessage("KMF File Version Not Supported", MessageIcon::Warning);
            return ModelFileLoad::Failed;
        }
        ModelFileContents m;
        m.header = store.header;
        m.header.ModelFormatVersion = version;
        m.header.ScanType = scanType;
        m.texture = store.texture;
        ReadModelHeader(text, m);
        m.grid = MakePointGrid(m.header.FrameCount, m.header.RowCount);
        const bool textured = m.texture.TexturePresent == 1;
        if (textured) {
            m.colorMap.width = m.texture.TextureWidth + 1;
            m.colorMap.height = m.texture.TextureHeight + 1;
            m.colorMap.texels.assign(CellCount(m.colorMap.width, m.colorMap.height),
                                     ColorTexel{255, 0, 0});
        }
        ReadModelPointsInParallel(text, m);
        if (textured)
            ReadModelTexture(text, m);

        store.header = std::move(m.header);
        store.grid = std::move(m.grid);
        store.PointGridAllocated = true;
        store.settings.DistanceScale = m.DistanceScale;
        store.settings.DistanceUnit = m.DistanceUnit;
        store.settings.ColorSettings.Surface = m.surface;
        store.SoftenHistory = m.history;
        store.texture = std::move(m.texture);
        store.colorMap = std::move(m.colorMap);
        return ModelFileLoad::LoadedGrid;
    } catch (const RawScanError& e) {
        messages.ShowMessage(std::string(kOpenFailed) + ". " + e.message, MessageIcon::Error);
        return ModelFileLoad::Failed;
    }
}
