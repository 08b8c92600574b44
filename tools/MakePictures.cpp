// Paints the suite's pictures: the splash and about pictures that lie beside the programs and the
// three logo textures of the data root. Run once when the artwork changes; the output is
// committed (dataroot/program and dataroot/Pelmora3DScanner/data).
//
//   make_pictures <program-folder> <data-folder>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QString>
#include <cstdio>

namespace {

constexpr QColor kBrandBlue(0, 0, 168);

// A turntable with an object on it, crossed by a red laser line: the suite's motif.
void PaintTurntable(QPainter& p, const QRectF& box, bool colour)
{
    const QColor plate = colour ? QColor(70, 70, 80) : QColor(90, 90, 90);
    const QColor object = colour ? QColor(48, 168, 48) : QColor(200, 200, 200);
    const QColor laser = colour ? QColor(255, 40, 30) : QColor(255, 255, 255);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plateRect(box.left(), box.bottom() - box.height() * 0.22, box.width(),
                           box.height() * 0.2);
    p.setPen(Qt::NoPen);
    p.setBrush(plate);
    p.drawEllipse(plateRect);
    QRadialGradient shade(box.center(), box.width() * 0.35);
    shade.setColorAt(0, object.lighter(130));
    shade.setColorAt(1, object.darker(160));
    p.setBrush(shade);
    const QRectF vase(box.left() + box.width() * 0.3, box.top() + box.height() * 0.08,
                      box.width() * 0.4, box.height() * 0.78);
    p.drawRoundedRect(vase, box.width() * 0.18, box.width() * 0.12);
    p.setPen(QPen(laser, box.width() * 0.012));
    p.drawLine(QPointF(box.center().x(), box.top()),
               QPointF(box.center().x(), box.bottom() - box.height() * 0.12));
}

QImage Backdrop(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, QColor(0, 0, 60));
    g.setColorAt(1, kBrandBlue);
    p.fillRect(image.rect(), g);
    return image;
}

QImage Splash()
{
    QImage image = Backdrop(642, 397);
    QPainter p(&image);
    PaintTurntable(p, QRectF(400, 40, 200, 300), true);
    p.setPen(Qt::white);
    p.setFont(QFont("DejaVu Sans", 30, QFont::Bold));
    p.drawText(QPointF(31, 120), "Pelmora");
    p.setFont(QFont("DejaVu Sans", 14));
    p.drawText(QPointF(33, 150), "Turntable 3D scanning");
    return image;
}

QImage About()
{
    QImage image = Backdrop(780, 489);
    QPainter p(&image);
    PaintTurntable(p, QRectF(500, 60, 230, 360), true);
    p.setPen(QColor(170, 170, 170));
    p.setFont(QFont("DejaVu Sans", 12));
    p.drawText(QPointF(30, 440), "Camera and line-laser turntable scanning for makers");
    return image;
}

QImage Logo(bool colour, bool plateFace)
{
    QImage image(1024, 1024, QImage::Format_RGB32);
    image.fill(plateFace ? QColor(40, 40, 48) : (colour ? kBrandBlue : QColor(30, 30, 30)));
    QPainter p(&image);
    if (plateFace) {
        p.setPen(Qt::white);
        p.setFont(QFont("DejaVu Sans", 110, QFont::Bold));
        p.drawText(image.rect(), Qt::AlignCenter, "Pelmora");
        return image;
    }
    PaintTurntable(p, QRectF(212, 112, 600, 800), colour);
    p.end();
    if (!colour)
        image =
            image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
    return image;
}

bool Save(const QImage& image, const QString& path)
{
    if (image.save(path, "JPG", 90))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_pictures <program-folder> <data-folder>\n");
        return 2;
    }
    const QString programFolder = QString::fromLocal8Bit(argv[1]) + "/";
    const QString dataFolder = QString::fromLocal8Bit(argv[2]) + "/";
    const bool ok = Save(Splash(), programFolder + "splashVirelo.jpg") &&
                    Save(About(), programFolder + "AboutVireloPM.jpg") &&
                    Save(Logo(false, false), dataFolder + "ltxbw") &&
                    Save(Logo(true, false), dataFolder + "ltxc") &&
                    Save(Logo(true, true), dataFolder + "lbs");
    return ok ? 0 : 1;
}
