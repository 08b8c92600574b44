#include "viewer/kstStretchedImage.h"

#include <QPainter>

namespace viewer {

StretchedImage::StretchedImage(QWidget* parent) : QWidget(parent)
{
    // Every pixel is painted each time; nothing behind needs clearing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StretchedImage::SetPicture(const QImage& picture)
{
    m_picture = picture;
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

} // namespace viewer
