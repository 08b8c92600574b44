/*
 * Allocates, resets and frees the buffers the builder keeps in a ResourceStore (point grid,
 * triangle model, normal grid, colour map, delete list), loads and saves the small settings files,
 * and reads raw scan and model files into the store. Grid sizes come from the header, while loops
 * over the grid use only the part both the header and the allocation cover. The settings loaders
 * parse into a copy and assign it only on success. Both file readers accept scan types 1, 3, 4 and
 * 5 without a grid, refuse any type other than 2, and replace the store's header and grid only for
 * type 2.
 */
#include "builder/core/rmResourceManagerPM.h"

#include "builder/core/ModelFileParser.h"
#include "builder/core/RawScanParser.h"
#include "builder/core/RawScanText.h"
#include "builder/core/ioFilePakagingPM.h"
#include "common/ParallelFor.h"

#include "common/ColorSettingsFile.h"
#include "common/MessageSink.h"
#include "common/NumberFormat.h"
#include "common/RawScanFile.h"
#include "common/RawScanFormat.h"
#include "common/TextReader.h"
#include "common/TextWriter.h"
#include "common/WholeFile.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

using namespace common;

namespace builder {

namespace {

// Frames and rows of the allocated grid that the scan's header says are in use.
int32_t UsedFrames(const ResourceStore& store)
{
    // A header that declares more frames than were allocated, or a negative count, is cut to what
    // the grid holds: FrameCount 500 with grid.frames 400 gives 400, and -3 gives 0.
    return std::clamp(store.header.FrameCount, 0, store.grid.frames);
}

int32_t UsedRows(const ResourceStore& store)
{
    return std::clamp(store.header.RowCount, 0, store.grid.rows);
}

// Negative sizes count as 0, and the product is taken in size_t, so large frame and row counts
// cannot overflow int32.
std::size_t CellCount(int32_t frames, int32_t rows)
{
    return static_cast<std::size_t>(std::max(frames, 0)) *
           static_cast<std::size_t>(std::max(rows, 0));
}

// ----- settings files ------------------------------------------------------------------------

std::filesystem::path SettingsPath(const ResourceStore& store, const char* name)
{
    // The path is joined as text, so no separator is added between DataRoot and "settings/".
    return std::filesystem::path(store.DataRoot + "settings/" + name);
}

// Opens a settings file, lets `read` fill a copy of the settings and assigns the copy only when
// every number was read, so a damaged file never leaves half its values behind.
template <class Read>
BoxStatus LoadSettingsFile(ResourceStore& store, const char* name, const char* failText, Read read)
{
    TextReader reader;
    const std::filesystem::path file = SettingsPath(store, name);
    // An open failure keeps the reader's status as the box's detail and never touches the
    // settings.
    if (Status opened = reader.Open(file); !opened.ok)
        return BoxStatus::Fail(failText, MessageIcon::Error,
                               SettingsOpenFailure(file, std::move(opened)));
    // Starting from the current settings keeps every field the file does not hold.
    BuilderSettings loaded = store.settings;
    try {
        read(reader, loaded);
    } catch (const TextReadError& e) {
        // The reader's message is added to the box text and also kept as the status detail.
        return BoxStatus::Fail(std::string(failText) + ". " + e.what(), MessageIcon::Error,
                               Status::Fail(e.what()));
    }
    store.settings = std::move(loaded);
    return BoxStatus::Ok();
}

template <class Write>
BoxStatus SaveSettingsFile(const ResourceStore& store, const char* name, const char* failText,
                           Write write)
{
    TextWriter writer;
    // The writer is only filled when it opened; the Commit result decides success, so a failed
    // open and a failed commit give the same box.
    Status written = writer.Open(SettingsPath(store, name));
    if (written.ok) {
        write(writer, store.settings);
        written = writer.Commit();
    }
    if (!written.ok)
        return BoxStatus::Fail(failText, MessageIcon::Error, std::move(written));
    return BoxStatus::Ok();
}

} // namespace

// ----- point grid --------------------------------------------------------------------------------

void AllocPointGrid(ResourceStore& store, int32_t rows)
{
    // The old grid is dropped first; MakePointGrid sizes the new one from the header's FrameCount
    // and the given rows, and the assertion in InitPointGrid expects kGridMargin more rows than
    // were asked for.
    FreePointGrid(store);
    store.grid = MakePointGrid(store.header.FrameCount, rows);
    store.PointGridAllocated = true;
}

void InitPointGrid(ResourceStore& store, int32_t rows)
{
    // The check runs only in debug builds; in release the argument is unused.
    assert(store.grid.rows == rows + kGridMargin &&
           "InitPointGrid needs the rows of AllocPointGrid");
    (void)rows;
    // Every cell, margin included, goes back to a default ScanPoint.
    FillOnAllCores(store.grid.points, store.grid.points.size(), ScanPoint{});
}

void FreePointGrid(ResourceStore& store)
{
    store.grid = PointGrid{};
    store.PointGridAllocated = false;
}

// Only X and the two fill flags are written, and they are taken from the Raw fields, which this
// loop never changes, so reversing in place reads no frame it has already overwritten. With 4
// frames and reverse set, frame 0 gets frame 3's raw values and frame 3 gets frame 0's.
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

// Each hidden triangle marks the grid points at its corner rows on its own frame as not kept. A
// row is the negated height rounded half up, less offsetY: Y = -12.4 with offsetY 2 gives row 12 -
// 2 = 10. Returns how many points went from kept to not kept, so a point shared by several hidden
// triangles counts once.
int32_t MarkDeletedGridPoints(ResourceStore& store, int32_t offsetY)
{
    int32_t marked = 0;
    const TriangleModel& model = store.model;
    const std::size_t n = std::min(model.TriangleInfos.size(), model.ModelVertices.size());
    // The walk ends at the end mark, or at the end of the shorter of the two arrays when a model
    // has no end mark.
    for (std::size_t t = 0; t < n && model.TriangleInfos[t].Frame != kNothing; ++t) {
        if (model.TriangleInfos[t].Visible != 0)
            continue;
        const int32_t frame = model.TriangleInfos[t].Frame;
        const TriangleVertices& v = model.ModelVertices[t];
        for (const double y : {v.Y0, v.Y1, v.Y2}) {
            const int32_t row = RoundHalfUp(-y) - offsetY;
            // Rows and frames are checked against the allocated grid, not the header, and corners
            // outside it are skipped.
            if (frame < 0 || frame >= store.grid.frames || row < 0 || row >= store.grid.rows)
                continue;
            ScanPoint& point = store.grid.At(frame, row);
            marked += point.Keep != 0 ? 1 : 0;
            point.Keep = 0;
        }
    }
    return marked;
}

// Counts the present points (X not kNothingValue) in the used part of the grid.
int32_t CountGridPoints(const ResourceStore& store)
{
    const int32_t frames = UsedFrames(store);
    const int32_t rows = UsedRows(store);
    int32_t count = 0;
    for (int32_t i = 0; i < frames; ++i)
        for (int32_t j = 0; j < rows; ++j)
            count += store.grid.At(i, j).X != kNothingValue ? 1 : 0;
    // Only the points the grid holds: PointCount is what the file declared, and a damaged file
    // may declare millions of points it does not hold.
    return count;
}

// ----- triangle model ----------------------------------------------------------------------------

int32_t ModelCapacity(const ResourceStore& store)
{
    // Three triangle entries per point leave room for the two the triangulation makes at most.
    constexpr double kEntriesPerPoint = 3.1;
    // With 1000 present points the model gets 3100 entries; the floor of 1 leaves an empty grid
    // room for the end mark.
    return std::max(RoundHalfUp(kEntriesPerPoint * CountGridPoints(store)), 1);
}

void AllocModel(ResourceStore& store)
{
    // Frees first so the new arrays do not sit next to the old ones; the entries are only marked
    // empty by InitModel.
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
    // Taking the shortest array means arrays of unequal length are never written past their end.
    const int64_t entries =
        static_cast<int64_t>(std::min({model.ModelVertices.size(), model.FaceNormals.size(),
                                       model.TexCoords.size(), model.TriangleInfos.size()}));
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

// The index of the first end mark, which is the triangle count; a model without an end mark gives
// its array length and a freed model gives 0.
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
    // Only Visible equal to 1 counts as shown.
    for (std::size_t t = 0; t < infos.size() && infos[t].Frame != kNothing; ++t)
        visible += infos[t].Visible == 1 ? 1 : 0;
    return visible;
}

// ----- normal grid -------------------------------------------------------------------------------

void AllocNormalGrid(ResourceStore& store)
{
    FreeNormalGrid(store);
    NormalGrid& grid = store.normalGrid;
    // Unlike the point grid, both sizes come from the header, each with the margin added and a
    // negative count taken as 0.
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
    // One more texel each way than asked for: 511 by 511 gives a 512 by 512 map; a size below -1
    // gives 0.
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
    // Every entry of the fixed-size history goes back to a default SoftenStep.
    store.SoftenHistory.fill(SoftenStep{});
}

void FreeIndexList(ResourceStore& store)
{
    // Clearing the list together with its count and flag leaves ShowListedTriangles with nothing
    // to show.
    store.DeletedIndexList = {};
    store.DeletedIndexCount = 0;
    store.DeletedListAllocated = false;
}

// Returns false when no list is held. Otherwise it sets Visible to 1 for each listed index inside
// the model, taking no more entries than both the count and the list give; a negative count shows
// nothing.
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
// The settings file names, taken relative to the settings folder by SettingsPath.
constexpr const char* kDisplayFile = "dp";
constexpr const char* kAutoRotateFile = "ar";
constexpr const char* kDistanceFile = "dm";
} // namespace

BoxStatus LoadDisplayPreferences(ResourceStore& store)
{
    return LoadSettingsFile(store, kDisplayFile, "Could Not Load Rendering Preferences Settings",
                            [](TextReader& in, BuilderSettings& s) {
                                // Each value takes one line; ReadLn moves to the next line after
                                // it.
                                s.RenderMode = in.ReadInt();
                                in.ReadLn();
                            });
}

BoxStatus SaveDisplayPreferences(const ResourceStore& store)
{
    return SaveSettingsFile(
        store, kDisplayFile, "Could Not Save Rendering Preferences Settings",
        [](TextWriter& out, const BuilderSettings& s) { out.Int(s.RenderMode).EndLine(); });
}

BoxStatus LoadAutoRotateSettings(ResourceStore& store)
{
    return LoadSettingsFile(store, kAutoRotateFile, "Could Not Load Auto Rotate Settings",
                            [](TextReader& in, BuilderSettings& s) {
                                s.AutoRotateInterval = in.ReadInt();
                                in.ReadLn();
                                s.AutoRotateAxis = in.ReadInt();
                                in.ReadLn();
                                s.AutoRotateStep = in.ReadReal();
                                in.ReadLn();
                            });
}

BoxStatus SaveAutoRotateSettings(const ResourceStore& store)
{
    return SaveSettingsFile(store, kAutoRotateFile, "Could Not Save Auto Rotate Settings",
                            [](TextWriter& out, const BuilderSettings& s) {
                                // The lines are written in the order LoadAutoRotateSettings reads
                                // them: interval, axis, step.
                                out.Int(s.AutoRotateInterval).EndLine();
                                out.Int(s.AutoRotateAxis).EndLine();
                                out.Scientific23(s.AutoRotateStep).EndLine();
                            });
}

BoxStatus LoadColorSettings(ResourceStore& store)
{
    // This file is read directly into the store's colour settings rather than through the copy
    // LoadSettingsFile uses.
    BoxStatus loaded = ReadColorSettingsFile(ColorSettingsPath(store.DataRoot),
                                             store.settings.ColorSettings, MessageIcon::Error);
    // The model is always drawn opaque, whatever the scanner stored.
    if (loaded.ok())
        store.settings.ColorSettings.Surface.Alpha = 1.0;
    return loaded;
}

BoxStatus SaveColorSettings(const ResourceStore& store)
{
    return WriteColorSettingsFile(ColorSettingsPath(store.DataRoot), store.settings.ColorSettings,
                                  MessageIcon::Error);
}

BoxStatus LoadDistanceSettings(ResourceStore& store)
{
    return LoadSettingsFile(store, kDistanceFile, "Could Not Load Distance Measurement Settings",
                            [](TextReader& in, BuilderSettings& s) {
                                s.DistanceScale = in.ReadReal();
                                // A scale out of range is thrown as a read error, which
                                // LoadSettingsFile catches, so neither distance value is assigned.
                                if (!DistanceScaleUsable(s.DistanceScale))
                                    throw TextReadError(RealRangeRefusal(
                                        in.LineNumber(), in.Name(), "distance scale",
                                        s.DistanceScale, -kMaxDistanceScale, kMaxDistanceScale));
                                in.ReadLn();
                                s.DistanceUnit = in.ReadInt();
                                in.ReadLn();
                            });
}

BoxStatus SaveDistanceSettings(const ResourceStore& store)
{
    return SaveSettingsFile(store, kDistanceFile, "Could Not Save Distance Measurement Settings",
                            [](TextWriter& out, const BuilderSettings& s) {
                                // Written in the order LoadDistanceSettings reads them: scale,
                                // then unit.
                                out.Scientific23(s.DistanceScale).EndLine();
                                out.Int(s.DistanceUnit).EndLine();
                            });
}
// ----- raw scan reader ---------------------------------------------------------------------------

namespace {

// The text of a raw scan file as both raw scan readers take it (common::ReadRawScanFile); a file
// that cannot be opened or read fails with the error box `openFailedText`, a refused one with the
// reason as the box.
Result<std::string> ReadScanText(const std::filesystem::path& fileName, const char* openFailedText,
                                 BoxStatus& refusal)
{
    // The reader is given kMaxFrames as its frame limit.
    WholeFileFailure why;
    Result<std::string> read = common::ReadRawScanFile(fileName, kMaxFrames, &why);
    if (read.status.ok)
        return read;
    // A file that cannot be opened or read shows only the fixed text; any other failure, such as a
    // file the reader refuses, shows the reader's own message.
    if (why.step == WholeFileFailure::Step::Open || why.step == WholeFileFailure::Step::Read)
        refusal = BoxStatus::Fail(openFailedText, MessageIcon::Error);
    else
        refusal = BoxStatus::Fail(read.status.message, MessageIcon::Error);
    return read;
}

} // namespace

// Reads the file, parses it and, by scan type, refuses it, accepts it without a grid, or moves its
// header and grid into the store. On any refusal the store's header and grid are left as they
// were, and the reading's load keeps its default value.
RawScanReading LoadRawScan(ResourceStore& store, const std::filesystem::path& fileName)
{
    RawScanReading reading;
    const Result<std::string> text =
        ReadScanText(fileName, "Opening of cas RSD file Failed", reading.refusal);
    if (!text.status.ok)
        return reading;
    const std::string& bytes = text.value;
    Result<RawScanContents> scan = ParseRawScanText(bytes, fileName.string(), store.header);
    if (!scan.status.ok) {
        reading.refusal = BoxStatus::Fail(std::move(scan.status.message), MessageIcon::Error);
        return reading;
    }
    const int32_t scanType = scan.value.header.ScanType;
    // These types are accepted, but only ScanType is taken: the grid and the rest of the header
    // stay as they were.
    if (scanType == 1 || scanType == 3 || scanType == 4 || scanType == 5) {
        store.header.ScanType = scanType;
        reading.load = RawScanLoad::AcceptedWithoutGrid;
        return reading;
    }
    if (scanType != 2) {
        reading.refusal = BoxStatus::Fail("RSD File Version Not Supported", MessageIcon::Warning);
        return reading;
    }
    reading.load = RawScanLoad::LoadedGrid;
    // The reading records both the declared count and the points actually parsed, so the caller
    // can tell a file that was cut short.
    reading.declaredPoints = scan.value.header.PointCount;
    reading.pointsRead = scan.value.pointsRead;
    // Only a type 2 scan replaces the whole header and the grid.
    store.header = std::move(scan.value.header);
    store.grid = std::move(scan.value.grid);
    store.PointGridAllocated = true;
    return reading;
}

// Reads only the line count and the last frame number, without building a grid; the other header
// fields are left untouched.
BoxStatus ReadRawScanInfo(ResourceStore& store, const std::filesystem::path& fileName)
{
    BoxStatus refusal;
    const Result<std::string> text =
        ReadScanText(fileName, "RSD File Info Retrieval Failed", refusal);
    if (!text.status.ok)
        return refusal;
    const std::string& bytes = text.value;
    const Result<RawScanLineCount> counted = CountRawScanDataLines(bytes, fileName.string());
    if (!counted.status.ok)
        return BoxStatus::Fail(counted.status.message, MessageIcon::Error);
    store.header.PointCount = counted.value.lines;
    // Computed wide: a damaged last line may name the largest int32 frame.
    store.header.FrameCount = static_cast<int32_t>(std::min<int64_t>(
        int64_t{counted.value.lastFrame} + 1, std::numeric_limits<int32_t>::max()));
    return BoxStatus::Ok();
}

// ----- model file reader -------------------------------------------------------------------------

ModelFileReading LoadModelFile(ResourceStore& store, const std::filesystem::path& fileName)
{
    WholeFileFailure why;
    // The read is limited to kMaxModelTextBytes.
    const Result<std::string> text = common::ReadWholeFile(fileName, &why, kMaxModelTextBytes);
    if (!text.status.ok) {
        // A file that is there but no model text says why; one that does not open does not.
        const bool refused = why.step == WholeFileFailure::Step::NotRegular ||
                             why.step == WholeFileFailure::Step::TooLarge;
        std::string box = "Opening of KMF file Failed";
        if (refused)
            box += ". " + text.status.message;
        // The read status is kept as the box's detail even when its message is not shown.
        return {ModelFileLoad::Failed,
                BoxStatus::Fail(std::move(box), MessageIcon::Error, text.status)};
    }
    return LoadModelText(store, text.value, fileName.string());
}

ModelFileReading LoadModelText(ResourceStore& store, std::string_view bytes,
                               const std::string& name)
{
    Result<ModelFileContents> model = ParseModelText(bytes, name, store.header, store.texture);
    if (!model.status.ok) {
        std::string box = "Opening of KMF file Failed. " + model.status.message;
        return {ModelFileLoad::Failed,
                BoxStatus::Fail(std::move(box), MessageIcon::Error, std::move(model.status))};
    }
    ModelFileContents& m = model.value;
    const int32_t scanType = m.header.ScanType;
    // As for raw scans, these types take only the version and type; ModelFormatVersion is kept as
    // well.
    if (scanType == 1 || scanType == 3 || scanType == 4 || scanType == 5) {
        store.header.ModelFormatVersion = m.header.ModelFormatVersion;
        store.header.ScanType = scanType;
        return {ModelFileLoad::AcceptedWithoutGrid, BoxStatus::Ok()};
    }
    if (scanType != 2) {
        return {ModelFileLoad::Failed,
                BoxStatus::Fail("KMF File Version Not Supported", MessageIcon::Warning)};
    }
    // A type 2 model replaces the header, the grid, the distance scale and unit, the surface
    // colour, the soften history, the texture and the colour map all together.
    store.header = std::move(m.header);
    store.grid = std::move(m.grid);
    store.PointGridAllocated = true;
    store.settings.DistanceScale = m.DistanceScale;
    store.settings.DistanceUnit = m.DistanceUnit;
    store.settings.ColorSettings.Surface = m.surface;
    store.SoftenHistory = m.history;
    store.texture = std::move(m.texture);
    store.colorMap = std::move(m.colorMap);
    return {ModelFileLoad::LoadedGrid, BoxStatus::Ok()};
}

} // namespace builder
