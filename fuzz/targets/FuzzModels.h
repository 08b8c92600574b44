#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <string>

#include "builder/core/ModelTextureBuffers.h"
#include "builder/core/clsExportDispatcherPM.h"
#include "builder/core/ioFilePakagingPM.h"
#include "common/NumberFormat.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/targets/FuzzHeaders.h"

// The round-trip checks of the model file: a model the builder saves opens again with the
// header, settings and points it was saved with (each value as its text in the file reads back).
namespace fuzz {

// The round trips build whole models, whose grids are dense: at the header limits (2000 frames of
// 8192 rows) a scan of two points takes gigabytes by design, and a run of such inputs would leave
// the fuzzer no time for anything else. Their readers are fuzzed at the full limits by the
// reader targets; the round trips take scans up to this many grid cells.
inline constexpr int64_t kRoundTripCells = 4'000'000;

// The grid cells a raw scan (`fieldsBefore` 0) or model text (`fieldsBefore` 4, the numbers of
// its first line) declares, from the blank-separated fields of its header: height, width, three
// more, then the frame count. A field that is no plain number counts as the largest; a missing
// frame count (a short raw scan header) as the most frames a scan can have.
inline int64_t DeclaredCells(std::string_view text, int fieldsBefore)
{
    int64_t fields[7] = {};
    std::size_t pos = 0;
    int n = 0;
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    for (int k = 0; k <= fieldsBefore + 6 && pos < text.size(); ++k) {
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && !isBlank(text[pos]))
            ++pos;
        if (k < fieldsBefore + 1 || start == pos)
            continue;
        std::string_view field = text.substr(start, pos - start);
        if (field.front() == '+')
            field.remove_prefix(1);
        int64_t value = 0;
        const auto res = std::from_chars(field.data(), field.data() + field.size(), value);
        fields[n++] = res.ec == std::errc() && res.ptr == field.data() + field.size()
                          ? std::clamp<int64_t>(value, 0, 1 << 20)
                          : int64_t{1} << 20;
    }
    const int64_t rows = std::max(fields[0], fields[1]);
    const int64_t frames = n >= 6 ? fields[5] : builder::kMaxFrames;
    return rows * frames;
}

// The value a reader gets back from `text`.
inline double ReadBack(const std::string& text)
{
    double value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    FUZZ_CHECK(res.ec == std::errc() && res.ptr == text.data() + text.size(),
               "the text \"" + text + "\" does not read back");
    return value;
}

inline double AsGeneral8(double value)
{
    return ReadBack(common::FormatGeneral8(value));
}

inline double AsScientific23(double value)
{
    std::string text = common::FormatScientific23(value);
    text.erase(0, text.find_first_not_of(' '));
    return ReadBack(text);
}

// The texture a saved model carries: the colour map of the model it came from, as the builder's
// view holds it before a save.
struct SavedTexture {
    builder::RgbPicture picture;
    builder::ModelTexturePixels pixels;
    bool present = false;
};

inline SavedTexture TextureOf(const builder::ResourceStore& store)
{
    SavedTexture texture;
    const builder::TextureHeader& t = store.texture;
    if (t.TexturePresent != 1)
        return texture;
    FUZZ_CHECK(builder::PictureFromColorMap(store.colorMap, t.TextureWidth, t.TextureHeight,
                                            texture.picture),
               "a loaded texture that makes no picture");
    texture.pixels = {texture.picture.rgb.data(), texture.picture.width, texture.picture.height};
    texture.present = true;
    return texture;
}

// Saves `store` as the model file `file` through the builder's one export entry point.
inline void SaveModel(const builder::ResourceStore& store, const std::filesystem::path& file)
{
    QuietMessages messages;
    QuietProgress progress;
    builder::ExportContext context{progress, messages, 2};
    const SavedTexture texture = TextureOf(store);
    builder::ExportJob job{store, texture.pixels, texture.present};
    const common::Status saved = builder::ExportFile(file, job, context);
    FUZZ_CHECK(saved.ok, "the model did not save: " + saved.message + " " + messages.last);
}

inline std::string UnpackedText(const std::filesystem::path& file)
{
    std::string text;
    const common::Status unpacked = builder::UnpackModelText(file, text);
    FUZZ_CHECK(unpacked.ok, "a saved model does not unpack: " + unpacked.message);
    return text;
}

// Opens the saved `file` and compares what it holds with `saved`, the store it was saved from.
inline builder::ResourceStore CheckSavedModelReopens(const builder::ResourceStore& saved,
                                                     const std::filesystem::path& file)
{
    using namespace builder;
    ResourceStore reopened;
    const ModelFileReading loaded = LoadModelText(reopened, UnpackedText(file), "saved.kmf");
    FUZZ_CHECK(loaded.load == ModelFileLoad::LoadedGrid,
               "a saved model does not open: " + loaded.refusal.box);
    const ScanHeader& a = saved.header;
    const ScanHeader& b = reopened.header;
    FUZZ_CHECK(HeaderText(a) == HeaderText(b), HeaderText(a) + " | " + HeaderText(b));
    FUZZ_CHECK(AsScientific23(saved.settings.DistanceScale) == reopened.settings.DistanceScale,
               "distance scale " + common::FormatScientific23(saved.settings.DistanceScale));
    FUZZ_CHECK(saved.settings.DistanceUnit == reopened.settings.DistanceUnit, "distance unit");
    FUZZ_CHECK((saved.texture.TexturePresent == 1) == (reopened.texture.TexturePresent == 1),
               "texture");
    for (int32_t frame = 0; frame < a.FrameCount; ++frame)
        for (int32_t row = 0; row < a.RowCount; ++row) {
            const ScanPoint& p = saved.grid.At(frame, row);
            const ScanPoint& q = reopened.grid.At(frame, row);
            const std::string where = "frame " + std::to_string(frame) + " row " +
                                      std::to_string(row) + ": " + common::FormatGeneral8(p.X) +
                                      " | " + common::FormatGeneral8(q.X);
            if (p.X == kNothingValue) {
                FUZZ_CHECK(q.X == kNothingValue, where);
                continue;
            }
            FUZZ_CHECK(AsGeneral8(p.X) == q.X, where);
            FUZZ_CHECK(AsGeneral8(p.Z) == q.Z, where);
            FUZZ_CHECK((p.Keep == 0) == (q.Keep == 0), where);
        }
    return reopened;
}

} // namespace fuzz
