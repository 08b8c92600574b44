#include "builder/core/ModelFileParser.h"

#include "builder/core/RawScanText.h"
#include "common/ParallelFor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace common;

namespace builder {

namespace {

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

// Refuses a real of the model text outside low..high, naming the line of the field read last,
// what the value is and the file, in the raw scan reader's words.
void CheckModelReal(const RawScanText& text, const char* what, double value, double low,
                    double high)
{
    if (!(value >= low && value <= high))
        Refuse(RealRangeRefusal(text.FieldLineNumber(), text.Name(), what, value, low, high));
}

void CheckModelReal(const RawScanText& text, const char* what, double value, double limit)
{
    CheckModelReal(text, what, value, -limit, limit);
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
    CheckRange(text, "CameraAngle", h.CameraAngle, 1, kMaxCameraAngle);
    // Carried, not used: the Adjustments window moves it beyond the frame, 100 columns a time.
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
    CheckModelReal(text, "distance scale", m.DistanceScale, kMaxDistanceScale);
    m.DistanceUnit = RequireInt(text, "the distance unit");
    text.ReadLn();

    double colour[6];
    for (double& c : colour) {
        c = RequireReal(text, "the end of the surface colour");
        // The writer puts each field as a whole number of the 32-bit range.
        CheckModelReal(text, "surface colour value", c, std::numeric_limits<int32_t>::min(),
                       std::numeric_limits<int32_t>::max());
    }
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
        CheckModelReal(text, "texture radius factor", t.TextureRadiusFactor, kMaxModelCoordinate);
        t.TextureWidth = RequireInt(text, "the end of the texture header");
        CheckRange(text, "TextureWidth", t.TextureWidth, 1, 2048);
        t.TextureHeight = RequireInt(text, "the end of the texture header");
        CheckRange(text, "TextureHeight", t.TextureHeight, 1, 2048);
        (void)RequireInt(text, "the end of the texture header"); // the buffer size, always 2048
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
        CheckModelReal(text, "value", x, kMaxModelCoordinate);
        DataLine line;
        line.value = x;
        line.row = RequireInt(text, "the end of a point line");
        const double z = RequireReal(text, "the end of a point line");
        CheckModelReal(text, "value", z, kMaxModelCoordinate);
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
    bool failed = false;         // something the one-thread reader must look at (and word)
    const char* after = nullptr; // past the end-mark line, when the end mark lay in this part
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
                static_cast<uint32_t>(p.row) >= static_cast<uint32_t>(rowCount) ||
                !(std::fabs(p.x) <= kMaxModelCoordinate) ||
                !(std::fabs(p.z) <= kMaxModelCoordinate)) {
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
    const int parts = static_cast<int>(threads) * 4; // several per thread evens out the load
    std::vector<const char*> starts(static_cast<std::size_t>(parts) + 1, end);
    starts[0] = begin;
    for (int k = 1; k < parts; ++k) {
        const char* guess =
            std::max(starts[static_cast<std::size_t>(k) - 1], begin + (end - begin) * k / parts);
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
            ReadPointChunk(
                std::string_view(starts[i], static_cast<std::size_t>(starts[i + 1] - starts[i])),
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

// Reads everything after the first line of a type 2 model. Throws RawScanError.
void ReadFullModel(RawScanText& text, ModelFileContents& m)
{
    ReadModelHeader(text, m);
    m.grid = MakePointGrid(m.header.FrameCount, m.header.RowCount);
    const bool textured = m.texture.TexturePresent == 1;
    if (textured) {
        m.colorMap.width = m.texture.TextureWidth + 1;
        m.colorMap.height = m.texture.TextureHeight + 1;
        m.colorMap.texels.assign(static_cast<std::size_t>(m.colorMap.width) *
                                     static_cast<std::size_t>(m.colorMap.height),
                                 ColorTexel{255, 0, 0});
    }
    ReadModelPointsInParallel(text, m);
    if (textured)
        ReadModelTexture(text, m);
}

} // namespace

Result<ModelFileContents> ParseModelText(std::string_view bytes, const std::string& name,
                                         const ScanHeader& header, const TextureHeader& texture)
{
    RawScanText text(bytes, name);
    Result<ModelFileContents> result;
    ModelFileContents& m = result.value;
    m.header = header;
    m.texture = texture;
    try {
        m.header.ModelFormatVersion = RequireInt(text, "its format number");
        m.header.ScanType = RequireInt(text, "its scan type");
        (void)RequireInt(text, "the end of its first line");
        (void)RequireInt(text, "the end of its first line");
        text.ReadLn();
        if (m.header.ScanType == 2)
            ReadFullModel(text, m);
    } catch (const RawScanError& e) {
        result.value = {};
        result.status = Status::Fail(e.message);
    }
    return result;
}

} // namespace builder
