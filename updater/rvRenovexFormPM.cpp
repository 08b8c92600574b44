#include "updater/rvRenovexFormPM.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "common/RunGuarded.h"
#include "common/qt/QtConvert.h"
#include "common/qt/WindowFlags.h"
#include "platform/system/PresenceLock.h"
#include "updater/rvInstallerLauncher.h"
#include "updater/rvInstallerSignature.h"
#include "updater/rvVersionFile.h"

using namespace common;

namespace updater {

namespace {

constexpr int kClientWidth = 500;
constexpr int kClientHeight = 265;
constexpr int kBannerHeight = 75;

// The class names of the builder's and the scanner's main windows; each holds a presence lock
// under its name while it exists.
constexpr const char* kMainWindowClasses[] = {"TgtMainForm", "TmsrMainForm"};

constexpr const char* kCouldNotProceed =
    "Renovex Could Not Proceed. Please Make Sure that this Machine is Connected to the internet";

// The banner across the top of the window, drawn here since the program ships no picture for it.
QPixmap MakeBanner()
{
    QPixmap banner(kClientWidth, kBannerHeight);
    QPainter painter(&banner);
    QLinearGradient gradient(0, 0, kClientWidth, 0);
    gradient.setColorAt(0.0, QColor(0, 0, 168));
    gradient.setColorAt(1.0, QColor(0, 96, 208));
    painter.fillRect(banner.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font("Verdana", 20, QFont::Bold);
    painter.setFont(font);
    painter.drawText(banner.rect().adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     "Pelmora Update");
    return banner;
}

// The labels show texts from the server; they must never be taken as rich text.
QLabel* MakeLabel(QWidget* parent, const char* text, const QRect& geometry)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setGeometry(geometry);
    return label;
}

// Ok when a file can be made in `folder`; otherwise one sentence naming the folder and why.
Status CheckFolderWritable(const std::filesystem::path& folder)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return Status::Fail("The Data Folder " + folder.string() + " is Missing");
    // Asking for write permission says nothing on a read-only mount or to root: try it, with a
    // file without a name where the file system allows, so a kill leaves nothing behind.
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    std::string probe;
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        probe = (folder / ".renovex-probe-XXXXXX").string();
        fd = mkostemp(probe.data(), O_CLOEXEC);
    }
    if (fd < 0)
        return Status::Fail("The Data Folder " + folder.string() +
                            " Cannot be Written: " + std::strerror(errno));
    close(fd);
    if (!probe.empty())
        unlink(probe.c_str());
    return Status::Ok();
}

} // namespace

TrvRenovexForm::TrvRenovexForm(RenovexSetup setup, QWidget* parent)
    : QWidget(parent, common::kFixedMainWindowFlags), m_setup(std::move(setup)),
      WebCopy1(m_setup.download)
{
    FormCreate();
}

void TrvRenovexForm::FormCreate()
{
    setWindowTitle("Pelmora Update");
    setFixedSize(kClientWidth, kClientHeight);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::HighlightedText));
    setPalette(colours);

    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, kClientWidth, kBannerHeight);
    Image1->setPixmap(MakeBanner());

    Label1 = MakeLabel(this, "An Updated Version of Pelmora Version 2 is Available",
                       QRect(20, 86, 460, 22));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = MakeLabel(this, "Applications Package Update Release", QRect(20, 112, 460, 20));
    Label3 = MakeLabel(this, "Notices", QRect(20, 136, 460, 50));
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(20, 194, 460, 18);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();

    Button1 = new QPushButton("Update", this);
    Button1->setGeometry(400, 224, 80, 28);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    UpdateButtonState();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TrvRenovexForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The check blocks while it downloads; it runs once the window is on screen, from the event
    // loop, so the user sees the window while it works.
    if (!m_checkStarted)
        QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TrvRenovexForm::closeEvent(QCloseEvent* event)
{
    // A download under way notices this flag and stops; the handler that started it then ends.
    m_closed = true;
    FormClose();
    event->accept();
}

void TrvRenovexForm::FormClose() {}

void TrvRenovexForm::FormShow()
{
    if (m_checkStarted)
        return;
    m_checkStarted = true;
    RunGuarded(
        [this] {
            ProgressBar1->hide();
            // Without a folder to download into, every download fails whatever the connection:
            // say what is wrong with the folder instead of blaming the internet.
            if (const Status folder = CheckFolderWritable(UpdateFolder()); !folder.ok) {
                Box("Renovex Could Not Proceed. " + folder.message, MessageIcon::Warning);
                CloseWindow();
                return;
            }
            const bool arrived = DownloadVersionFile();
            if (m_closed)
                return;
            if (!arrived) {
                Box(kCouldNotProceed, MessageIcon::Warning);
                CloseWindow();
                return;
            }
            switch (CheckVersionIsLatest()) {
            case VersionCheck::Latest:
                Box("The Latest Version of Pelmora V2 is Present on this Machine",
                    MessageIcon::None);
                CloseWindow();
                break;
            case VersionCheck::Offered:
                m_offered = true;
                UpdateButtonState();
                break;
            case VersionCheck::Unreadable:
                // Reported already; an unread file says nothing about being up to date.
                CloseWindow();
                break;
            case VersionCheck::Malformed:
                Box("Update Failed", MessageIcon::Error);
                break;
            }
        },
        [this](const std::string&) { Box("Update Failed", MessageIcon::Error); });
}

bool TrvRenovexForm::DownloadVersionFile()
{
    const platform::HttpDownloadResult result =
        Execute(kVersionFilePath, UpdateFolder() / kVersionFileName, kMaxVersionFileBytes, true);
    ProgressBar1->setValue(0);
    ProgressBar1->repaint();
    return result.Ok();
}

VersionCheck TrvRenovexForm::CheckVersionIsLatest()
{
    const std::filesystem::path file = UpdateFolder() / kVersionFileName;
    std::error_code
        ignored; // a file that cannot be deleted is replaced by the next download anyway
    const Result<std::string> text = LoadSmallTextFile(file, kMaxVersionFileBytes);
    if (!text.status.ok) {
        Box("I/O Error Version Check", MessageIcon::Error);
        std::filesystem::remove(file, ignored);
        return VersionCheck::Unreadable;
    }
    const Result<VersionFile> parsed = ParseVersionFile(text.value, file.string());
    if (!parsed.status.ok)
        return VersionCheck::Malformed; // the file stays for whoever looks into the failure
    PackageRelease = parsed.value.PackageRelease;
    UpdateNotice = parsed.value.UpdateNotice;
    InstallerFileName = parsed.value.InstallerFileName;

    VersionCheck outcome = VersionCheck::Latest;
    if (IsUpdateOffered(OwnBuildNumber(), PackageRelease)) {
        Label3->setText(ToQString(NoticeText(UpdateNotice)));
        Label2->setText(ToQString(ReleaseText(PackageRelease)));
        outcome = VersionCheck::Offered;
    }
    std::filesystem::remove(file, ignored);
    return outcome;
}

void TrvRenovexForm::Button1Click()
{
    if (!m_offered || m_downloading)
        return;
    RunGuarded(
        [this] {
            // Without a trustworthy lock folder nobody's presence can be ruled out.
            if (m_setup.presenceFolder.empty()) {
                Box("Update Failed", MessageIcon::Error);
                return;
            }
            for (const char* windowClass : kMainWindowClasses) {
                const Result<bool> present =
                    platform::IsPresent(m_setup.presenceFolder, windowClass);
                if (!present.status.ok) {
                    Box("Update Failed", MessageIcon::Error);
                    return;
                }
                if (present.value) {
                    Box("Please Close Pelmora Before Updating", MessageIcon::Information);
                    return;
                }
            }
            ProgressBar1->show();
            DownloadInstaller();
            if (m_closed)
                return;
            Pause(50);
            RunInstaller();
            CloseWindow();
        },
        [this](const std::string&) { Box("Update Failed", MessageIcon::Error); });
}

bool TrvRenovexForm::DownloadInstaller()
{
    RunGuarded(
        [this] {
            ProgressBar1->setValue(0);
            ProgressBar1->repaint();
            SetStatusText("Updated Started");
            Pause(250);
            SetStatusText("Download Started");
            Pause(250);
            SetStatusText("Downloading Update");

            m_installerVerified = false;
            const std::filesystem::path installer = UpdateFolder() / kInstallerFileName;
            std::filesystem::path signature = installer;
            signature += kSignatureSuffix;
            // A signature left from an earlier run must not meet this run's installer.
            std::error_code ignored;
            std::filesystem::remove(signature, ignored);
            const platform::HttpDownloadResult download =
                Execute(kInstallerPath, installer, kMaxInstallerBytes, true);
            if (download.Ok() && !m_closed) {
                // The signature is fetched quietly: its progress means nothing to the user, and
                // any fault with it is one fault of the update.
                const platform::HttpDownloadResult signed_ =
                    Execute(std::string(kInstallerPath) + kSignatureSuffix, signature,
                            kMaxSignatureBytes, false);
                const Status verified =
                    signed_.Ok()
                        ? VerifyInstallerSignature(installer, signature, m_setup.publicKeyPem)
                        : Status::Fail(signed_.message);
                std::filesystem::remove(signature, ignored);
                if (verified.ok) {
                    m_installerVerified = true;
                } else {
                    std::filesystem::remove(installer, ignored);
                    if (!m_closed)
                        Box("Download of Update Failed", MessageIcon::Warning);
                }
            }
            Pause(650);
        },
        [this](const std::string&) { Box("Download of Update Failed", MessageIcon::Warning); });
    return true;
}

void TrvRenovexForm::RunInstaller()
{
    // Only the file this run downloaded and verified is ever started, and only under its own
    // name: a name from the server that points anywhere else finds nothing.
    const std::filesystem::path installer = UpdateFolder() / kInstallerFileName;
    std::error_code error;
    if (!IsPlainInstallerName(InstallerFileName) || InstallerFileName != kInstallerFileName ||
        !m_installerVerified || !std::filesystem::is_regular_file(installer, error)) {
        Box("Install File Not Found", MessageIcon::Warning);
        return;
    }
    if (m_setup.launcher == nullptr)
        return;
    if (const Status started = m_setup.launcher->Start(installer); !started.ok)
        ShowSystemError(started.message);
}

void TrvRenovexForm::ShowSystemError(const std::string& text)
{
    Box(text, MessageIcon::None);
}

platform::HttpDownloadResult TrvRenovexForm::Execute(const std::string& path,
                                                     const std::filesystem::path& target,
                                                     std::int64_t maxBytes, bool report)
{
    platform::HttpDownloadResult result;
    if (m_closed) {
        result.outcome = platform::HttpDownloadOutcome::Cancelled;
        return result;
    }
    m_downloading = true;
    UpdateButtonState();
    WebCopy1.Options().maxBytes = maxBytes;
    platform::HttpDownloadEvents events;
    if (report)
        events.progress = [this](std::int64_t received, std::int64_t total) {
            WebCopy1CopyProgress(received, total);
        };
    events.idle = [] { QCoreApplication::processEvents(); };
    events.cancelled = [this] { return m_closed; };
    result = WebCopy1.Download(m_setup.serverUrl + path, target, events);
    m_downloading = false;
    UpdateButtonState();

    if (!report)
        return result;
    switch (result.outcome) {
    case platform::HttpDownloadOutcome::Completed:
        WebCopy1CopyDone();
        break;
    case platform::HttpDownloadOutcome::ConnectFailed:
        WebCopy1ConnectError();
        break;
    case platform::HttpDownloadOutcome::HttpError:
        WebCopy1ErrorInfo(result.httpStatus, result.reason);
        break;
    case platform::HttpDownloadOutcome::TransferFailed:
        WebCopy1Error();
        break;
    case platform::HttpDownloadOutcome::Cancelled:
        break; // the user closed the window: nothing more to say
    }
    return result;
}

void TrvRenovexForm::WebCopy1CopyProgress(std::int64_t received, std::int64_t total)
{
    Label3->setText(ToQString(ProgressText(received, total)));
    Label3->repaint();
    if (const std::optional<int> percent = ProgressPercent(received, total)) {
        ProgressBar1->setValue(*percent);
        ProgressBar1->repaint();
    }
}

void TrvRenovexForm::WebCopy1ConnectError()
{
    Box("Failed To Connect", MessageIcon::Error);
}

void TrvRenovexForm::WebCopy1Error()
{
    Box("Failed To Download Update", MessageIcon::Error);
}

void TrvRenovexForm::WebCopy1ErrorInfo(long code, const std::string& text)
{
    Box("Update Failed. Error Code " + std::to_string(code) + " " + text, MessageIcon::Error);
}

void TrvRenovexForm::WebCopy1CopyDone()
{
    SetStatusText("Download Completed");
}

void TrvRenovexForm::Box(const std::string& text, MessageIcon icon)
{
    if (m_setup.messages != nullptr)
        m_setup.messages->ShowMessage(text, icon);
}

void TrvRenovexForm::SetStatusText(const char* text)
{
    Label3->setText(text);
    Label3->repaint();
}

void TrvRenovexForm::Pause(int milliseconds)
{
    if (m_setup.pause) {
        m_setup.pause(milliseconds);
        return;
    }
    // The window keeps painting and hears its close box while it waits.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void TrvRenovexForm::CloseWindow()
{
    m_closed = true;
    close();
}

void TrvRenovexForm::UpdateButtonState()
{
    Button1->setEnabled(m_offered && !m_downloading && !m_closed);
}

std::filesystem::path TrvRenovexForm::UpdateFolder() const
{
    return std::filesystem::path(m_setup.dataRoot) / "update";
}

} // namespace updater
