/*
 * Builds a fixed-size splash window from three labels: a picture, a status line and a product
 * line, placed at fixed offsets and centred on the primary screen when there is one. PrepareSplash
 * must run after construction to load the picture from the program folder, size the window to it
 * and colour both text labels. SetSplashStatus then replaces the status text, paints it
 * immediately and pauses through the injected sleeper.
 */
#include "shared/ssfSplashScreenFormPM.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

#include "common/qt/QtConvert.h"
#include "common/qt/WindowFlags.h"
#include "shared/DesktopServices.h"

using namespace common;

namespace shared {

namespace {

const QColor kStatusBackground(0, 0, 168);

void Paint(QLabel& label)
{
    // Without auto-fill the label draws no background, so the Window colour set below would not
    // show behind the text.
    label.setAutoFillBackground(true);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, kStatusBackground);
    palette.setColor(QPalette::WindowText, Qt::white);
    label.setPalette(palette);
}

} // namespace

TssfSplashScreenForm::TssfSplashScreenForm(const std::string& programFolder, Sleeper& sleeper,
                                           const SplashProductLine& productLine, QWidget* parent)
    : QWidget(parent, common::kSplashWindowFlags), m_programFolder(programFolder),
      m_sleeper(sleeper), m_centreProductLine(productLine.centred)
{
    setObjectName("ssfSplashScreenForm");
    setWindowTitle("Splash Screen");
    setFixedSize(656, 411);
    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, 642, 397);
    QFont font("Verdana");
    font.setPixelSize(13);
    font.setBold(true);
    Label1 = new QLabel("Initializing Application", this);
    Label1->setFont(font);
    Label1->move(31, 336);
    Label2 = new QLabel(productLine.text, this);
    Label2->setFont(font);
    Label2->move(productLine.left, productLine.top);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TssfSplashScreenForm::PrepareSplash()
{
    const QImage picture(ToQString(m_programFolder + "splashVirelo.jpg"));
    if (!picture.isNull()) {
        Image1->setPixmap(QPixmap::fromImage(picture));
        Image1->resize(picture.size());
        setFixedSize(picture.size().expandedTo(QSize(1, 1)));
    }
    Paint(*Label1);
    Paint(*Label2);
    Label1->adjustSize();
    Label2->adjustSize();
    // Runs after adjustSize so that Label2's width is its text's width: a 642-wide window and a
    // 200-wide label give x = 321 - 100 = 221.
    if (m_centreProductLine)
        Label2->move(width() / 2 - Label2->width() / 2, Label2->y());
}

void TssfSplashScreenForm::SetSplashStatus(const QString& text)
{
    Paint(*Label1);
    Label1->setText(text);
    Label1->adjustSize();
    // repaint paints now rather than queueing an update, so the text shows even while the caller
    // keeps the event loop busy.
    Label1->repaint();
    m_sleeper.Sleep(10);
}

} // namespace shared
