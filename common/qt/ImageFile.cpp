/*
 * Encodes the picture into memory with Qt's image writer, then writes the bytes with one of two
 * whole-file writers chosen by `sync`.
 */
#include "common/qt/ImageFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>

#include <string_view>

#include "common/AtomicFile.h"
#include "common/qt/QtConvert.h"

namespace common {

Status WriteImageFile(const QImage& image, const std::filesystem::path& target, const char* format,
                      int quality, FileSync sync)
{
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    // An encoding failure returns before the target is touched.
    if (!writer.write(image))
        return Status::Fail("Cannot write " + target.string() + ": " +
                            ToStdString(writer.errorString()) + ".");
    const std::string_view bytes(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    if (sync == FileSync::Scratch)
        return ReplaceFileUnsynced(target, bytes);
    // Open, Write and Commit run in that order; a failed Open returns its own status.
    AtomicFile file;
    if (Status opened = file.Open(target); !opened.ok)
        return opened;
    file.Write(bytes.data(), bytes.size());
    return file.Commit();
}

} // namespace common
