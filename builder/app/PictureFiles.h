#pragma once

#include <QImage>
#include <QString>

#include "builder/core/ModelTextureBuffers.h"
#include "common/Status.h"

namespace builder {

// Reading and writing the builder's pictures (textures, captures, normal maps) as BMP or JPEG
// files. Every writer replaces the target atomically: a failed write leaves the old file as it
// was. Failures name the file and the reason Qt gives.

// Writes `image` as a 24-bit BMP (`asBitmap`) or as a JPEG of `quality` (0 .. 100).
common::Status SaveImage(const QImage& image, const QString& fileName, bool asBitmap, int quality);

// Reads a BMP (`isBitmap`) or JPEG picture as red, green and blue bytes, row 0 at the top.
common::Result<RgbPicture> ReadPicture(const QString& fileName, bool isBitmap);

// The picture as a Qt image of the same size, row 0 at the top.
QImage ToImage(const RgbPicture& picture);

// Writes `picture` as a 24-bit BMP or a JPEG of `quality`, as SaveImage does.
common::Status WritePicture(const RgbPicture& picture, const QString& fileName, bool asBitmap,
                            int quality);

} // namespace builder
