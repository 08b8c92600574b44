#include "scanner/acquisition/video/msrLivePicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace scanner;

namespace {

// A frame of varied colours, so every mix-up of pixels, rows or channels shows.
FrameBitmap Varied(int32_t width, int32_t height, uint32_t seed)
{
    FrameBitmap frame = MakeFrame(width, height);
    for (uint8_t& byte : frame.pixels) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(seed >> 24);
    }
    return frame;
}

// What the picture must show: the frame as the frame operations make it, with DrawAoiOverlay's
// marks, pixel by pixel as 0xFFRRGGBB.
DisplayPicture Expected(FrameBitmap shown, const AreaOfInterest& area)
{
    if (area.Apply)
        DrawAoiOverlay(shown, area);
    DisplayPicture picture;
    picture.width = shown.width;
    picture.height = shown.height;
    for (int32_t y = 0; y < shown.height; ++y)
        for (int32_t x = 0; x < shown.width; ++x) {
            const uint8_t* bgr = shown.Row(y) + 3 * x;
            picture.pixels.push_back(PicturePixel(bgr[2], bgr[1], bgr[0]));
        }
    return picture;
}

void ExpectSamePicture(const DisplayPicture& actual, const DisplayPicture& expected,
                       const std::string& what)
{
    ASSERT_EQ(actual.width, expected.width) << what;
    ASSERT_EQ(actual.height, expected.height) << what;
    for (int32_t y = 0; y < expected.height; ++y)
        for (int32_t x = 0; x < expected.width; ++x)
            if (actual.Row(y)[x] != expected.Row(y)[x])
                FAIL() << what << ": pixel (" << x << ", " << y << ") is " << std::hex
                       << actual.Row(y)[x] << " instead of " << expected.Row(y)[x];
}

struct Case {
    const char* name;
    int32_t width, height;
    AreaOfInterest area;
};

// Odd sizes, narrow frames and areas at and past the sliders' ends, which the picture clamps as
// the overlay does; the frames are wide and tall enough to cross the turn's bands.
const Case kCases[] = {
    {"no area", 37, 21, {5, 30, 4, 15, false}},
    {"area inside", 37, 21, {5, 30, 4, 15, true}},
    {"area at the slider maxima", 40, 33, {10, 40, 8, 33, true}},
    {"area of one column", 19, 18, {7, 8, 0, 17, true}},
    {"area beyond the frame", 9, 35, {-3, 50, -2, 90, true}},
    {"one row", 23, 1, {2, 20, 0, 1, true}},
    {"one column", 1, 23, {0, 1, 2, 20, true}},
};

TEST(LivePicture, ShowsTheFramePlainOrTurnedWithTheAreaAsTheFrameOperationsDo)
{
    for (const Case& c : kCases) {
        const FrameBitmap frame = Varied(c.width, c.height, 7);
        DisplayPicture picture;
        ComposeLivePicture(frame, VideoRotation::None, c.area, picture);
        ExpectSamePicture(picture, Expected(frame, c.area), std::string(c.name) + ", plain");
        // The area's columns and rows are those of the turned frame.
        const AreaOfInterest turnedArea{c.area.Top, c.area.Bottom, c.area.Left, c.area.Right,
                                        c.area.Apply};
        for (bool clockwise : {true, false}) {
            ComposeLivePicture(frame, clockwise ? VideoRotation::CW : VideoRotation::CCW,
                               turnedArea, picture);
            ExpectSamePicture(picture, Expected(TurnFrame(frame, clockwise), turnedArea),
                              std::string(c.name) + (clockwise ? ", CW" : ", CCW"));
        }
    }
}

TEST(LivePicture, FoldsAndCombinesAsTheFrameOperationsDo)
{
    for (const Case& c : kCases) {
        const FrameBitmap frame = Varied(c.width, c.height, 11);
        DisplayPicture picture;
        ComposeFoldedPicture(frame, c.area, picture);
        ExpectSamePicture(picture, Expected(FoldFrame(frame), c.area),
                          std::string(c.name) + ", folded");
        // Camera 2 of the same size, and of other sizes, where only the pixels both cover meet.
        for (auto [width2, height2] : {std::pair{c.width, c.height}, std::pair{c.width + 3, 2},
                                       std::pair{c.width / 2 + 1, c.height + 4}}) {
            const FrameBitmap second = Varied(width2, height2, 13);
            ComposeCombinedPicture(frame, second, c.area, picture);
            ExpectSamePicture(picture, Expected(CombineStreams(frame, second), c.area),
                              std::string(c.name) + ", combined with " + std::to_string(width2) +
                                  " x " + std::to_string(height2));
        }
    }
}

TEST(LivePicture, TheCentreMarkerIsTheFramesColumnMarker)
{
    for (int32_t column : {0, 1, 7, 15, 16, 40, -3}) {
        FrameBitmap frame = Varied(16, 5, 5);
        DisplayPicture picture;
        PictureFromFrame(frame, picture);
        DrawPictureColumnMarker(picture, column);
        DrawColumnMarker(frame, column);
        ExpectSamePicture(picture, Expected(frame, AreaOfInterest{}),
                          "marker at " + std::to_string(column));
    }
}

TEST(LivePicture, KeepsItsMemoryAndGoesBackToAFrame)
{
    const FrameBitmap frame = Varied(64, 48, 3);
    DisplayPicture picture;
    ComposeLivePicture(frame, VideoRotation::CW, AreaOfInterest{}, picture);
    const uint32_t* memory = picture.pixels.data();
    ComposeLivePicture(frame, VideoRotation::None, AreaOfInterest{}, picture);
    ComposeFoldedPicture(frame, AreaOfInterest{}, picture);
    EXPECT_EQ(picture.pixels.data(), memory); // no allocation once the picture has the size

    PictureFromFrame(frame, picture);
    const FrameBitmap back = FrameFromPicture(picture);
    EXPECT_EQ(back.width, frame.width);
    EXPECT_EQ(back.height, frame.height);
    EXPECT_EQ(back.pixels, frame.pixels);
}

} // namespace
