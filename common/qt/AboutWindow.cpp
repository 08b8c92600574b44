/*
 * Builds a borderless about box: a black panel holding a picture and five text labels, two of
 * which act as links. The constructor creates the widgets and routes mouse events from the panel,
 * picture and link labels through eventFilter. ArrangeAboutBox places the panel and picture from
 * the layout, fills in the version, colours the labels, stacks them above the picture's tagline
 * and sizes the window to the panel. Hovering a link turns it white, moving over the picture turns
 * both links grey again, clicking a link opens its page, and clicking elsewhere on the panel or
 * picture closes the window.
 */
#include "common/qt/AboutWindow.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "common/MakerInfo.h"
#include "common/MessageSink.h"
#include "common/Version.h"
#include "common/qt/LabelStack.h"
#include "common/qt/QtConvert.h"
#include "common/qt/WindowFlags.h"

namespace common {

namespace {

const QColor kLabelBackground(0, 0, 168);
const QColor kLinkIdle(170, 170, 170);
// The picture carries a tagline of its own from this row down (of its 489 rows, however large
// it is shown); the texts stand above it.
constexpr int kPictureTaglineTop = 428;
constexpr int kPictureRows = 489;

void Colour(QLabel& label, const QColor& text)
{
    // Auto-fill makes the label paint its blue Window colour behind the text.
    label.setAutoFillBackground(true);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, kLabelBackground);
    palette.setColor(QPalette::WindowText, text);
    label.setPalette(palette);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QPoint at)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(at);
    return label;
}

} // namespace

AboutWindow::AboutWindow(const AboutWindowLayout& layout, MessageSink& messages,
                         OpenWebPage openWebPage, QWidget* parent)
    : QDialog(parent, kBorderlessOnTopFlags), m_layout(layout), m_messages(messages),
      m_openWebPage(std::move(openWebPage))
{
    setObjectName("msrAboutForm");
    resize(layout.windowSize);
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setAutoFillBackground(true);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName("Image1");
    Image1->setScaledContents(true);
    Image1->setMouseTracking(true);

    Label1 = MakeLabel(Panel1, "Label1", layout.productName, layout.name);
    QFont nameFont("Verdana", 13);
    nameFont.setBold(true);
    Label1->setFont(nameFont);
    Label2 = MakeLabel(Panel1, "Label2", QString(), layout.version);
    Label5 = MakeLabel(Panel1, "Label5", "Distribution Ostrevan", layout.distributor);
    Label5->setToolTip(kDistributorWebHost);
    Label6 = MakeLabel(Panel1, "Label6", "Private BETA", layout.edition);
    if (!layout.showEdition)
        Label6->hide();
    Label7 =
        MakeLabel(Panel1, "Label7", QString("Made by Pelmora - ") + kMakerWebHost, layout.maker);
    Label7->setToolTip(kMakerWebHost);
    // Mouse tracking delivers MouseMove without a pressed button, which the hover colouring needs.
    for (QLabel* link : {Label5, Label7})
        link->setMouseTracking(true);
    // The panel and picture are watched for clicks that close the window, and the two link labels
    // for hovers and clicks.
    for (QObject* watched : {static_cast<QObject*>(Panel1), static_cast<QObject*>(Image1),
                             static_cast<QObject*>(Label5), static_cast<QObject*>(Label7)})
        watched->installEventFilter(this);
}

void AboutWindow::ArrangeAboutBox()
{
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, Qt::black);
    Panel1->setPalette(palette);
    Panel1->setGeometry(m_layout.panel);
    Image1->setGeometry(m_layout.picture);
    std::string major, minor, build;
    GetOwnVersionPart(1, major);
    GetOwnVersionPart(2, minor);
    GetOwnVersionPart(4, build);
    // Only the major, minor and build parts are shown, for example "Version 3.1  Build 412".
    Label2->setText(ToQString("Version " + major + "." + minor + "  Build " + build));
    Colour(*Label1, Qt::white);
    Colour(*Label2, Qt::white);
    for (QLabel* grey : {Label5, Label6, Label7})
        Colour(*grey, kLinkIdle);
    PlaceTexts();
    // The window wraps its contents (the panel).
    setFixedSize(Panel1->size());
}

void AboutWindow::PlaceTexts()
{
    // Each text as large as its font needs, stacked upwards from just above the tagline, so
    // that a larger font moves them up instead of onto the tagline or onto each other.
    const int taglineTop = Image1->y() + kPictureTaglineTop * Image1->height() / kPictureRows;
    StackLabelsUpwards({Label7, Label5, Label6, Label2, Label1}, taglineTop, m_layout.taglineGap);
}

void AboutWindow::OpenPage(const char* url)
{
    // Without a page opener, link clicks do nothing.
    if (!m_openWebPage)
        return;
    if (Status opened = m_openWebPage(url); !opened.ok)
        ShowSystemError(m_messages, opened.message);
}

void AboutWindow::Label5Click()
{
    OpenPage(kDistributorHomePage);
}

void AboutWindow::Label7Click()
{
    OpenPage(kMakerHomePage);
}

void AboutWindow::Label5MouseMove()
{
    Colour(*Label5, Qt::white);
    setCursor(Qt::PointingHandCursor);
}

void AboutWindow::Label7MouseMove()
{
    Colour(*Label7, Qt::white);
    setCursor(Qt::PointingHandCursor);
}

void AboutWindow::Image1MouseMove()
{
    // Moving from a link onto the picture returns both links to grey.
    Colour(*Label5, kLinkIdle);
    Colour(*Label7, kLinkIdle);
}

void AboutWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void AboutWindow::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    FormClose();
}

void AboutWindow::mousePressEvent(QMouseEvent* event)
{
    // A click on the window's own area closes it, like one on the panel or the picture.
    event->accept();
    close();
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove) {
        if (watched == Label5)
            Label5MouseMove();
        else if (watched == Label7)
            Label7MouseMove();
        else if (watched == Image1)
            Image1MouseMove();
        // Returning false still delivers the move to the watched widget.
        return false;
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (watched == Label5) {
            Label5Click();
            // The click is consumed here, so it goes no further and does not close the window.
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

} // namespace common
