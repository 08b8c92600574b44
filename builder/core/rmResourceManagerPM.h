#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/BoxStatus.h"
#include "common/ColorSettingsFile.h"
#include "common/FrameLimits.h"
#include "geometry/FrameRowGrid.h"
#include "geometry/NothingValue.h"
#include "geometry/TriangleNormal.h"

namespace common {
class MessageSink;
}

namespace builder {

// The builder's data store: everything known about the loaded scan or model. Computation
// receives the store it works on, so tests build their own small stores.

// Marks "nothing here": a missing point, vertex, normal or texture coordinate (as a double), the
// end of the triangle list, an empty corner code and an empty soften-history row (as an int32).
// The double is the one both programs' geometry uses.
inline constexpr int32_t kNothing = -10000;
using geometry::kNothingValue;

// The grid's margin, its frame-by-row layout and the storage of grids and model arrays are shared
// with the scanner (geometry/FrameRowGrid.h).
using geometry::FrameRowGrid;
using geometry::kGridMargin;
using geometry::UninitializedArray;

// The most frames a scan may have (turntable steps per revolution).
inline constexpr int32_t kMaxFrames = 2000;

#pragma pack(push, 1)
// One point of the scan grid (frame = turntable step, row = camera image line). Each stored
// value travels with its own pair of fill flags.
struct ScanPoint {
    double X = kNothingValue;       // raw laser column until the 3D build, then x
    double Z = kNothingValue;       // z after the 3D build
    double Initial = kNothingValue; // X as it stood at the first 3D build of the loaded scan
    double Undo = kNothingValue;    // Raw as it was before the last Smooth Surfaces apply
    double Raw = kNothingValue;     // the value every rebuild starts from
    uint8_t FilledInFrame = 0;      // X was filled along its frame by gap patching
    uint8_t FilledAcrossFrames = 0; // X was blended across frames by gap patching
    uint8_t InitialFilledInFrame = 0;
    uint8_t InitialFilledAcrossFrames = 0;
    uint8_t UndoFilledInFrame = 0;
    uint8_t UndoFilledAcrossFrames = 0;
    uint8_t RawFilledInFrame = 0;
    uint8_t RawFilledAcrossFrames = 0;
    uint8_t Keep = 1; // 1 keeps the point, 0 marks it deleted
    // 1 when the scan measured nothing at this frame and row and gap patching made the value up.
    // It belongs to the grid position (in the scan's own frame order), not to one of the stored
    // values, so no copy travels with Initial, Undo or Raw. The fill flags alone cannot tell a
    // made-up value from the measured rows that bound a gap, which are flagged as well; undoing
    // the patch must keep those.
    uint8_t PatchedValue = 0;
};

struct TriangleInfo {
    int32_t Frame = kNothing; // the grid frame the triangle was built from; kNothing ends the list
    uint8_t Visible = 0;      // 1 shown, 0 hidden by the delete tools
};
#pragma pack(pop)

template <class T> using ModelArray = UninitializedArray<T>;

using PointGrid = FrameRowGrid<ScanPoint>;

// The three corners of a triangle; corners are not shared between triangles. Y is the grid row
// until the model is centred, which negates and shifts it.
struct TriangleVertices {
    double X0 = kNothingValue, Y0 = kNothingValue, Z0 = kNothingValue;
    double X1 = kNothingValue, Y1 = kNothingValue, Z1 = kNothingValue;
    double X2 = kNothingValue, Y2 = kNothingValue, Z2 = kNothingValue;
};

// A triangle's unit normal, in the record both programs' normal rule fills.
using geometry::FaceNormal;

struct TriangleTexCoords {
    double U0 = kNothingValue, V0 = kNothingValue;
    double U1 = kNothingValue, V1 = kNothingValue;
    double U2 = kNothingValue, V2 = kNothingValue;
    int32_t Corner0 = kNothing, Corner1 = kNothing,
            Corner2 = kNothing; // 1 or 2, for the texture seam
};

// The triangle model: four parallel arrays indexed by triangle. The list ends at the first
// TriangleInfos entry whose Frame is kNothing; every walk stops there.
struct TriangleModel {
    ModelArray<TriangleVertices> ModelVertices;
    ModelArray<FaceNormal> FaceNormals;
    ModelArray<TriangleTexCoords> TexCoords;
    ModelArray<TriangleInfo> TriangleInfos;
    bool ModelAllocated = false;
};

struct NormalVector {
    double X = kNothingValue, Y = kNothingValue, Z = kNothingValue;
};

// One cell of the normal grid: the smoothed normal, its copy for undo, and the normal as it was
// first copied in.
struct NormalCell {
    NormalVector Current;
    NormalVector Backup;
    NormalVector Initial;
};

using NormalGrid = FrameRowGrid<NormalCell>;

struct ColorTexel {
    int32_t R = 0, G = 0, B = 0;
};

// The texture of a model file, indexed [x][y], (TextureWidth + 1) x (TextureHeight + 1).
struct ColorMap {
    int32_t width = 0;  // allocated columns (TextureWidth + 1)
    int32_t height = 0; // allocated rows (TextureHeight + 1)
    std::vector<ColorTexel> texels;

    ColorTexel& At(int32_t x, int32_t y)
    {
        return texels[static_cast<std::size_t>(x) * static_cast<std::size_t>(height) +
                      static_cast<std::size_t>(y)];
    }
};

// One apply of the Soften Surfaces window: 1 the pass ran, -1 it did not; kNothing in all five
// marks an empty row.
struct SoftenStep {
    int32_t HorizontalLow = kNothing;
    int32_t VerticalLow = kNothing;
    int32_t HorizontalHigh = kNothing;
    int32_t VerticalHigh = kNothing;
    int32_t SubtractData = kNothing;
};

inline constexpr int32_t kSoftenHistoryRows = 128;

// The colour record lives in common: the scanner reads and writes the same "cs" file.
using common::ColorEntity;
using common::ColorSettingsRecord;

// Values of the scan header, filled by the raw scan and model file readers.
struct ScanHeader {
    int32_t ModelFormatVersion = 0; // first number of a model file; written as 10
    int32_t ScanType = 0;           // 2 = full scan all round the object, the only built type
    int32_t ImageHeight = 0;
    int32_t ImageWidth = 0;
    int32_t HeaderReserved = 0; // carried from file to file
    int32_t CameraAngle = 0;    // degrees between camera and laser
    int32_t CenterMark = 0;     // image column of the turntable axis
    int32_t FrameCount = 0;
    int32_t PointCount = 0;
    int32_t HeaderExtra = 0; // third number of a model file's third line; carried
    // Video source name, kept as the raw scan header's text after PointCount up to the line
    // end, including the blank that separates it from PointCount (" Cam"). A writer puts it
    // right after PointCount without adding a blank of its own, so opening and saving a model
    // again and again never grows it.
    std::string SourceName;
    int32_t RowCount = 0;         // rows per frame: max(ImageHeight, ImageWidth)
    double AngleStep = 0;         // 360 / FrameCount, set by the 3D build
    bool RawBackupPending = true; // the next 3D build first copies X into Initial and Raw
};

struct TextureHeader {
    int32_t TexturePresent = 0;     // 1 when the loaded model file carried a texture
    double TextureRadiusFactor = 0; // TextureWidth / 2 pi: pixels per radian
    int32_t TextureWidth = 0;       // at most 2048
    int32_t TextureHeight = 0;      // at most 2048
    int32_t TextureShift = 0;       // radial shift, pixels
    int32_t TextureVerticalOffset = 0;
    int32_t TextureReserved = 0;
    int32_t TextureMode = 0; // 1 decal, 2 modulate
    std::string TextureFileName;
};

// Values of the builder's settings files "dp", "ar", "cs" and "dm", and the colour window's
// gradient box that is on its way to "cs".
struct BuilderSettings {
    int32_t RenderMode = 0; // 0 immediate, 1 client arrays, 2 display list, 3 buffer objects
    int32_t AutoRotateInterval = 0; // milliseconds
    int32_t AutoRotateAxis = 0;     // 1 x, 2 y, 3 z
    double AutoRotateStep = 0;      // degrees per tick
    double DistanceScale = 0;       // model units to the chosen unit
    int32_t DistanceUnit = 0;       // 1 points, 2 millimetres, 3 inches
    ColorSettingsRecord ColorSettings;
    // The colour window's "Remove Background Gradient" box as it stands, once the window is
    // there: the view follows the box at once, ColorSettings' Background option only when the
    // window closes.
    std::optional<bool> GradientRemovedBox;
};

// Everything the builder holds about the loaded scan or model.
struct ResourceStore {
    std::string DataRoot; // ends with '/'

    ScanHeader header;

    PointGrid grid;
    bool PointGridAllocated = false;

    TriangleModel model;

    NormalGrid normalGrid;
    bool NormalGridAllocated = false;

    ColorMap colorMap;

    std::array<SoftenStep, kSoftenHistoryRows> SoftenHistory{};
    int32_t SoftenHistoryLength = 0; // index of the next row to write

    // Triangles the delete brush hid since the last mouse press.
    std::vector<int32_t> DeletedIndexList;
    int32_t DeletedIndexCount = 0;
    bool DeletedListAllocated = false;

    TextureHeader texture;
    BuilderSettings settings;
};

// ---------------------------------------------------------------------------------------------
// Point grid

// Frames a point grid holds for a scan of `frameCount` frames: the used frames plus the margin
// that neighbour lookups (the frame after the last) may touch. Never less than the margin.
int32_t PointGridFrames(int32_t frameCount);

// A grid of PointGridFrames(frameCount) frames by rows + kGridMargin rows, every point cleared
// as InitPointGrid leaves it; for readers that fill a grid before it replaces the store's.
// Throws std::bad_alloc when memory runs out.
PointGrid MakePointGrid(int32_t frameCount, int32_t rows);

// Sizes store.grid to PointGridFrames(header.FrameCount) frames by rows + kGridMargin rows, every
// point cleared as InitPointGrid leaves it, and sets grid.frames, grid.rows and
// PointGridAllocated. Any earlier grid is released first. Set header.FrameCount before calling.
// Throws std::bad_alloc when memory runs out.
void AllocPointGrid(ResourceStore& store, int32_t rows);

// Clears every point of the allocated grid: X, Z, Initial, Undo and Raw := kNothingValue, the
// eight fill flags := 0, Keep := 1. `rows` must be the value the grid was allocated with.
void InitPointGrid(ResourceStore& store, int32_t rows);

// Releases the grid's memory; grid.frames and grid.rows become 0, PointGridAllocated false.
void FreePointGrid(ResourceStore& store);

// Copies Raw (with its two fill flags) back into X, FilledInFrame and FilledAcrossFrames for
// frames 0..FrameCount-1 and rows 0..RowCount-1. With `reverse`, frame i takes frame
// FrameCount-1-i, mirroring the turning direction. Only Raw is read, so the mirrored copy is
// safe in place; Raw, Z, Keep and the other fields stay. Frames and rows beyond the allocated
// grid are left out.
void RestoreRawGrid(ResourceStore& store, bool reverse);

// For every triangle before the end mark whose Visible is 0, sets Keep := 0 on the grid point of
// each corner: frame = the triangle's Frame (for all three corners, also those taken from the
// next frame), row = RoundHalfUp(-Yk) - offsetY. offsetY is the vertical shift, in grid rows,
// by which the model was centred. Corners that fall outside the grid are skipped. Returns the
// number of points whose Keep this changed (a point kept before and deleted now).
int32_t MarkDeletedGridPoints(ResourceStore& store, int32_t offsetY);

// Present points (X != kNothingValue) in frames 0..FrameCount-1 and rows 0..RowCount-1 of the
// allocated grid. header.PointCount plays no part: the model is sized by what was read.
int32_t CountGridPoints(const ResourceStore& store);

// ---------------------------------------------------------------------------------------------
// Triangle model

// Entries the four model arrays get: RoundHalfUp(3.1 x CountGridPoints), and at least 1, so an
// empty scan still has an end mark. The triangulation makes at most two triangles per point,
// which always leaves an end-marked entry after the last triangle.
int32_t ModelCapacity(const ResourceStore& store);

// Sizes the four model arrays to ModelCapacity(store) entries and sets ModelAllocated. The
// entries are not written yet: InitModel clears them on every core (a full scan's model is half
// a gigabyte). Throws std::bad_alloc when memory runs out.
void AllocModel(ResourceStore& store);

// Clears every entry of the four arrays: all doubles and corner codes := kNothing, Frame :=
// kNothing (so every entry is an end mark), Visible := 0.
void InitModel(ResourceStore& store);

// Releases the four arrays; ModelAllocated := false.
void FreeModel(ResourceStore& store);

// Index of the end mark (the first TriangleInfos entry whose Frame is kNothing), that is the
// number of triangles; the array length when there is no end mark.
int32_t CountTriangles(const ResourceStore& store);

// Triangles before the end mark whose Visible is 1.
int32_t CountVisibleTriangles(const ResourceStore& store);

// ---------------------------------------------------------------------------------------------
// Normal grid

// Sizes store.normalGrid to (FrameCount + kGridMargin) x (RowCount + kGridMargin) cells, all
// nine doubles kNothingValue, and sets NormalGridAllocated. Throws std::bad_alloc.
void AllocNormalGrid(ResourceStore& store);

// Sets all nine doubles of every allocated cell to kNothingValue.
void InitNormalGrid(ResourceStore& store);

// Releases the normal grid; NormalGridAllocated := false.
void FreeNormalGrid(ResourceStore& store);

// ---------------------------------------------------------------------------------------------
// Colour map, soften history, delete list

// Sizes store.colorMap to (width + 1) x (height + 1) texels (pixels), indexed [x][y].
void AllocColorMap(ResourceStore& store, int32_t width, int32_t height);

// Sets every texel of the (width + 1) x (height + 1) map to red (255, 0, 0), so pixels a model
// file leaves out show up. `width` and `height` must be the values the map was allocated with.
void InitColorMap(ResourceStore& store, int32_t width, int32_t height);

// Releases the colour map.
void FreeColorMap(ResourceStore& store);

// Empties all 128 soften history rows (kNothing in all five fields). SoftenHistoryLength is
// left alone: the caller decides where the next row goes.
void ClearSoftenHistory(ResourceStore& store);

// Releases the delete list: DeletedIndexList emptied, DeletedIndexCount := 0,
// DeletedListAllocated := false.
void FreeIndexList(ResourceStore& store);

// Undoes the last delete stroke: Visible := 1 for the triangles DeletedIndexList[0 ..
// DeletedIndexCount - 1] (indices outside the model are skipped). Returns false, changing
// nothing, when there is no delete list.
bool ShowListedTriangles(ResourceStore& store);

// ---------------------------------------------------------------------------------------------
// Settings files, in DataRoot + "settings/": "dp" (RenderMode), "ar" (AutoRotateInterval,
// AutoRotateAxis, AutoRotateStep), "cs" (ColorSettings, five lines of six reals) and "dm"
// (DistanceScale, DistanceUnit). Text with CR LF line ends; integers in plain decimal, reals in
// the 23-character scientific form.
//
// Loads read into store.settings and succeed. A file that cannot be opened fails with its
// "Could Not Load ..." box (error icon); so does a file holding text where a number belongs,
// with the reason and the file's path added to the box. The failure's status names the file and
// the reason (a missing "settings/" folder as such), for the status bar. After a failure the
// values are as they were. A file shorter than its layout gives 0 for every missing value,
// without a message. LoadColorSettings sets the Surface alpha to 1.0 whatever the file holds.
// The caller shows the box (common::ShowBox).
//
// Saves replace the file at once (write to a temporary file, then rename) and succeed; any
// failure, a missing "settings/" folder included, leaves the old file as it was and fails with
// the "Could Not Save ..." box (error icon) and the writer's reason. The folder is never created.

common::BoxStatus LoadDisplayPreferences(ResourceStore& store);
common::BoxStatus SaveDisplayPreferences(const ResourceStore& store);
common::BoxStatus LoadAutoRotateSettings(ResourceStore& store);
common::BoxStatus SaveAutoRotateSettings(const ResourceStore& store);
common::BoxStatus LoadColorSettings(ResourceStore& store);
common::BoxStatus SaveColorSettings(const ResourceStore& store);
common::BoxStatus LoadDistanceSettings(ResourceStore& store);
common::BoxStatus SaveDistanceSettings(const ResourceStore& store);

// ---------------------------------------------------------------------------------------------
// Raw scan reader

// What LoadRawScan did. Only LoadedGrid leaves a grid to build from.
enum class [[nodiscard]] RawScanLoad{
    Failed,              // nothing changed; the reading's refusal says why
    LoadedGrid,          // a full scan (type 2): header values and grid replaced
    AcceptedWithoutGrid, // a type the builder knows but does not build (1, 3, 4, 5)
};

// What LoadRawScan did, and with a full scan how many of the points its header declares the
// file held.
struct [[nodiscard]] RawScanReading {
    RawScanLoad load = RawScanLoad::Failed;
    int32_t declaredPoints = 0; // LoadedGrid: the header's PointCount
    int32_t pointsRead = 0;     // LoadedGrid: the data lines read
    common::BoxStatus refusal;  // Failed: the box the caller shows, and the reason

    // The file ends before the points its header declares: the grid holds only those read.
    bool CutShort() const { return load == RawScanLoad::LoadedGrid && pointsRead < declaredPoints; }
};

// Limits a raw scan header must keep; anything beyond them is a damaged file.
inline constexpr int32_t kMaxImageSize = common::kMaxFrameSide; // either side of a camera frame
inline constexpr int32_t kMaxCameraAngle = 90; // degrees; the scanner offers 1 to 90

// Reads a raw scan file (".rsd") into the store.
// Header line: ScanType, ImageHeight, ImageWidth, HeaderReserved, CameraAngle, CenterMark,
// FrameCount, PointCount, then SourceName to the end of the line (see ScanHeader::SourceName;
// kept as it was when the line ends after PointCount). An older short header ends right after
// CenterMark; FrameCount is then the last data line's frame + 1 (1 without data lines) and
// PointCount the number of data lines, as ReadRawScanInfo counts them. Each data line holds a
// value, a row and a frame and sets X of that grid point. Numbers are separated by blanks,
// tabs or line ends; a read at the end of the file gives 0; a Ctrl-Z ends the file.
//
// Type 2 replaces the header values (ScanType to RowCount; RowCount = max(ImageHeight,
// ImageWidth)) and the grid (PointGridAllocated := true); nothing else of the store changes.
// Types 1, 3, 4 and 5 set ScanType only and return AcceptedWithoutGrid. The load fails, with an
// error box in the reading's refusal for the caller to show and the store as it was, when the
// file does not open
// ("Opening of cas RSD file Failed"), when a field is not a number, when a header value is out
// of range (FrameCount 1..kMaxFrames, image sides 1..kMaxImageSize, CameraAngle
// 1..kMaxCameraAngle, PointCount 0..frames x rows), or when a data line names a frame outside
// 0..FrameCount-1 or a row outside 0..RowCount-1, or gives a value beyond
// +-common::kMaxRawScanValue. Any other type fails with "RSD File Version Not
// Supported" (warning icon). Throws std::bad_alloc when memory runs out.
//
// A full scan whose file ends before the points its header declares loads as far as it goes,
// without a box; the reading tells how many points were read, so the caller can say so.
RawScanReading LoadRawScan(ResourceStore& store, const std::filesystem::path& fileName);

// Counts the data lines of a raw scan file: PointCount := the number of lines after the header
// line, FrameCount := the frame of the last line + 1 (1 without data lines). A file that does
// not open fails with the box "RSD File Info Retrieval Failed" (error icon); a field that is not
// a number with the reason as the box (error icon); both leave the counts as they were.
common::BoxStatus ReadRawScanInfo(ResourceStore& store, const std::filesystem::path& fileName);

// ---------------------------------------------------------------------------------------------
// Model file reader

// What LoadModelFile did. Only LoadedGrid leaves a grid to triangulate.
enum class [[nodiscard]] ModelFileLoad{
    Failed,              // nothing changed; the reading's refusal says why
    LoadedGrid,          // a full scan (type 2): the model's values replaced
    AcceptedWithoutGrid, // a type the builder knows but does not build (1, 3, 4, 5)
};

// What LoadModelFile did, and for a refused file the box the caller shows.
struct [[nodiscard]] ModelFileReading {
    ModelFileLoad load = ModelFileLoad::Failed;
    common::BoxStatus refusal; // Failed: the box, its icon and the reason
};

// Reads the unpacked text of a native model file (see clsNativeSaveModelPM.h for its lines) into
// the store. A file is outside input, so the whole text is checked before anything changes: it
// is parsed into local values and moved into the store only when every check passed.
//
// Type 2 replaces ModelFormatVersion, ScanType, the header values up to HeaderExtra, SourceName
// (the rest of its line, its separating blank included, so saving writes it back unchanged),
// RowCount = max(ImageHeight, ImageWidth), the grid (X, Z and Keep of each point line; flag -1
// clears Keep, any other keeps it; Initial, Raw and the fill flags stay empty),
// settings.DistanceScale and DistanceUnit, ColorSettings.Surface (value / 255, Level value /
// 127), all 128 SoftenHistory rows (rows beyond the stored ones emptied; SoftenHistoryLength is
// left to the replay), TexturePresent and, when it is 1, the texture header values and the
// colour map ((TextureWidth + 1) x (TextureHeight + 1), red where the file gives no pixel);
// without a texture the colour map is released. Types 1, 3, 4 and 5 set ModelFormatVersion and
// ScanType only and return AcceptedWithoutGrid.
//
// Failures leave the store as it was. A file that cannot be read, is longer than any model text,
// holds text where a number belongs, gives a header value out of range (FrameCount 1..kMaxFrames,
// image sides 1..kMaxImageSize, PointCount 0..frames x rows, texture sides 1..2048), more than
// 128 history rows, a point outside frames 0..FrameCount-1 or rows 0..RowCount-1, a pixel value
// outside 0..255 or more pixel lines than the texture has, or ends before the history's or the
// points' end mark, fails with the box "Opening of KMF file Failed" (error icon; after a check,
// followed by the reason). Any other type fails with "KMF File Version Not Supported" (warning
// icon). Throws std::bad_alloc when memory runs out.
ModelFileReading LoadModelFile(ResourceStore& store, const std::filesystem::path& fileName);

// LoadModelFile for a model text already in memory (unpacked straight from the packed file);
// `name` stands for the file in the reasons.
ModelFileReading LoadModelText(ResourceStore& store, std::string_view text,
                               const std::string& name);

} // namespace builder
