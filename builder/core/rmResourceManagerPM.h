#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The builder's data store: everything known about the loaded scan or model. Computation
// receives the store it works on, so tests build their own small stores.

// Marks "nothing here": a missing point, vertex, normal or texture coordinate (as a double), the
// end of the triangle list, an empty corner code and an empty soften-history row (as an int32).
inline constexpr int32_t kNothing = -10000;
inline constexpr double kNothingValue = -10000.0;

// Room beyond the used rows and frames that the algorithms' neighbour lookups may touch.
inline constexpr int32_t kGridMargin = 10;

// The most frames a scan may have (turntable steps per revolution).
inline constexpr int32_t kMaxFrames = 2000;

#pragma pack(push, 1)
// One point of the scan grid (frame = turntable step, row = camera image line). Each stored
// value travels with its own pair of fill flags.
struct ScanPoint {
    double X = kNothingValue;        // raw laser column until the 3D build, then x
    double Z = kNothingValue;        // z after the 3D build
    double Initial = kNothingValue;  // X as it stood at the first 3D build of the loaded scan
    double Undo = kNothingValue;     // Raw as it was before the last Smooth Surfaces apply
    double Raw = kNothingValue;      // the value every rebuild starts from
    uint8_t FilledInFrame = 0;       // X was filled along its frame by gap patching
    uint8_t FilledAcrossFrames = 0;  // X was blended across frames by gap patching
    uint8_t InitialFilledInFrame = 0;
    uint8_t InitialFilledAcrossFrames = 0;
    uint8_t UndoFilledInFrame = 0;
    uint8_t UndoFilledAcrossFrames = 0;
    uint8_t RawFilledInFrame = 0;
    uint8_t RawFilledAcrossFrames = 0;
    uint8_t Keep = 1;  // 1 keeps the point, 0 marks it deleted
};

struct TriangleInfo {
    int32_t Frame = kNothing;  // the grid frame the triangle was built from; kNothing ends the list
    uint8_t Visible = 0;       // 1 shown, 0 hidden by the delete tools
};
#pragma pack(pop)

// A frame-by-row array of grid points, frame index first. `frames` and `rows` are the
// allocated sizes (with margins); FrameCount and RowCount in the header say how much is used.
template <class Point>
struct FrameRowGrid {
    int32_t frames = 0;
    int32_t rows = 0;
    std::vector<Point> points;

    Point& At(int32_t frame, int32_t row) { return points[Index(frame, row)]; }
    const Point& At(int32_t frame, int32_t row) const { return points[Index(frame, row)]; }
    std::size_t Index(int32_t frame, int32_t row) const
    {
        return static_cast<std::size_t>(frame) * static_cast<std::size_t>(rows) +
               static_cast<std::size_t>(row);
    }
};

using PointGrid = FrameRowGrid<ScanPoint>;

// The three corners of a triangle; corners are not shared between triangles. Y is the grid row
// until the model is centred, which negates and shifts it.
struct TriangleVertices {
    double X0 = kNothingValue, Y0 = kNothingValue, Z0 = kNothingValue;
    double X1 = kNothingValue, Y1 = kNothingValue, Z1 = kNothingValue;
    double X2 = kNothingValue, Y2 = kNothingValue, Z2 = kNothingValue;
};

struct FaceNormal {
    double NX = kNothingValue, NY = kNothingValue, NZ = kNothingValue;
};

struct TriangleTexCoords {
    double U0 = kNothingValue, V0 = kNothingValue;
    double U1 = kNothingValue, V1 = kNothingValue;
    double U2 = kNothingValue, V2 = kNothingValue;
    int32_t Corner0 = kNothing, Corner1 = kNothing, Corner2 = kNothing;  // 1 or 2, for the texture seam
};

// The triangle model: four parallel arrays indexed by triangle. The list ends at the first
// TriangleInfos entry whose Frame is kNothing; every walk stops there.
struct TriangleModel {
    std::vector<TriangleVertices> ModelVertices;
    std::vector<FaceNormal> FaceNormals;
    std::vector<TriangleTexCoords> TexCoords;
    std::vector<TriangleInfo> TriangleInfos;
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
    int32_t width = 0;   // allocated columns (TextureWidth + 1)
    int32_t height = 0;  // allocated rows (TextureHeight + 1)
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

// Six values on a 0-to-1 scale (Level and Option have their own meaning per entity).
struct ColorEntity {
    double Red = 0, Green = 0, Blue = 0, Alpha = 0, Level = 0, Option = 0;
};

// The five colours, in file order: Points, Line, Guides, Background, Surface.
struct ColorSettingsRecord {
    ColorEntity Points;      // point and line overlays
    ColorEntity Line;        // the colour the view is cleared to
    ColorEntity Guides;      // rotate guide and axes; Option selects the guide style
    ColorEntity Background;  // gradient base; Option keeps "Remove Background Gradient"
    ColorEntity Surface;     // the model; Level is the specular level

    std::array<ColorEntity*, 5> All() { return {&Points, &Line, &Guides, &Background, &Surface}; }
};

// Values of the scan header, filled by the raw scan and model file readers.
struct ScanHeader {
    int32_t ModelFormatVersion = 0;  // first number of a model file; written as 10
    int32_t ScanType = 0;            // 2 = full scan all round the object, the only built type
    int32_t ImageHeight = 0;
    int32_t ImageWidth = 0;
    int32_t HeaderReserved = 0;      // carried from file to file
    int32_t CameraAngle = 0;         // degrees between camera and laser
    int32_t CenterMark = 0;          // image column of the turntable axis
    int32_t FrameCount = 0;
    int32_t PointCount = 0;
    int32_t HeaderExtra = 0;         // third number of a model file's third line; carried
    std::string SourceName;          // video source name
    int32_t RowCount = 0;            // rows per frame: max(ImageHeight, ImageWidth)
    double AngleStep = 0;            // 360 / FrameCount, set by the 3D build
    bool RawBackupPending = true;    // the next 3D build first copies X into Initial and Raw
};

struct TextureHeader {
    int32_t TexturePresent = 0;       // 1 when the loaded model file carried a texture
    double TextureRadiusFactor = 0;   // TextureWidth / 2 pi: pixels per radian
    int32_t TextureWidth = 0;         // at most 2048
    int32_t TextureHeight = 0;        // at most 2048
    int32_t TextureShift = 0;         // radial shift, pixels
    int32_t TextureVerticalOffset = 0;
    int32_t TextureReserved = 0;
    int32_t TextureMode = 0;          // 1 decal, 2 modulate
    std::string TextureFileName;
};

// Values of the builder's settings files "dp", "ar", "cs" and "dm".
struct BuilderSettings {
    int32_t RenderMode = 0;          // 0 immediate, 1 client arrays, 2 display list, 3 buffer objects
    int32_t AutoRotateInterval = 0;  // milliseconds
    int32_t AutoRotateAxis = 0;      // 1 x, 2 y, 3 z
    double AutoRotateStep = 0;       // degrees per tick
    double DistanceScale = 0;        // model units to the chosen unit
    int32_t DistanceUnit = 0;        // 1 points, 2 millimetres, 3 inches
    ColorSettingsRecord ColorSettings;
};

// Everything the builder holds about the loaded scan or model.
struct ResourceStore {
    std::string DataRoot;  // ends with '/'

    ScanHeader header;

    PointGrid grid;
    bool PointGridAllocated = false;

    TriangleModel model;

    NormalGrid normalGrid;
    bool NormalGridAllocated = false;

    ColorMap colorMap;

    std::array<SoftenStep, kSoftenHistoryRows> SoftenHistory{};
    int32_t SoftenHistoryLength = 0;  // index of the next row to write

    // Triangles the delete brush hid since the last mouse press.
    std::vector<int32_t> DeletedIndexList;
    int32_t DeletedIndexCount = 0;
    bool DeletedListAllocated = false;

    TextureHeader texture;
    BuilderSettings settings;
};
