#pragma once

#include <cstdint>
#include <vector>

#include "geometry/FrameRowGrid.h"
#include "geometry/NothingValue.h"

namespace scanner {

// The scanner's compiled scan: its point grid, the scan header values beside it and the light
// triangle list of the 3D preview. The grid has the frame-by-row layout both programs share
// (geometry/FrameRowGrid.h: frame index first, the rows of one frame next to each other) with a
// smaller point record than the builder's, so the shared grid templates run on it unchanged.

// Frames the scanner's grid always holds, whatever the scan: one per turntable step.
inline constexpr int32_t kScannerGridFrames = 2000;

// The most frames a compiled scan may have. The preview's triangle sweep also reads the frame
// after the last one, which must still lie inside the grid.
inline constexpr int32_t kMaxScannerFrames = kScannerGridFrames - 1;

#pragma pack(push, 1)
// One grid point, 18 bytes: the laser column of the row (or an edge column of a contour scan),
// kNothingValue when the row found nothing; after the preview's 3D build the x and z coordinates.
struct MapPoint {
    double X = geometry::kNothingValue;
    double Z = geometry::kNothingValue;
    uint8_t FilledInFrame = 0;      // set by gap patching along the frame
    uint8_t FilledAcrossFrames = 0; // set by gap patching across frames
};
#pragma pack(pop)
static_assert(sizeof(MapPoint) == 18, "the scanner's grid record is 18 packed bytes");

using MapGrid = geometry::FrameRowGrid<MapPoint>;

struct PreviewVector {
    double X = geometry::kNothingValue;
    double Y = geometry::kNothingValue;
    double Z = geometry::kNothingValue;
};

// One triangle of the preview: its unit normal, three unshared corners (x = the grid point's X,
// y = the grid row, z = the grid point's Z) and the grid frame of the cell it came from.
struct PreviewTriangle {
    PreviewVector Normal;
    PreviewVector Vertex1;
    PreviewVector Vertex2;
    PreviewVector Vertex3;
    double Frame = geometry::kNothingValue;
};

// Scan header values, in the order of a raw scan file's header line, plus the rows per frame and
// the turntable step of the last 3D build.
struct ScannerHeader {
    int32_t ScanType = 0;       // 2 = a full scan all round the object
    int32_t ImageHeight = 0;    // video frame height, pixels
    int32_t ImageWidth = 0;     // video frame width, pixels
    int32_t HeaderReserved = 0; // always 0
    int32_t CameraAngle = 0;    // degrees between camera and laser, 1 to 90
    int32_t CenterMark = 0;     // image column of the turntable axis
    int32_t FrameCount = 0;
    int32_t PointCount = 0;
    int32_t RowCount = 0; // rows per frame: max(ImageHeight, ImageWidth)
    double AngleStep = 0; // degrees, 360 / FrameCount, set by the 3D build
};

// True for the entry that ends the preview list: its first corner's x is kNothingValue. Every walk
// over the list reads the end this one way.
inline bool IsPreviewEnd(const PreviewTriangle& t)
{
    return t.Vertex1.X == geometry::kNothingValue;
}

// Everything the scanner holds about its compiled scan and preview model.
struct ScannerStore {
    ScannerHeader header;

    MapGrid grid;
    bool PointGridAllocated = false;

    // The list ends at the first entry whose Vertex1.X is kNothingValue; every walk also stops at
    // the end of the vector.
    std::vector<PreviewTriangle> PreviewTriangles;
    bool ModelAllocated = false;

    // Index of the next triangle the sweep writes.
    int32_t TriangleCursor = 0;
};

// Sizes the grid to kScannerGridFrames frames by n + 10 rows and sets PointGridAllocated. The
// points are left as InitPointGrid leaves them. Throws std::bad_alloc when memory runs out.
void AllocPointGrid(ScannerStore& store, int32_t n);

// Clears every point of the allocated grid: X and Z := kNothingValue, both flags := 0. `n` is the
// value the grid was allocated with; only the allocated points are touched whatever it is.
void InitPointGrid(ScannerStore& store, int32_t n);

// Releases the grid; PointGridAllocated := false. Does nothing when no grid is allocated.
void FreePointGrid(ScannerStore& store);

// Present points (X != kNothingValue) in frames 0..FrameCount-1 and rows 0..RowCount-1 of the
// allocated grid. header.PointCount plays no part: the preview is sized by what was read.
int32_t CountGridPoints(const ScannerStore& store);

// Entries of the preview list: RoundHalfUp(3.1 x CountGridPoints), and at least 1, so even an empty
// grid leaves an end entry. The sweep emits at most two triangles per point, which always leaves
// an end entry after the last triangle.
int32_t PreviewCapacity(const ScannerStore& store);

// Sizes PreviewTriangles to PreviewCapacity entries, each cleared as InitModel leaves it, and sets
// ModelAllocated. Throws std::bad_alloc when memory runs out.
void AllocModel(ScannerStore& store);

// Sets all 13 doubles of every entry to kNothingValue, so every entry is an end entry.
void InitModel(ScannerStore& store);

// Releases the preview list; ModelAllocated := false. Does nothing when no list is allocated.
void FreeModel(ScannerStore& store);

// Index of the end entry, that is the number of triangles; the list length when no entry ends it.
int32_t CountPreviewTriangles(const ScannerStore& store);

} // namespace scanner
