#include "builder/core/clsNativeSaveModelPM.h"

#include "builder/core/ioFilePakagingPM.h"
#include "common/AtomicFile.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

using namespace common;

namespace builder {

namespace {

constexpr int kPointsSpan = 30; // the bar's share of the point lines
constexpr int kTextureBase = 30;
constexpr int kTextureSpan = 30; // and of the pixel lines, after them
constexpr int kPackEnd = 99;     // the completion text alone brings the bar to 100

// Frames (or texture rows) formatted between two bar moves, per thread: enough work to keep
// the threads busy, few enough moves that the bar advances smoothly.
constexpr int64_t kLinesPerThreadAndMove = 32;

// The longest lines of the text, so it can be reserved once and never moves while the packing
// reads it: a point line holds two reals of at most 15 characters ("-1.2345678E-308"), a row
// below 8202 and a frame below 2010 (4 digits each), " -1", four blanks and CR LF (46); a pixel
// line "255 255 255" and CR LF (13). Everything before the points (numbers, the 128-row history
// and the source name's line) stays within kHeaderRoom plus the name.
constexpr std::size_t kMaxPointLine = 46;
constexpr std::size_t kMaxPixelLine = 13;
constexpr std::size_t kHeaderRoom = 8192;

int32_t UsedFrames(const ResourceStore& store)
{
    return store.PointGridAllocated ? std::clamp(store.header.FrameCount, 0, store.grid.frames) : 0;
}

int32_t UsedRows(const ResourceStore& store)
{
    return store.PointGridAllocated ? std::clamp(store.header.RowCount, 0, store.grid.rows) : 0;
}

// The bar after item `index` of `count` in a span: round(index x span / (count - 1)); a single
// item completes the span at once (the division would be by zero).
int SpanPercent(int base, int span, int64_t index, int64_t count)
{
    if (count <= 1)
        return base + span;
    return base + RoundHalfEven(static_cast<double>(index) * span / static_cast<double>(count - 1));
}

// Appends to a text that a deflater may be reading in place: the text was reserved for the
// longest it can get, so it never moves; a bound too small is a fault in that bound.
void AppendInPlace(std::string& text, std::string_view piece, const ParallelDeflater* packing)
{
    if (packing != nullptr && text.size() + piece.size() > text.capacity())
        throw std::logic_error("The model text outgrew the room reserved for it.");
    text.append(piece);
}

// Formats items [0, count) in batches on the context's threads, appends the batches in order
// and moves the bar after each batch.
template <class Format>
void FormatInBatches(ExportContext& context, int64_t count, int base, int span, std::string& text,
                     ParallelDeflater* packing, Format&& format)
{
    const unsigned threads = ResolveThreadCount(context.threads);
    const int64_t batch = kLinesPerThreadAndMove * static_cast<int64_t>(threads);
    std::vector<std::string> pieces(threads);
    for (int64_t start = 0; start < count; start += batch) {
        const int64_t end = std::min(count, start + batch);
        ParallelForChunks(end - start, threads, [&](int chunk, int64_t begin, int64_t stop) {
            std::string& piece = pieces[static_cast<std::size_t>(chunk)];
            piece.clear();
            for (int64_t item = start + begin; item < start + stop; ++item)
                format(item, piece);
        });
        for (int chunk = 0; chunk < ParallelChunkCount(end - start, threads); ++chunk)
            AppendInPlace(text, pieces[static_cast<std::size_t>(chunk)], packing);
        if (packing != nullptr)
            packing->Publish(text.size());
        SetExportPercent(context, SpanPercent(base, span, end - 1, count));
    }
}

// "0" to "255" followed by the separator that comes after the value in a pixel line.
struct ByteTexts {
    std::array<std::array<char, 4>, 256> digits{};
    std::array<uint8_t, 256> lengths{};
};

ByteTexts MakeByteTexts()
{
    ByteTexts texts;
    for (int v = 0; v < 256; ++v) {
        char buffer[kMaxNumberText];
        const std::size_t n = FormatIntTo(buffer, v);
        std::copy(buffer, buffer + n, texts.digits[static_cast<std::size_t>(v)].begin());
        texts.lengths[static_cast<std::size_t>(v)] = static_cast<uint8_t>(n);
    }
    return texts;
}

bool TextureFits(const ResourceStore& store, const ModelTexturePixels& texture)
{
    const int32_t width = store.texture.TextureWidth;
    const int32_t height = store.texture.TextureHeight;
    return texture.rgb != nullptr && width >= 1 && height >= 1 &&
           width <= kModelTextureBufferSize && height <= kModelTextureBufferSize &&
           width <= texture.width && height <= texture.height;
}

} // namespace

SurfaceColourFields SurfaceFieldsOf(const ColorEntity& s)
{
    return {RoundHalfEven(s.Red * 255),   RoundHalfEven(s.Green * 255),
            RoundHalfEven(s.Blue * 255),  RoundHalfEven(s.Alpha * 255),
            RoundHalfEven(s.Level * 127), RoundHalfEven(s.Option * 255)};
}

void WriteModelHeader(const ResourceStore& store, bool withTexture, std::string& text)
{
    char number[kMaxNumberText];
    auto integer = [&](int64_t value) { text.append(number, FormatIntTo(number, value)); };
    auto separated = [&](std::initializer_list<int64_t> values) {
        bool first = true;
        for (const int64_t v : values) {
            if (!first)
                text.push_back(' ');
            first = false;
            integer(v);
        }
        text.append("\r\n");
    };
    const ScanHeader& h = store.header;
    separated({10, h.ScanType, 1, 1});
    separated({h.ImageHeight, h.ImageWidth, h.HeaderReserved, h.CameraAngle, h.CenterMark});
    separated({h.FrameCount, h.PointCount, h.HeaderExtra});

    text.append(number, FormatScientific23To(number, store.settings.DistanceScale));
    text.push_back(' ');
    integer(store.settings.DistanceUnit);
    text.append("\r\n");

    const SurfaceColourFields s = SurfaceFieldsOf(store.settings.ColorSettings.Surface);
    separated({s[0], s[1], s[2], s[3], s[4], s[5]});

    for (const SoftenStep& step : store.SoftenHistory) {
        if (step.HorizontalLow == kNothing)
            continue;
        for (const int32_t field : {step.HorizontalLow, step.VerticalLow, step.HorizontalHigh,
                                    step.VerticalHigh, step.SubtractData})
            text.append(field == 1 ? "1 " : "-1 ");
    }
    text.append("-10000\r\n");

    if (withTexture) {
        const TextureHeader& t = store.texture;
        text.append("1 ");
        text.append(number, FormatScientific23To(number, t.TextureRadiusFactor));
        text.push_back(' ');
        separated({t.TextureWidth, t.TextureHeight, kModelTextureBufferSize, t.TextureShift,
                   t.TextureVerticalOffset, t.TextureReserved});
        text.push_back(' ');
        integer(t.TextureMode);
        text.append("\r\n");
    } else {
        text.append("-1\r\n");
    }

    text.append("-1 -1");
    std::string source = h.SourceName;
    std::replace(source.begin(), source.end(), '\r', ' ');
    std::replace(source.begin(), source.end(), '\n', ' ');
    // The reader takes the name from the first separator after the second -1 on, and any
    // character up to the blank separates numbers there, a tab or a control character as well.
    if (!source.empty() && static_cast<unsigned char>(source.front()) > ' ')
        text.push_back(' ');
    text.append(source);
    text.append("\r\n");
}

void WriteModelPoints(const ResourceStore& store, ExportContext& context, std::string& text,
                      ParallelDeflater* packing)
{
    const int32_t frames = UsedFrames(store);
    const int32_t rows = UsedRows(store);
    FormatInBatches(context, frames, 0, kPointsSpan, text, packing,
                    [&](int64_t frame, std::string& piece) {
                        const int32_t f = static_cast<int32_t>(frame);
                        for (int32_t row = 0; row < rows; ++row) {
                            const ScanPoint& p = store.grid.At(f, row);
                            const double x = p.X;
                            if (x == kNothingValue)
                                continue;
                            AppendGeneral8Text(piece, x);
                            piece.push_back(' ');
                            AppendIntText(piece, row);
                            piece.push_back(' ');
                            AppendGeneral8Text(piece, p.Z);
                            piece.push_back(' ');
                            AppendIntText(piece, f);
                            piece.append(p.Keep != 0 ? " 1\r\n" : " -1\r\n");
                        }
                    });
    if (frames == 0)
        SetExportPercent(context, kPointsSpan);
    AppendInPlace(text, "-15000\r\n", packing);
}

void WriteModelTexture(const ResourceStore& store, const ModelTexturePixels& texture,
                       ExportContext& context, std::string& text, ParallelDeflater* packing)
{
    static const ByteTexts kTexts = MakeByteTexts();
    const int32_t width = store.texture.TextureWidth;
    const int32_t height = store.texture.TextureHeight;
    FormatInBatches(context, height, kTextureBase, kTextureSpan, text, packing,
                    [&](int64_t y, std::string& piece) {
                        const uint8_t* pixel =
                            texture.rgb + static_cast<std::size_t>(y) *
                                              static_cast<std::size_t>(texture.width) * 3;
                        for (int32_t x = 0; x < width; ++x, pixel += 3) {
                            for (int c = 0; c < 3; ++c) {
                                const uint8_t v = pixel[c];
                                piece.append(kTexts.digits[v].data(), kTexts.lengths[v]);
                                piece.append(c < 2 ? " " : "\r\n");
                            }
                        }
                    });
}

Status SaveModelFile(const std::filesystem::path& fileName, const ResourceStore& store,
                     const ModelTexturePixels& texture, bool withTexture, ExportContext& context)
{
    static constexpr const char* kFailureBox = "KMF File Saving Failed";
    if (withTexture && !TextureFits(store, texture)) {
        context.messages.ShowMessage(kFailureBox, MessageIcon::Error);
        return Status::Fail("The texture of " + fileName.string() + " is " +
                            std::to_string(store.texture.TextureWidth) + " x " +
                            std::to_string(store.texture.TextureHeight) +
                            " pixels; a model file holds 1 to 2048 pixels each way, within the "
                            "texture buffer.");
    }
    AtomicFile file;
    if (Status opened = file.Open(fileName); !opened.ok) {
        context.messages.ShowMessage(kFailureBox, MessageIcon::Error);
        return opened;
    }

    std::string text;
    const int64_t points = static_cast<int64_t>(std::max(CountGridPoints(store), 0));
    const int64_t pixels =
        withTexture ? int64_t{store.texture.TextureWidth} * store.texture.TextureHeight : 0;
    text.reserve(kHeaderRoom + store.header.SourceName.size() +
                 static_cast<std::size_t>(points) * kMaxPointLine +
                 static_cast<std::size_t>(pixels) * kMaxPixelLine);
    // The packing starts on the text while the rest of it is still being formatted.
    ParallelDeflater packing(text.data(), context.threads);

    if (!SetProgress(context, "Header "))
        return CancelledExport(fileName);
    WriteModelHeader(store, withTexture, text);
    if (!SetProgress(context, "Vertices "))
        return CancelledExport(fileName);
    WriteModelPoints(store, context, text, &packing);
    if (withTexture) {
        if (!SetProgress(context, "Texture Map "))
            return CancelledExport(fileName);
        WriteModelTexture(store, texture, context, text, &packing);
    }
    if (!SetProgress(context, "Finalizing Data... "))
        return CancelledExport(fileName);

    const int packBase = context.ProgressPercent;
    const Status packed = packing.Finish(
        text.size(), [&](std::string_view piece, std::size_t done, std::size_t total) {
            file.Write(piece.data(), piece.size());
            if (total > 0)
                SetExportPercent(context, packBase + static_cast<int>((kPackEnd - packBase) *
                                                                      static_cast<double>(done) /
                                                                      static_cast<double>(total)));
            return !context.progress.Cancelled();
        });
    if (context.progress.Cancelled())
        return CancelledExport(fileName);
    if (!packed.ok)
        return Status::Fail("Cannot save " + fileName.string() + ": " + packed.message);
    return file.Commit();
}

} // namespace builder
