#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/ColorSettingsFile.h"
#include "common/FrameLimits.h"
#include "common/RawScanFormat.h"
#include "geometry/FrameRowGrid.h"
#include "geometry/NothingValue.h"
#include "geometry/TriangleNormal.h"

namespace builder {

// The types of the builder's data store: everything known about the loaded scan or model.
// Computation receives the store it works on, so tests build their own small stores. The
// routines that allocate, clear and fill it are in rmResourceManagerPM.h; the readers' parsers
// (RawScanParser, ModelFileParser) build their values from these types alone.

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

// Limits a raw scan header must keep (common/RawScanFormat.h); anything beyond them is a damaged
// file. A model file's header keeps them too.
inline constexpr int32_t kMaxImageSize = common::kMaxRawScanImageSide;     // either side of a frame
inline constexpr int32_t kMaxCameraAngle = common::kMaxRawScanCameraAngle; // degrees

// The largest magnitude of a point's coordinate: the build turns a raw scan's values into
// coordinates by subtracting the centre column and dividing by the camera's sine, at least
// sin 1 degree, so every scan the readers take builds below this, and a model file holding more
// is damaged. The bound keeps the products of the normals and the view well within the double
// range.
inline constexpr double kMaxModelCoordinate = 1e9;
inline constexpr double kSineOfOneDegree = 0.017452406437283512;
static_assert((common::kMaxRawScanValue + kMaxImageSize) / kSineOfOneDegree < kMaxModelCoordinate,
              "a scan the readers take must build into a model its file keeps");

// The largest magnitude of the distance scale (model units to the chosen unit) that the
// Distance Measurement window, its settings file and the model file take: far beyond any real
// scale, and small enough that a measured distance stays a finite number.
inline constexpr double kMaxDistanceScale = 1e9;

inline bool DistanceScaleUsable(double scale)
{
    return scale >= -kMaxDistanceScale && scale <= kMaxDistanceScale;
}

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
// A point grid of its own, for a reader to fill before it replaces the store's

// Frames a point grid holds for a scan of `frameCount` frames: the used frames plus the margin
// that neighbour lookups (the frame after the last) may touch. Never less than the margin.
int32_t PointGridFrames(int32_t frameCount);

// A grid of PointGridFrames(frameCount) frames by rows + kGridMargin rows, every point cleared
// as InitPointGrid leaves it; for readers that fill a grid before it replaces the store's.
// Throws std::bad_alloc when memory runs out.
PointGrid MakePointGrid(int32_t frameCount, int32_t rows);

} // namespace builder
