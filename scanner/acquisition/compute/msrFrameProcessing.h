#pragma once

#include <cstdint>

#include "scanner/acquisition/compute/msrFrameBitmap.h"
#include "scanner/acquisition/compute/msrRecordMapsPM.h"

namespace scanner {

// Everything a camera frame goes through between the camera and the point grid: the three
// extractors (laser line, contour, texture column), the speckle filter, the turns, the fold, the
// two-camera combination and the overlays that show the user what is being searched. Each works
// in place on a frame, with the settings passed in; the windows pass their slider values.
//
// Coordinates are image pixels: columns from the left (0) and rows from the top (0). The
// brightness b of a pixel is red + green + blue (0 to 765). A pixel counts as bright when
// b > T with the isolation threshold T = 3 x IsolationLevel.
//
// The area of interest's Right may reach the frame width and its Bottom the frame height (the
// sliders' maxima); every operation clamps them so it never reads or writes outside the frame:
// Right to width - 1 and, where Bottom is used as a row itself, Bottom to height - 1.

enum class ScanKind { Geometry, Texture, Contour };

// How review and compile frames are turned: the compile window's orientation list.
enum class FrameOrientation { NoRotation, CW, CCW };

// The orientation list's item index (0 "No Rotation", 1 "CW", 2 "CCW") as an orientation. An
// index without an item (-1 before the user picked one) turns counter-clockwise, as any text
// other than "CW" does.
FrameOrientation OrientationFromIndex(int32_t index);

// The rectangle the extractors and the speckle filter search when Apply is set: columns Left to
// Right and rows Top to Bottom - 1 for the laser line (the contour and the filter use narrower
// ranges, see there). Columns and rows of the frame after the orientation turn.
struct AreaOfInterest {
    int32_t Left = 0;
    int32_t Right = 400;
    int32_t Top = 0;
    int32_t Bottom = 300;
    bool Apply = false;
};

// The settings a frame operation reads at the moment it runs.
struct FrameSettings {
    int32_t IsolationLevel = 1; // 1 to 255; T = 3 x IsolationLevel
    int32_t CenterMark = 0;     // image column of the turntable axis
    FrameOrientation Orientation = FrameOrientation::NoRotation;
    bool FoldCompileFrames = false;
    ScanKind kind = ScanKind::Geometry;
    AreaOfInterest aoi;
};

// The scan session's state as the frame operations see it. The extractors store results only
// while Compiling, into grid frame CompileFrameIndex (and texture column CompileFrameIndex).
struct FrameProcessFlags {
    bool Reviewing = false;
    bool Compiling = false;
    int32_t CompileFrameIndex = 0;
};

// Where ProcessFrame puts its results; any of them may be null. `grid` receives the laser or edge
// columns and `TextureBitmap` the texture column while compiling; `Image1` receives the frame as
// shown, with overlays and the centre marker.
struct FrameOutputs {
    MapGrid* grid = nullptr;
    FrameBitmap* TextureBitmap = nullptr;
    FrameBitmap* Image1 = nullptr;
};

// Isolation threshold T for a slider level.
inline int32_t IsolationThreshold(int32_t level)
{
    return 3 * level;
}

// Processes one review or compile frame, which it consumes: turns it when Orientation asks, folds
// it when FoldCompileFrames is set (not for Texture), then runs the speckle filter and the laser
// line (Geometry), the texture column (Texture) or the contour (Contour). The processed frame
// then becomes Image1, with the area-of-interest overlay when Apply is set (not for Texture) and
// the centre marker (not during a Texture compile). Does nothing unless Reviewing or Compiling
// is set. Frames of one compile are independent of each other: ProcessFrame may run for several
// frames at once on different threads, given different CompileFrameIndex values.
void ProcessFrame(FrameBitmap grabbedFrame, const FrameSettings& settings,
                  const FrameProcessFlags& flags, const FrameOutputs& outputs);

// The brightness-weighted centroid of the bright pixels of each row: c = sum(column x b) / sum(b)
// over the pixels with b > T, rows 0 to height - 1 and all columns, or with Apply rows Top to
// Bottom - 1 and columns Left to Right. A row without any bright pixel has no centroid. With
// e = RoundHalfUp(c): when e is not 0 and pixel e itself has b >= T it is painted green; while
// Compiling and when e is not 0, c (unrounded) becomes X of grid point (CompileFrameIndex, row).
// Rows and frames beyond the grid are not stored. `frame` is in/out; `grid` may be null.
void ExtractLaserLine(FrameBitmap& frame, const FrameSettings& settings,
                      const FrameProcessFlags& flags, MapGrid* grid);

// Bright-to-dark edges of each row, walked left to right over columns 1 to width - 3 (with
// Apply: Left + 1 to Right - 2) in the laser line's rows. A bright pixel is painted green, or
// white when the next pixel has b < T; at such an edge left of CenterMark, while Compiling, the
// column becomes X of grid point (CompileFrameIndex, row), so the rightmost edge left of the
// centre wins. `frame` is in/out; `grid` may be null.
void ExtractContour(FrameBitmap& frame, const FrameSettings& settings,
                    const FrameProcessFlags& flags, MapGrid* grid);

// Only while Compiling: copies column CenterMark of every row into column CompileFrameIndex of
// `textureBitmap` (when that column and row exist there) and dims the rest of the frame in steps
// away from it: the columns beside it lose 8 per channel, the next ones become grey less 16,
// all others grey less 48 (grey = (R + G + B) div 3; nothing below 0). `frame` is in/out.
void ExtractTextureColumn(FrameBitmap& frame, const FrameSettings& settings,
                          const FrameProcessFlags& flags, FrameBitmap* textureBitmap);

// Clears what cannot be the laser line before it is searched: first paints black the two
// outermost rows and columns on each side of the region the laser line visits (the frame, or the
// area of interest), then, walking rows from the top and columns from the left inside that
// border, paints black every bright pixel whose eight neighbours all have b < T. A neighbour
// cleared earlier in the walk counts with its new value. `frame` is in/out.
void FilterSpeckles(FrameBitmap& frame, const FrameSettings& settings);

// FilterSpeckles then ExtractLaserLine, in one walk over the rows: the Geometry step of
// ProcessFrame. The result is the same as running the two one after the other.
void FilterAndExtractLaserLine(FrameBitmap& frame, const FrameSettings& settings,
                               const FrameProcessFlags& flags, MapGrid* grid);

// Paints column centerMark white in every row of `image`; 0 draws in column 1 and the image
// width in the last column, so the marker stays visible at the slider's ends. Other columns
// outside the image are drawn at the nearest edge column.
void DrawColumnMarker(FrameBitmap& image, int32_t centerMark);

// Tints everything outside the area (the border lines count as outside): red + 32 above 255
// becomes white, otherwise red and green rise by 32 (green at most 255) and blue becomes 255.
// Then paints the border (64, 128, 255): rows Top and Bottom from column Left to Right and
// columns Left and Right from row Top to Bottom. Apply is not looked at; the caller decides.
// DrawAoiOverlay draws on the live picture, DrawAoiOverlayOnImage on the reviewed one.
void DrawAoiOverlay(FrameBitmap& displayFrame, const AreaOfInterest& sliders);
void DrawAoiOverlayOnImage(FrameBitmap& image, const AreaOfInterest& sliders);

// The right half of the frame folded onto the left half: with n = RoundHalfUp((width - 1) x 0.5),
// column i < n takes the brighter of pixels i and width - 1 - i (pixel i on a tie); columns from
// n on are black.
FrameBitmap FoldFrame(const FrameBitmap& grabbedFrame);
// The same into `target`, reusing its memory (the live picture is made at every frame).
void FoldFrameInto(const FrameBitmap& grabbedFrame, FrameBitmap& target);

// Camera 1's frame with each pixel i replaced by camera 2's pixel width - 1 - i where that one is
// strictly brighter: the second camera faces the first and sees the scene mirrored. Both frames
// should have one size; otherwise only the pixels both cover are compared.
FrameBitmap CombineStreams(const FrameBitmap& grabbedFrame, const FrameBitmap& camera2Frame);
void CombineStreamsInto(const FrameBitmap& grabbedFrame, const FrameBitmap& camera2Frame,
                        FrameBitmap& target);

// The frame turned by 90 degrees: width and height change places. For the output pixel at column
// x, row y, with the source W x H: clockwise out(x, y) = src(y, H - 1 - x); counter-clockwise
// out(x, y) = src(W - 1 - y, x).
FrameBitmap TurnFrame(const FrameBitmap& source, bool clockwise);
void TurnFrameInto(const FrameBitmap& source, bool clockwise, FrameBitmap& target);

// Turns a live frame in place: clockwise when the Video menu's "90 CW" item is checked, otherwise
// counter-clockwise.
void RotateLiveFrame(FrameBitmap& frame, bool ninetyCw);
// The same through `scratch`, whose memory the turned frame takes and the old one leaves there
// (no allocation once both have the frame's size).
void RotateLiveFrame(FrameBitmap& frame, bool ninetyCw, FrameBitmap& scratch);

// Turns a review or compile frame in place: clockwise for CW, counter-clockwise otherwise (also
// for NoRotation; ProcessFrame calls it only when a turn is wanted).
void RotateFrameByOrientation(FrameBitmap& grabbedFrame, FrameOrientation orientation);

} // namespace scanner
