#pragma once

#include <cstdint>
#include <vector>

#include "common/ParallelFor.h"
#include "geometry/ViewBox.h"
#include "scanner/acquisition/compute/msrRecordMapsPM.h"

namespace scanner {

// The numbers behind the scanner's OpenGL preview, free of OpenGL and Qt: centring the preview
// triangles, fitting and setting the view box, the panel layout and the logo texture buffers.
// The view box, viewport, zoom and pan are the ones both programs share (geometry/ViewBox.h).

// The measures the scanner's centring leaves: the offsets applied to the corners and the sizes
// the view is fitted to. There is no z size.
struct PreviewMeasures {
    int32_t ModelOffsetX = 0;
    int32_t ModelOffsetY = 0;
    int32_t ModelOffsetZ = 0;
    int32_t ModelSizeX = 0;
    int32_t ModelSizeY = 0;
};

// Centres the preview on the view's origin. With minima and maxima of x, y and z over the three
// corners of every triangle before the end entry:
//   offset x = RoundHalfUp((max x + min x) / -2), likewise y and z, all three applied;
//   ModelSizeX = RoundHalfUp(|max x| + |min x|), ModelSizeY likewise with y (no doubling).
// Each corner (x, y, z) becomes (x + offset x, -(y + offset y), z + offset z), and the first and
// third corners change places (negating y mirrors the triangle; the exchange restores its
// winding). Normal and Frame stay. A list without triangles gets all measures 0 and is left as it
// is. Runs on `threads` threads with the result of one. `store.PreviewTriangles` is in/out.
PreviewMeasures CenterModel(ScannerStore& store, unsigned threads = common::kAllCores);

// The preview's margin round the model when the view is fitted.
inline constexpr double kPreviewFitMargin = 0.75;

// Scales the four lateral sides of `box` so that the larger of ModelSizeX and ModelSizeY, S, fits:
// OrthoLeft ends at -S / 1.5 and the other sides keep their proportions to it. Returns true;
// false, with the box unchanged, when the model has no size or the box gives no usable scale.
bool FitView(const PreviewMeasures& measures, geometry::ViewBox& box);

// The scanner's box at rest for a panel of w x h pixels: (w div -2, w div 2, h div -2, h div 2)
// with near = w and far = -w, the depth planes the other way round from the builder's box.
geometry::ViewBox PreviewPanelBox(int32_t w, int32_t h);

// The panel inside its scroll box: the scroll box takes the window's client area less 48 pixels
// of height and 12 of width; the panel keeps the shape ViewWidth : ViewHeight at the scroll box's
// height less 24, 12 pixels from its top and centred across it.
struct PanelLayout {
    int32_t boxWidth = 0, boxHeight = 0;
    int32_t panelLeft = 0, panelTop = 0, panelWidth = 0, panelHeight = 0;
};
// `aspect` is ViewWidth / ViewHeight (4:3), or the video frame's for video mode. Sizes never go
// below 1 and the left edge never below 0.
PanelLayout LayoutGraphicsPanel(int32_t clientWidth, int32_t clientHeight, double aspect);

// The logo pictures' buffers: three of 1024 x 1024 pixels, red, green and blue bytes, rows 1024
// x 3 bytes apart, row 0 first.
inline constexpr int32_t kLogoBufferSide = 1024;
inline constexpr int kLogoSlotCount = 3;

// A logo buffer filled green (0, 255, 0) in every pixel.
std::vector<uint8_t> GreenLogoBuffer();

// Copies a picture of `width` x `height` pixels, red-green-blue rows without gaps, top row first,
// into a green logo buffer: picture pixel (c, r) goes to buffer pixel (c, r). A picture without
// pixels, one larger than the buffer either way, or one whose bytes do not match its size is
// refused: false, and the buffer stays all green.
bool CopyLogoPicture(const std::vector<uint8_t>& rgb, int32_t width, int32_t height,
                     std::vector<uint8_t>& buffer);

} // namespace scanner
