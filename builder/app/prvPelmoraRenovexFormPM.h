#pragma once

#include <functional>
#include <string>

#include <QDialog>

#include "common/Status.h"
#include "platform/http/HttpDownloader.h"

namespace common {
class MessageSink;
}
class QLabel;
class QPushButton;
class QWidget;

namespace builder {

// The server path of the builder's version file and where it is kept under the data root.
inline constexpr const char* kBuilderVersionFilePath =
    "/PelmoraV2/download/applications/versioncheck/cvbPM2.txt";
inline constexpr const char* kBuilderVersionFileCopy = "data/vcc";

// What the update notice needs from outside; main() fills it from the settings files, tests with
// their own server and recorders. The window does not own the sink.
struct UpdateNoticeSetup {
    std::string dataRoot;  // ends with '/'
    std::string serverUrl; // https base address without a trailing '/'
    platform::HttpDownloadOptions download;
    common::MessageSink* messages = nullptr;
    std::function<common::Status(const std::string& url)> openUrl; // the desktop's web browser
    std::function<void()> closeProgram;                            // asks the main window to close
};

// "Pelmora Update ": a small notice that, when shown, fetches the builder's version file into
// the data folder and offers a link to the latest version. It is created at start-up with the
// other windows; the builder's Check for Updates command starts the separate update checker
// instead, so nothing shows this window today.
class TprvPelmoraRenovexForm : public QDialog {
public:
    explicit TprvPelmoraRenovexForm(UpdateNoticeSetup setup, QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    void FormClose() {}
    // Fetches the version file; false when it could not be fetched.
    bool CheckForUpdate();
    // Downloads `url` into the data root's "data/vcc"; true when the file arrived whole.
    bool DownloadToFile(const std::string& url);
    void Button1Click(); // "OK"
    void Label2Click();  // "Download Update"
    void Label2MouseMove();
    void Panel3MouseMove();

    QWidget *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr;
    QLabel *Image1 = nullptr, *Image2 = nullptr, *Image3 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label5 = nullptr;
    QPushButton* Button1 = nullptr;

    // The address "Download Update" opens. Nothing in the program sets it yet.
    std::string DownloadLink;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class Work> void Guarded(Work&& work);

    UpdateNoticeSetup m_setup;
};

} // namespace builder
