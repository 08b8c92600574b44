#include "common/qt/StretchedImage.h"

#include <cstring>

#include <QPainter>

namespace common {

StretchedImage::StretchedImage(QWidget* parent) : QWidget(parent)
{
    // Every pixel is painted each time; nothing behind needs clearing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StretchedImage::SetPicture(const QImage& picture)
{
    m_picture = picture;
}

void StretchedImage::CopyPicture(const uint32_t* pixels, int width, int height)
{
    if (m_picture.width() != width || m_picture.height() != height ||
        m_picture.format() != QImage::Format_RGB32)
        m_picture = QImage(width, height, QImage::Format_RGB32);
    // bits() detaches first when a copy of the old picture is still shared somewhere.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(uint32_t);
    for (int y = 0; y < height; ++y)
        std::memcpy(m_picture.scanLine(y), pixels + static_cast<std::size_t>(y) * width, rowBytes);
}

void StretchedImage::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (m_picture.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawImage(rect(), m_picture);
}

} // namespace common
