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
#include <QTransform>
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

// The logo scene's plate is 405 x 142.5 units, and its square textures are read turned: the
// front takes a picture's columns from the plate's top down and its rows from the plate's right
// edge to its left; the back, seen from behind, takes a picture upside down. So each face is
// painted upright at the plate's shape, stretched to the square and turned to match.
constexpr int kTextureSide = 1024;
constexpr int kBannerWidth = 1024;
constexpr int kBannerHeight = 360; // 1024 x 142.5 / 405

QImage ForPlate(const QImage& banner, qreal turn)
{
    return banner
        .scaled(kTextureSide, kTextureSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .transformed(QTransform().rotate(turn), Qt::SmoothTransformation);
}

// The front: the turntable motif on the right, the name on the left.
QImage LogoFront(bool colour)
{
    QImage banner(kBannerWidth, kBannerHeight, QImage::Format_RGB32);
    banner.fill(colour ? kBrandBlue : QColor(30, 30, 30));
    QPainter p(&banner);
    PaintTurntable(p, QRectF(700, 20, 240, 320), colour);
    p.setPen(Qt::white);
    p.setFont(QFont("DejaVu Sans", 64, QFont::Bold));
    p.drawText(QPointF(60, 190), "Pelmora");
    p.setFont(QFont("DejaVu Sans", 24));
    p.drawText(QPointF(64, 250), "Turntable 3D scanning");
    p.end();
    if (!colour)
        banner =
            banner.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
    return ForPlate(banner, -90);
}

// The back: the motif alone, framed. The builder shows this face from behind; the scanner's
// view, whose depth runs the other way, shows it through the plate, mirrored. Painted the same
// both ways round (no text), it reads right in both.
QImage LogoBack()
{
    QImage banner(kBannerWidth, kBannerHeight, QImage::Format_RGB32);
    banner.fill(QColor(40, 40, 48));
    QPainter p(&banner);
    PaintTurntable(p, QRectF(kBannerWidth / 2.0 - 120, 20, 240, 320), true);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 150, 165), 6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(24, 24, kBannerWidth - 48, kBannerHeight - 48), 18, 18);
    p.end();
    return ForPlate(banner, 180);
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
                    Save(LogoFront(false), dataFolder + "ltxbw") &&
                    Save(LogoFront(true), dataFolder + "ltxc") &&
                    Save(LogoBack(), dataFolder + "lbs");
    return ok ? 0 : 1;
}
