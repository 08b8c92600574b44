#include "shared/msrAboutFormPM.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

#include "common/MakerInfo.h"
#include "common/MessageSink.h"
#include "common/Version.h"
#include "common/qt/LabelStack.h"
#include "common/qt/QtConvert.h"

using namespace common;

namespace shared {

namespace {

const QColor kLabelBackground(0, 0, 168);
const QColor kLinkIdle(170, 170, 170);
// The picture carries a tagline of its own from this row down (of its 489 rows); the texts
// stand above it.
constexpr int kPictureTaglineTop = 428;
constexpr int kPictureRows = 489;
constexpr int kTextGap = 6; // between two texts, and between the last one and the tagline

void Colour(QLabel& label, const QColor& text)
{
    label.setAutoFillBackground(true);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, kLabelBackground);
    palette.setColor(QPalette::WindowText, text);
    label.setPalette(palette);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(x, y);
    return label;
}

} // namespace

void ShowSystemError(MessageSink& messages, const std::string& text)
{
    messages.ShowMessage(text, MessageIcon::None);
}

TmsrAboutForm::TmsrAboutForm(const QString& productName, bool centreOnParent,
                             const std::string& programFolder, MessageSink& messages,
                             OpenWebPage openWebPage, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_centreOnParent(centreOnParent), m_programFolder(programFolder), m_messages(messages),
      m_openWebPage(std::move(openWebPage))
{
    setObjectName("msrAboutForm");
    resize(806, 546);
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setAutoFillBackground(true);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName("Image1");
    Image1->setScaledContents(true);
    Image1->setMouseTracking(true);

    Label1 = MakeLabel(Panel1, "Label1", productName, 24, 330);
    QFont nameFont("Verdana", 13);
    nameFont.setBold(true);
    Label1->setFont(nameFont);
    Label2 = MakeLabel(Panel1, "Label2", QString(), 24, 362);
    Label5 = MakeLabel(Panel1, "Label5", "Distribution Ostrevan", 24, 420);
    Label5->setToolTip(kDistributorWebHost);
    Label6 = MakeLabel(Panel1, "Label6", "Private BETA", 24, 390);
    Label7 = MakeLabel(Panel1, "Label7", QString("Made by Pelmora - ") + kMakerWebHost, 24, 444);
    Label7->setToolTip(kMakerWebHost);
    for (QLabel* link : {Label5, Label7})
        link->setMouseTracking(true);
    for (QObject* watched : {static_cast<QObject*>(Panel1), static_cast<QObject*>(Image1),
                             static_cast<QObject*>(Label5), static_cast<QObject*>(Label7)})
        watched->installEventFilter(this);
    FormCreate();
}

void TmsrAboutForm::FormCreate()
{
    setWindowTitle("About > Private BETA");
}

void TmsrAboutForm::FormShow()
{
    if (Status prepared = PrepareAboutBox(); !prepared.ok)
        m_messages.ShowMessage(prepared.message, MessageIcon::Error);
}

void TmsrAboutForm::FormClose() {}

Status TmsrAboutForm::PrepareAboutBox()
{
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, Qt::black);
    Panel1->setPalette(palette);
    Panel1->setGeometry(0, 0, 782, 491);
    const std::string pictureFile = m_programFolder + "AboutVireloPM.jpg";
    const QImage picture(ToQString(pictureFile));
    Image1->setGeometry(1, 1, 780, 489);
    if (!picture.isNull())
        Image1->setPixmap(QPixmap::fromImage(picture));
    std::string major, minor, build;
    GetOwnVersionPart(1, major);
    GetOwnVersionPart(2, minor);
    GetOwnVersionPart(4, build);
    Label2->setText(ToQString("Version " + major + "." + minor + "  Build " + build));
    Colour(*Label1, Qt::white);
    Colour(*Label2, Qt::white);
    for (QLabel* grey : {Label5, Label6, Label7})
        Colour(*grey, kLinkIdle);
    PlaceTexts();
    setFixedSize(Panel1->size());
    Centre();
    // Stays on top: the window carries that flag from its creation, and setting window flags on
    // a window being shown would hide it again.
    raise();
    if (picture.isNull())
        return Status::Fail("Cannot read the picture " + pictureFile + ".");
    return Status::Ok();
}

void TmsrAboutForm::PlaceTexts()
{
    // Each text as large as its font needs, stacked upwards from just above the tagline, so
    // that a larger font moves them up instead of onto the tagline or onto each other.
    const int taglineTop = Image1->y() + kPictureTaglineTop * Image1->height() / kPictureRows;
    StackLabelsUpwards({Label7, Label5, Label6, Label2, Label1}, taglineTop, kTextGap);
}

void TmsrAboutForm::Centre()
{
    QRect area;
    if (m_centreOnParent && parentWidget() != nullptr)
        area = parentWidget()->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
}

void TmsrAboutForm::Label5Click()
{
    if (!m_openWebPage)
        return;
    if (Status opened = m_openWebPage(kDistributorHomePage); !opened.ok)
        ShowSystemError(m_messages, opened.message);
}

void TmsrAboutForm::Label7Click()
{
    if (!m_openWebPage)
        return;
    if (Status opened = m_openWebPage(kMakerHomePage); !opened.ok)
        ShowSystemError(m_messages, opened.message);
}

void TmsrAboutForm::Label5MouseMove()
{
    Colour(*Label5, Qt::white);
    setCursor(Qt::PointingHandCursor);
}

void TmsrAboutForm::Label7MouseMove()
{
    Colour(*Label7, Qt::white);
    setCursor(Qt::PointingHandCursor);
}

void TmsrAboutForm::Image1MouseMove()
{
    Colour(*Label5, kLinkIdle);
    Colour(*Label7, kLinkIdle);
}

void TmsrAboutForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TmsrAboutForm::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    FormClose();
}

void TmsrAboutForm::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    close();
}

bool TmsrAboutForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove) {
        if (watched == Label5)
            Label5MouseMove();
        else if (watched == Label7)
            Label7MouseMove();
        else if (watched == Image1)
            Image1MouseMove();
        return false;
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (watched == Label5) {
            Label5Click();
            return true;
        }
        if (watched == Label7) {
            Label7Click();
            return true;
        }
        if (watched == Panel1 || watched == Image1) {
            close();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace shared
