#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "builder/core/ResourceStore.h"
#include "common/BoxStatus.h"

namespace builder {

// The routines of the builder's data store (its types are in ResourceStore.h): allocating,
// clearing, counting and restoring the grids and the model, the settings files, and the readers
// of raw scans and model files that fill it.

// ---------------------------------------------------------------------------------------------
// Point grid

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
// Types 1, 3, 4 and 5 set ScanType only and return AcceptedWithoutGrid. The file is read as the
// scanner's preview reads it (common/RawScanFile.h, common/RawScanFormat.h). The load fails, with
// an error box in the reading's refusal for the caller to show and the store as it was, when the
// file does not open ("Opening of cas RSD file Failed"), and with the reason as the box when it
// is not a regular file, is not text, is larger than its header allows, when a field is not a
// number, when a header value is out of range (common::RawScanHeaderRefusal with kMaxFrames
// frames: image sides, CameraAngle, CenterMark 0..RowCount, FrameCount, PointCount), or when a
// data line names a frame outside 0..FrameCount-1 or a row outside 0..RowCount-1, or gives a
// value beyond +-common::kMaxRawScanValue. Any other type fails with "RSD File Version Not
// Supported" (warning icon). Throws std::bad_alloc when memory runs out.
//
// A full scan whose file ends before the points its header declares loads as far as it goes,
// without a box; the reading tells how many points were read, so the caller can say so.
RawScanReading LoadRawScan(ResourceStore& store, const std::filesystem::path& fileName);

// Counts the data lines of a raw scan file: PointCount := the number of lines after the header
// line, FrameCount := the frame of the last line + 1 (1 without data lines). A file that does
// not open fails with the box "RSD File Info Retrieval Failed" (error icon); a file LoadRawScan
// refuses as a whole, or a field that is not a number, with the reason as the box (error icon);
// all leave the counts as they were.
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
// Failures leave the store as it was. A file that cannot be read, is not a regular file, is
// longer than any model text, holds text where a number belongs, gives a header value out of
// range (FrameCount 1..kMaxFrames, image sides 1..kMaxImageSize, CameraAngle 1..kMaxCameraAngle,
// PointCount 0..frames x rows, texture sides 1..2048, the distance scale within
// +-kMaxDistanceScale, the texture radius factor within +-kMaxModelCoordinate, a surface colour
// field beyond the 32-bit range), more than 128 history rows, a point outside frames
// 0..FrameCount-1 or rows 0..RowCount-1 or with a coordinate beyond +-kMaxModelCoordinate, a pixel
// value outside 0..255 or more pixel lines than the texture has, or ends before the history's or
// the points' end mark, fails with the box "Opening of KMF file Failed" (error icon; after a
// check, or for a file that is there but no model text, followed by the reason). Any other type
// fails with "KMF File Version Not Supported" (warning icon). Throws std::bad_alloc when memory
// runs out.
ModelFileReading LoadModelFile(ResourceStore& store, const std::filesystem::path& fileName);

// LoadModelFile for a model text already in memory (unpacked straight from the packed file);
// `name` stands for the file in the reasons.
ModelFileReading LoadModelText(ResourceStore& store, std::string_view text,
                               const std::string& name);

} // namespace builder
