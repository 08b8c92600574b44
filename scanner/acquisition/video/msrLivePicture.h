#pragma once

#include <cstdint>
#include <vector>

#include "scanner/acquisition/compute/msrFrameBitmap.h"
#include "scanner/acquisition/compute/msrFrameProcessing.h"
#include "scanner/acquisition/video/msrVideoRotation.h"

namespace scanner {

// The picture the video image shows: the live frame turned, folded or combined with camera 2's,
// tinted outside the area of interest, written straight into the 32-bit pixels the screen takes.
// Each way is one pass over the picture, and the picture keeps its memory from frame to frame,
// so a frame costs no allocation and no second copy on its way to the screen.

// One 32-bit pixel per column, 0xFFRRGGBB (alpha, red, green, blue from the high byte down),
// rows from the top, packed: what a QImage of format RGB32 holds.
struct DisplayPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    uint32_t* Row(int32_t y) { return pixels.data() + RowOffset(y); }
    const uint32_t* Row(int32_t y) const { return pixels.data() + RowOffset(y); }
    std::size_t RowOffset(int32_t y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }
    bool Empty() const { return width <= 0 || height <= 0; }
};

// The picture's pixel for (red, green, blue).
constexpr uint32_t PicturePixel(uint8_t red, uint8_t green, uint8_t blue)
{
    return 0xFF000000u | uint32_t{red} << 16 | uint32_t{green} << 8 | uint32_t{blue};
}

// The frame as the picture, turned by `rotation` (see TurnFrame for which way). With
// area.Apply, what DrawAoiOverlay draws on the turned frame is drawn on the picture.
void ComposeLivePicture(const FrameBitmap& frame, VideoRotation rotation,
                        const AreaOfInterest& area, DisplayPicture& picture);

// FoldFrame of the frame as the picture, with the area drawn as above.
void ComposeFoldedPicture(const FrameBitmap& frame, const AreaOfInterest& area,
                          DisplayPicture& picture);

// CombineStreams of the two frames as the picture, with the area drawn as above.
void ComposeCombinedPicture(const FrameBitmap& grabbedFrame, const FrameBitmap& camera2Frame,
                            const AreaOfInterest& area, DisplayPicture& picture);

// DrawColumnMarker on the picture: column centerMark white in every row (0 in column 1, the
// width in the last column, others clamped to the picture).
void DrawPictureColumnMarker(DisplayPicture& picture, int32_t centerMark);

// The frame as it stands, as the picture (for frames the live path does not make itself).
void PictureFromFrame(const FrameBitmap& frame, DisplayPicture& picture);

// The picture as a 24-bit frame, for saving it as a bitmap.
FrameBitmap FrameFromPicture(const DisplayPicture& picture);

} // namespace scanner
