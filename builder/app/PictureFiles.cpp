/*
 * Turns BMP and JPEG files into RgbPicture values and back, passing through 24-bit RGB Qt images.
 * Reading loads the whole file through the suite's reader, has Qt decode it and copies it row by
 * row. Writing builds a Qt image row by row and hands it to common::WriteImageFile.
 */
#include "builder/app/PictureFiles.h"

#include <algorithm>
#include <limits>

#include "common/WholeFile.h"
#include "common/qt/QtConvert.h"

using namespace common;

namespace builder {

Status SaveImage(const QImage& image, const QString& fileName, bool asBitmap, int quality,
                 FileSync sync)
{
    // For a bitmap, -1 goes in place of `quality`.
    return WriteImageFile(image, ToPath(fileName), asBitmap ? "BMP" : "JPEG",
                          asBitmap ? -1 : quality, sync);
}

Result<RgbPicture> ReadPicture(const QString& fileName, bool isBitmap)
{
    // Read as every outside file is, so a named pipe or a device under the name is refused.
    // Qt's decoders take at most an int's worth of bytes.
    const Result<std::string> bytes =
        ReadWholeFile(ToStdString(fileName), nullptr, std::numeric_limits<int>::max());
    if (!bytes.status.ok)
        return {{}, bytes.status};
    QImage image =
        QImage::fromData(reinterpret_cast<const uchar*>(bytes.value.data()),
                         static_cast<int>(bytes.value.size()), isBitmap ? "BMP" : "JPEG");
    if (image.isNull())
        return {{}, Status::Fail("Cannot read the picture " + ToStdString(fileName) + ".")};
    // RGB888 rows hold width × 3 bytes of red, green and blue, which is the layout RgbPicture
    // uses. Qt pads each scan line to four bytes, so a width of 5 gives 15 bytes in a 16-byte
    // line. The copy therefore goes one row at a time.
    image = image.convertToFormat(QImage::Format_RGB888);
    RgbPicture picture = RgbPicture::Filled(image.width(), image.height(), 0);
    const auto rowBytes = static_cast<std::size_t>(image.width()) * 3;
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.constScanLine(y), rowBytes, picture.Pixel(0, y));
    return {std::move(picture), Status::Ok()};
}

QImage ToImage(const RgbPicture& picture)
{
    // Each row is copied on its own, since the image's scan lines may be padded past width × 3
    // bytes.
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    const auto rowBytes = static_cast<std::size_t>(picture.width) * 3;
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(picture.Pixel(0, y), rowBytes, image.scanLine(y));
    return image;
}

Status WritePicture(const RgbPicture& picture, const QString& fileName, bool asBitmap, int quality,
                    FileSync sync)
{
    return SaveImage(ToImage(picture), fileName, asBitmap, quality, sync);
}

} // namespace builder
