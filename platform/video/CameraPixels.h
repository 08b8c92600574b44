#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/Status.h"
#include "platform/video/VideoFrame.h"

namespace platform {

// The conversions from what capture devices send to the layer's 24-bit blue-green-red rows.
// Each writes into `out`, which it sizes to width x height.

// Packed 4:2:2 YUV (Y0 U Y1 V for each pair of pixels), limited range with the ITU-R BT.601
// matrix, as cameras send it. `bytesPerLine` is the stride of the source rows.
void ConvertYuyvToBgr(const uint8_t* yuyv, int32_t width, int32_t height, std::size_t bytesPerLine,
                      VideoFrame& out);

// Packed 24-bit rows in red-green-blue or blue-green-red order.
void ConvertRgb24ToBgr(const uint8_t* rgb, int32_t width, int32_t height, std::size_t bytesPerLine,
                       bool blueFirst, VideoFrame& out);

// One Motion-JPEG frame. Frames without Huffman tables (most cameras leave out the standard
// ones) decode with the standard tables. Fails, with the library's reason, for damaged data and
// for an image whose size is not width x height: a stream's frames all have the stream's size.
common::Status DecodeMjpegFrame(const uint8_t* data, std::size_t size, int32_t width,
                                int32_t height, VideoFrame& out);

} // namespace platform
