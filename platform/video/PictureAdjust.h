#pragma once

#include "platform/video/VideoFrame.h"

namespace platform {

// How a source's frames are adjusted before anyone sees them (the histogram, the display, the
// scan). Values outside their ranges count as the nearest end.
//
// Scales, each on the 0..255 values of the blue, green and red bytes:
// - contrast -128..128 scales the distance from mid-grey 128: by (128 + c) / 128 at or below 0,
//   so -128 gives flat grey, and by 1 + 3c / 128 above 0, so +128 stretches four times;
// - brightness -256..256 then adds round(b * 255 / 256): -256 makes every value black, +256
//   white;
// - saturation -256..256 scales the chroma by (256 + s) / 256: -256 grey, +256 twice as vivid;
// - hue -256..256 turns the chroma by h / 256 * 180 degrees (the red, green and blue primaries
//   lie about 120 degrees apart), keeping the luma;
// - gray scale puts the luma (0.299 red + 0.587 green + 0.114 blue) into all three bytes;
// - invert colours takes every value v to 255 - v;
// - flips mirror the picture left-right or upside down;
// - deinterlace blends the two fields: each row becomes the mean of itself and the row below
//   (the last row stays), so the comb of a moving object becomes one soft edge at full size.
struct PictureSettings {
    int brightness = 0;
    int contrast = 0;
    int saturation = 0;
    int hue = 0;
    bool grayScale = false;
    bool invertColors = false;
    bool flipHorizontal = false;
    bool flipVertical = false;
    bool deinterlace = false;

    // True when applying the settings leaves every frame as it is.
    bool Neutral() const;
};

// Adjusts the frame in place, in this order: deinterlace, flips, contrast and brightness,
// saturation and hue, gray scale, invert. Neutral settings leave the frame byte for byte as it
// was; a frame whose pixel buffer is shorter than its size says is left alone. Allocates nothing.
void ApplyPictureSettings(const PictureSettings& settings, VideoFrame& frame);

} // namespace platform
