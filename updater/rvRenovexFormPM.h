#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <QWidget>

#include "common/MessageSink.h"
#include "platform/http/HttpDownloader.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace updater {

class InstallerLauncher;

// What the update window needs from outside. main() fills it from the machine and the settings
// files; tests fill it with their own server, folders and recorders. The window does not own
// the sink or the launcher.
struct RenovexSetup {
    std::string dataRoot;     // ends with '/'; downloads go to its "update/" folder
    std::string serverUrl;    // https base address without a trailing '/'
    std::string publicKeyPem; // Ed25519 key that signs installers; empty refuses every installer
    platform::HttpDownloadOptions download; // certificates and time limits; sizes are set per file
    // Where the builder's and the scanner's windows hold their presence locks; empty when no
    // trustworthy folder exists, which refuses the update.
    std::filesystem::path presenceFolder;
    common::MessageSink* messages = nullptr;
    InstallerLauncher* launcher = nullptr;
    // Waits the given milliseconds between status texts; empty: wait while the window keeps
    // painting.
    std::function<void(int milliseconds)> pause;
};

// How the check of the version file ended.
enum class VersionCheck {
    Latest,     // this program is as new as the release: nothing to update
    Offered,    // a newer release exists; the labels show it and Update is enabled
    Unreadable, // the file could not be read: reported, and the check ends
    Malformed,  // the file could be read but is not a version file
};

// The update checker's only window. When first shown it fetches the version file and either ends
// the program (no connection, nothing to update) or offers the update; Update downloads the
// installer, checks its signature and starts it.
class TrvRenovexForm : public QWidget {
    Q_OBJECT

public:
    explicit TrvRenovexForm(RenovexSetup setup, QWidget* parent = nullptr);

    // The check. Runs once, after the window's first show; later calls do nothing.
    void FormShow();

    // The Update button.
    void Button1Click();

    // True once the window has closed itself or was closed by the user.
    bool Closed() const { return m_closed; }

    // The window's controls, reachable like a form's published fields.
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormClose();

    bool DownloadVersionFile();
    VersionCheck CheckVersionIsLatest();
    bool DownloadInstaller();
    void RunInstaller();
    void ShowSystemError(const std::string& text);

    // Runs one download to completion while the window keeps painting. With `report` the
    // download's progress and outcome reach the WebCopy1 handlers below.
    platform::HttpDownloadResult Execute(const std::string& path,
                                         const std::filesystem::path& target, std::int64_t maxBytes,
                                         bool report);

    void WebCopy1CopyProgress(std::int64_t received, std::int64_t total);
    void WebCopy1ConnectError();
    void WebCopy1Error();
    void WebCopy1ErrorInfo(long code, const std::string& text);
    void WebCopy1CopyDone();

    void Box(const std::string& text, common::MessageIcon icon);
    void SetStatusText(const char* text);
    void Pause(int milliseconds);
    void CloseWindow();
    void UpdateButtonState();
    std::filesystem::path UpdateFolder() const;

    RenovexSetup m_setup;
    platform::HttpDownloader WebCopy1;

    // The values of the version file that the update uses.
    int32_t PackageRelease = 0;
    std::string UpdateNotice;
    std::string InstallerFileName;

    bool m_checkStarted = false;
    bool m_offered = false;
    bool m_downloading = false;
    bool m_closed = false;
    bool m_installerVerified =
        false; // the installer in "update/" arrived whole in this run and matched its signature
};

} // namespace updater
