#pragma once

#include <QImage>
#include <QString>

#include "builder/core/ModelTextureBuffers.h"
#include "common/Status.h"
#include "common/qt/ImageFile.h"

namespace builder {

// Reading and writing the builder's pictures (textures, captures, normal maps) as BMP or JPEG
// files. Every writer goes through the suite's writer (common::WriteImageFile): a failed write
// leaves the old file as it was, and a kill leaves no temporary file the next start keeps.
// Failures name the file and the reason.

// Writes `image` as a 24-bit BMP (`asBitmap`) or as a JPEG of `quality` (0 .. 100); `sync` says
// whether the file must be on the disc when the call returns.
common::Status SaveImage(const QImage& image, const QString& fileName, bool asBitmap, int quality,
                         common::FileSync sync);

// Reads a BMP (`isBitmap`) or JPEG picture as red, green and blue bytes, row 0 at the top.
common::Result<RgbPicture> ReadPicture(const QString& fileName, bool isBitmap);

// The picture as a Qt image of the same size, row 0 at the top.
QImage ToImage(const RgbPicture& picture);

// Writes `picture` as a 24-bit BMP or a JPEG of `quality`, as SaveImage does.
common::Status WritePicture(const RgbPicture& picture, const QString& fileName, bool asBitmap,
                            int quality, common::FileSync sync);

} // namespace builder
