#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "builder/core/clsExportProtocol.h"
#include "builder/core/ioFilePakagingPM.h"
#include "builder/core/rmResourceManagerPM.h"

namespace builder {

// The native model file (".kmf"): one zlib stream (level 9) around a text with CR LF line ends
// and '.' decimals. Line by line:
//   "10 <ScanType> 1 1"
//   "<ImageHeight> <ImageWidth> <HeaderReserved> <CameraAngle> <CenterMark>"
//   "<FrameCount> <PointCount> <HeaderExtra>"
//   "<DistanceScale, 23-character scientific> <DistanceUnit>"
//   the Surface colour: red, green, blue, alpha x 255, level x 127, option x 255, each rounded
//     to the nearest integer (halves to even)
//   the soften history: "1 " or "-1 " for each field of every non-empty row, then "-10000"
//   without texture "-1"; with texture "1 <TextureRadiusFactor, 23-character scientific>
//     <TextureWidth> <TextureHeight> 2048 <TextureShift> <TextureVerticalOffset>
//     <TextureReserved>", then a line of a blank and TextureMode
//   "-1 -1" followed by SourceName as the store holds it (with its own leading blank)
//   one line "x row z frame flag" per present grid point (x and z in the 8-digit general form,
//     flag 1 kept, -1 deleted), frame by frame, row by row
//   "-15000"
//   with texture: one line "R G B" per texture pixel, row by row, left to right.

// The model texture as the view's texture buffer holds it: `width` x `height` pixels in rows of
// `width` pixels from row 0, three bytes (red, green, blue) per pixel. The buffer belongs to the
// caller and must outlive the save.
struct ModelTexturePixels {
    const uint8_t* rgb = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// The size of the view's model texture buffer, the "2048" of the texture header line, and the
// largest texture side a model file may hold.
inline constexpr int32_t kModelTextureBufferSize = 2048;

// The Surface colour as the model file holds it: red, green, blue, alpha x 255, level x 127 and
// option x 255, each rounded to the nearest integer (halves to even). Two colours with the same
// fields save alike.
using SurfaceColourFields = std::array<int64_t, 6>;
SurfaceColourFields SurfaceFieldsOf(const ColorEntity& surface);

// Writes the model file `fileName` from the store: scan header values, settings.DistanceScale
// and DistanceUnit, the Surface colour, SoftenHistory, the present points of grid frames
// 0..FrameCount-1 and rows 0..RowCount-1, and with `withTexture` the texture header values and
// TextureWidth x TextureHeight pixels of `texture`.
//
// Steps "Header ", "Vertices " (bar 0 to 30 frame by frame), with texture "Texture Map " (30 to
// 60 row by row) and "Finalizing Data... " (the packing; the bar moves on towards 100). The text
// is formatted on context.threads threads and packed on as many (the bytes do not depend on the
// count), then replaces the file through a temporary file beside it. The result is a failure,
// with the previous file left as it was, when: the file cannot be created ("KMF File Saving
// Failed", error icon); with `withTexture`, the texture size lies outside 1..2048 or beyond
// `texture` (the same box); the job is cancelled; packing or writing fails. The caller shows the
// completion text.
common::Status SaveModelFile(const std::filesystem::path& fileName, const ResourceStore& store,
                             const ModelTexturePixels& texture, bool withTexture,
                             ExportContext& context);

// The steps of SaveModelFile, each appending its lines to `text`.

// The lines up to and including the source-name line. SourceName is written as it is stored;
// one that does not start with a blank gets one, so the reader can tell it from the number
// before it, and line breaks inside it become blanks.
void WriteModelHeader(const ResourceStore& store, bool withTexture, std::string& text);

// The point lines and "-15000"; moves the bar from 0 to 30 as the frames are done. With
// `packing`, each finished stretch of text is published to it; the text must then have been
// reserved for its longest possible length (it throws std::logic_error rather than move).
void WriteModelPoints(const ResourceStore& store, ExportContext& context, std::string& text,
                      ParallelDeflater* packing = nullptr);

// The pixel lines of the texture (its size from store.texture, already checked against
// `texture`); moves the bar from 30 to 60 as the rows are done.
void WriteModelTexture(const ResourceStore& store, const ModelTexturePixels& texture,
                       ExportContext& context, std::string& text,
                       ParallelDeflater* packing = nullptr);

} // namespace builder
