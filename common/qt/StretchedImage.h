#pragma once

#include <cstdint>

#include <QImage>
#include <QWidget>

namespace common {

// Shows one picture stretched to the widget's whole area, pixel for pixel without smoothing (a
// frame is shown as it is, not softened). The widget keeps a shared copy of the picture, so the
// caller may replace or drop its own at once.
class StretchedImage : public QWidget {
    Q_OBJECT
public:
    explicit StretchedImage(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    // Copies `width` x `height` pixels of format RGB32, rows packed, into the widget's own
    // picture; its memory is reused while the size stays, so a live video costs no allocation.
    void CopyPicture(const uint32_t* pixels, int width, int height);
    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

} // namespace common
