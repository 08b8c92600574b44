#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "builder/core/ioFilePakagingPM.h"
#include "builder/core/rmResourceManagerPM.h"
#include "tests/support/TempDir.h"

namespace builder {

// Models and model file texts shared by the tests of the model file writer, its reader and the
// model-file road.

// The text inside a model file, read with zlib's one-call decompressor.
inline std::string UnpackedText(const std::filesystem::path& file)
{
    const std::string packed = ReadFileBytes(file);
    std::string text;
    const common::Status status =
        InflateZlibStream(packed, kMaxModelTextBytes, file.string(), text);
    EXPECT_TRUE(status.ok) << status.message;
    return text;
}

inline void SetPoint(ResourceStore& store, int32_t frame, int32_t row, double x, double z,
                     uint8_t keep)
{
    ScanPoint& p = store.grid.At(frame, row);
    p.X = x;
    p.Z = z;
    p.Keep = keep;
}

// Six frames of 30 rows with four points, the surface colour and history of the examples the
// format is known by, and a source name kept with its leading blank.
inline ResourceStore SmallModel()
{
    ResourceStore store;
    ScanHeader& h = store.header;
    h.ScanType = 2;
    h.ImageHeight = 30;
    h.ImageWidth = 20;
    h.HeaderReserved = 3;
    h.CameraAngle = 30;
    h.CenterMark = 10;
    h.FrameCount = 6;
    h.PointCount = 4;
    h.HeaderExtra = 9;
    h.SourceName = " USB Camera 2";
    h.RowCount = 30;
    AllocPointGrid(store, h.RowCount);
    InitPointGrid(store, h.RowCount);
    SetPoint(store, 0, 0, 1, 2, 1);
    SetPoint(store, 0, 3, 1.5e-5, -123456789.0, 1);
    SetPoint(store, 2, 29, -0.0003, 7, 1);
    SetPoint(store, 5, 17, 12.5, -3.25, 0);
    store.settings.DistanceScale = 1;
    store.settings.DistanceUnit = 2;
    store.settings.ColorSettings.Surface = {48 / 255.0, 168 / 255.0, 48 / 255.0, 1, 24 / 255.0, 0};
    ClearSoftenHistory(store);
    store.SoftenHistory[0] = {1, -1, -1, 1, -1};
    store.SoftenHistory[2] = {-1, 1, -1, -1, -1}; // row 1 was emptied by an undo
    store.SoftenHistoryLength = 3;
    return store;
}

// The unpacked text the writer makes of SmallModel().
inline constexpr const char* kSmallModelText = "10 2 1 1\r\n"
                                               "30 20 3 30 10\r\n"
                                               "6 4 9\r\n"
                                               " 1.00000000000000E+0000 2\r\n"
                                               "48 168 48 255 12 0\r\n"
                                               "1 -1 -1 1 -1 -1 1 -1 -1 -1 -10000\r\n"
                                               "-1\r\n"
                                               "-1 -1 USB Camera 2\r\n"
                                               "1 0 2 0 1\r\n"
                                               "1.5E-005 3 -1.2345679E008 0 1\r\n"
                                               "-0.0003 29 7 2 1\r\n"
                                               "12.5 17 -3.25 5 -1\r\n"
                                               "-15000\r\n";

// A texture buffer as the view holds it, every pixel's bytes made from its position.
inline std::vector<uint8_t> PatternTexture(int32_t size)
{
    std::vector<uint8_t> rgb(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 3);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            uint8_t* p = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                               static_cast<std::size_t>(x)) *
                              3];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x * 7 + y * 3);
        }
    return rgb;
}

// Gives `store` a texture header of `width` x `height` pixels with values in every field.
inline void MakeTextured(ResourceStore& store, int32_t width, int32_t height)
{
    store.texture.TexturePresent = 1;
    store.texture.TextureRadiusFactor = width / (2 * 3.14159265358979);
    store.texture.TextureWidth = width;
    store.texture.TextureHeight = height;
    store.texture.TextureShift = -12;
    store.texture.TextureVerticalOffset = 4;
    store.texture.TextureReserved = 1;
    store.texture.TextureMode = 2;
}

// A model big enough for several formatting batches and several packed blocks.
inline ResourceStore LargeModel()
{
    ResourceStore store = SmallModel();
    store.header.FrameCount = 300;
    store.header.ImageHeight = 600;
    store.header.RowCount = 600;
    AllocPointGrid(store, store.header.RowCount);
    InitPointGrid(store, store.header.RowCount);
    for (int32_t f = 0; f < store.header.FrameCount; ++f)
        for (int32_t r = 0; r < store.header.RowCount; r += 1 + (f + r) % 3)
            SetPoint(store, f, r, 100 + std::sin(f * 0.1 + r) * 37.123456789, r * -0.25 + f / 7.0,
                     (f * r) % 11 == 0 ? 0 : 1);
    return store;
}

} // namespace builder
