/*
 * Builds the about window on top of common::AboutWindow: a fixed layout of pixel positions goes to
 * the base at construction. FormShow then loads the picture from the program folder, arranges and
 * centres the box and raises it. An unreadable picture is reported through the message sink.
 */
#include "shared/msrAboutFormPM.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

#include "common/qt/QtConvert.h"

using namespace common;

namespace shared {

namespace {

// Every position is a fixed pixel coordinate in the window. The name, version, edition,
// distributor and maker lines share x = 24 and run down by y (330, 362, 390, 420, 444), so the
// edition sits between the version and the distributor.
AboutWindowLayout AboutLayout(const QString& productName)
{
    AboutWindowLayout layout;
    layout.windowSize = QSize(806, 546);
    layout.panel = QRect(0, 0, 782, 491);
    layout.picture = QRect(1, 1, 780, 489);
    layout.taglineGap = 6;
    layout.productName = productName;
    layout.name = QPoint(24, 330);
    layout.version = QPoint(24, 362);
    layout.distributor = QPoint(24, 420);
    layout.edition = QPoint(24, 390);
    layout.maker = QPoint(24, 444);
    return layout;
}

} // namespace

TmsrAboutForm::TmsrAboutForm(const QString& productName, bool centreOnParent,
                             const std::string& programFolder, MessageSink& messages,
                             OpenWebPage openWebPage, QWidget* parent)
    : AboutWindow(AboutLayout(productName), messages, std::move(openWebPage), parent),
      m_centreOnParent(centreOnParent), m_programFolder(programFolder)
{
    FormCreate();
}

void TmsrAboutForm::FormCreate()
{
    setWindowTitle("About > Private BETA");
}

void TmsrAboutForm::FormShow()
{
    if (Status prepared = PrepareAboutBox(); !prepared.ok)
        Messages().ShowMessage(prepared.message, MessageIcon::Error);
}

Status TmsrAboutForm::PrepareAboutBox()
{
    // m_programFolder must end with a separator, because the file name is appended without one.
    const std::string pictureFile = m_programFolder + "AboutVireloPM.jpg";
    const QImage picture(ToQString(pictureFile));
    if (!picture.isNull())
        Image1->setPixmap(QPixmap::fromImage(picture));
    ArrangeAboutBox();
    Centre();
    // Stays on top: the window carries that flag from its creation, and setting window flags on
    // a window being shown would hide it again.
    raise();
    // The texts are arranged and the window is centred before this failure returns, so the box
    // still shows without its picture.
    if (picture.isNull())
        return Status::Fail("Cannot read the picture " + pictureFile + ".");
    return Status::Ok();
}

void TmsrAboutForm::Centre()
{
    QRect area;
    if (m_centreOnParent && parentWidget() != nullptr)
        area = parentWidget()->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // When there is no parent to centre on and no primary screen, area stays an invalid empty rect
    // and the window keeps its position.
    if (area.isValid())
        move(area.center() - rect().center());
}

} // namespace shared
