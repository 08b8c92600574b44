/*
 * Builds the update notice dialog by hand from fixed-position bands, labels and drawn pictures.
 * Its handlers run through Guarded, whose error text goes to the message sink when one is set.
 * Showing the window downloads the version file into the versionCopy path. The Download Update
 * label reacts to hover and click through an event filter on itself and on the panel beneath it.
 * Closing the window or pressing OK may ask the close question and then ask the main window to
 * close the program, depending on askOnEveryClose.
 */
#include "shared/prvPelmoraRenovexFormPM.h"

#include <utility>

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "common/MessageSink.h"
#include "common/RunGuarded.h"
#include "common/qt/WindowClosed.h"
#include "common/qt/WindowFlags.h"
#include "shared/msrAboutFormPM.h"

using namespace common;

namespace shared {

namespace {

// The three bands stack top to bottom: 0-72, then 72-220, then the rest, 220-288, which leaves 68
// pixels for Panel2.
constexpr int kClientWidth = 567;
constexpr int kClientHeight = 288;
constexpr int kBandHeight = 72;
constexpr int kMiddleHeight = 148;
const QColor kBandColour(229, 229, 232);
const QColor kLinkHover(102, 102, 255);
const QColor kLinkIdle(51, 51, 255);
// The version file download is capped at 64 KiB.
constexpr std::int64_t kMaxVersionFileBytes = 64 * 1024;

// The program ships no pictures for this window, so they are drawn here.
QPixmap DrawPicture(int width, int height, const QString& text, int pointSize)
{
    // The whole pixmap is filled before painting, because a new QPixmap's contents are undefined.
    QPixmap picture(width, height);
    picture.fill(QColor(0, 0, 168));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont font("Verdana", pointSize, QFont::Bold);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, text);
    return picture;
}

QWidget* MakeBand(QWidget* parent, const char* name, int y, int height, const QColor& colour)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    // Every band spans the full client width; only y and height vary.
    panel->setGeometry(0, y, kClientWidth, height);
    // Without autoFillBackground the palette's Window colour would not be painted.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
    return panel;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Plain text format shows any text literally, never as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setGeometry(geometry);
    return label;
}

void SetTextColour(QLabel& label, const QColor& colour)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}

QFrame* Line(QWidget* parent, int y)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The rule keeps an 8-pixel margin on each side and is 2 pixels high, enough for one sunken
    // line.
    line->setGeometry(8, y, kClientWidth - 16, 2);
    return line;
}

} // namespace

TprvPelmoraRenovexForm::TprvPelmoraRenovexForm(UpdateNoticeSetup setup, QWidget* parent)
    : QDialog(parent, common::kFixedToolWindowFlags), m_setup(std::move(setup))
{
    setObjectName("prvPelmoraRenovexForm");
    setFixedSize(kClientWidth, kClientHeight);
    // These two download settings override whatever the caller put in setup.download.
    m_setup.download.userAgent = "MyApp";
    m_setup.download.maxBytes = kMaxVersionFileBytes;

    // The bands start out white; FormCreate then repaints Panel1 and Panel2 in kBandColour, so
    // only Panel3 stays white.
    Panel1 = MakeBand(this, "Panel1", 0, kBandHeight, Qt::white);
    Image1 = MakeLabel(Panel1, "Image1", {}, QRect(8, 4, 64, 64));
    Image1->setPixmap(DrawPicture(64, 64, "P", 28));
    Image2 = MakeLabel(Panel1, "Image2", {}, QRect(80, 4, 229, 64));
    Image2->setPixmap(DrawPicture(229, 64, "Pelmora Update", 14));
    // At kBandHeight - 2 the 2-pixel rule sits on the band's bottom edge.
    Line(Panel1, kBandHeight - 2);

    Panel3 = MakeBand(this, "Panel3", kBandHeight, kMiddleHeight, Qt::white);
    // Mouse tracking delivers MouseMove without a pressed button, which the hover effect relies
    // on.
    Panel3->setMouseTracking(true);
    Label1 = MakeLabel(Panel3, "Label1", "An updated version of Pelmora is available",
                       QRect(24, 20, 520, 22));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = MakeLabel(Panel3, "Label2", "Download Update", QRect(24, 56, 200, 22));
    Label2->setFont(bold);
    Label2->setMouseTracking(true);
    SetTextColour(*Label2, Qt::blue);
    Label5 = MakeLabel(Panel3, "Label5", "Notices: none", QRect(24, 96, 520, 22));

    Panel2 = MakeBand(this, "Panel2", kBandHeight + kMiddleHeight,
                      kClientHeight - kBandHeight - kMiddleHeight, Qt::white);
    Line(Panel2, 0);
    Image3 = MakeLabel(Panel2, "Image3", {}, QRect(8, 30, 109, 24));
    Image3->setPixmap(DrawPicture(109, 24, "Pelmora", 9));
    Button1 = new QPushButton("OK", Panel2);
    Button1->setObjectName("Button1");
    Button1->setGeometry(kClientWidth - 96, 24, 80, 28);
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });

    // Moves over Label2 set the hover colour and moves over Panel3 restore the idle one. Since
    // Label2 lies inside Panel3, leaving the label onto the panel undoes the hover.
    for (QObject* watched : {static_cast<QObject*>(Label2), static_cast<QObject*>(Panel3)})
        watched->installEventFilter(this);
    // FormClose runs on every close of the window, however it is closed.
    common::OnWindowClosed(*this, *this, [this] { Guarded([this] { FormClose(); }); });
    FormCreate();
}

void TprvPelmoraRenovexForm::FormCreate()
{
    for (QWidget* band : {Panel1, Panel2}) {
        QPalette palette = band->palette();
        palette.setColor(QPalette::Window, kBandColour);
        band->setPalette(palette);
    }
    // The labels fill their own white background, so they stay white whatever colour the band
    // behind them has.
    for (QLabel* label : {Label1, Label2}) {
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, Qt::white);
        label->setPalette(palette);
    }
    setWindowTitle("Pelmora Update ");
}

void TprvPelmoraRenovexForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Guarded([this] { FormShow(); });
}

bool TprvPelmoraRenovexForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        if (watched == Label2)
            Guarded([this] { Label2MouseMove(); });
        else if (watched == Panel3)
            Guarded([this] { Panel3MouseMove(); });
    } else if (event->type() == QEvent::MouseButtonRelease && watched == Label2) {
        // Release, not press, counts as the click. Returning true stops the label from handling
        // the event further.
        Guarded([this] { Label2Click(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TprvPelmoraRenovexForm::FormShow()
{
    // Nobody reads the file yet; a failed check has nothing to report.
    (void)CheckForUpdate();
}

bool TprvPelmoraRenovexForm::CheckForUpdate()
{
    try {
        // The server URL has no trailing slash and the path starts with one, so plain
        // concatenation joins them.
        return DownloadToFile(m_setup.serverUrl + m_setup.versionFilePath);
    } catch (const std::exception&) {
        // Only std::exception is turned into false; other exception types leave this function.
        return false;
    }
}

bool TprvPelmoraRenovexForm::DownloadToFile(const std::string& url)
{
    // One https request with the server's certificate checked; the file is replaced only when
    // the whole body arrived, and no old copy is left behind after a failure.
    const platform::HttpDownloader downloader(m_setup.download);
    const platform::HttpDownloadResult result = downloader.Download(url, m_setup.versionCopy);
    return result.Ok();
}

void TprvPelmoraRenovexForm::FormClose()
{
    // With askOnEveryClose every close asks the question, including the close that follows OK.
    if (m_setup.askOnEveryClose && ProgramMayClose())
        CloseProgram();
}

void TprvPelmoraRenovexForm::Button1Click()
{
    // Without askOnEveryClose only OK asks. On Yes the window closes and the program is asked to
    // close.
    if (!m_setup.askOnEveryClose && ProgramMayClose()) {
        close();
        CloseProgram();
    }
    close();
}

bool TprvPelmoraRenovexForm::ProgramMayClose()
{
    // This requires messages to be set, since it is used without a null check.
    return m_setup.messages->AskYesNo(m_setup.closeQuestion) == MessageAnswer::Yes;
}

void TprvPelmoraRenovexForm::CloseProgram()
{
    // Through the main window's own close, which runs its prompts (unsaved work, the rig) before
    // the program ends.
    if (m_setup.closeProgram)
        m_setup.closeProgram();
}

void TprvPelmoraRenovexForm::Label2MouseMove()
{
    // The hover colour is set on every move over the label, not once on entry.
    SetTextColour(*Label2, kLinkHover);
    setCursor(Qt::PointingHandCursor);
}

void TprvPelmoraRenovexForm::Panel3MouseMove()
{
    SetTextColour(*Label2, kLinkIdle);
    unsetCursor();
}

void TprvPelmoraRenovexForm::Label2Click()
{
    const MessageAnswer answer = m_setup.messages->AskYesNo(
        "Press Yes to Use your Default Web Browser to Downloand the Latest Version of Pelmora");
    if (answer != MessageAnswer::Yes)
        return;
    // Starting as a failure means an unset link and a missing openUrl end in the same error
    // message.
    Status opened = Status::Fail("No download address is known to this program.");
    if (!DownloadLink.empty() && m_setup.openUrl)
        opened = m_setup.openUrl(DownloadLink);
    if (!opened.ok)
        shared::ShowSystemError(*m_setup.messages, opened.message);
}

} // namespace shared
