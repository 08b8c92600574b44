#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/FramePixels.h"

// Baseline JPEG bytes of a blue-green-red frame at the highest quality, for tests of the
// decoders.
inline std::vector<uint8_t> EncodeTestJpeg(const common::FrameBitmap& frame)
{
    std::vector<uint8_t> bytes;
    std::string reason;
    common::FrameBitmap copy = frame;
    const bool encoded = common::EncodeJpegRows(
        common::RowsOf(copy), common::ChannelOrder::BlueGreenRed, 100,
        [&bytes](const uint8_t* data, std::size_t size) { bytes.assign(data, data + size); },
        reason);
    EXPECT_TRUE(encoded) << reason;
    return bytes;
}
