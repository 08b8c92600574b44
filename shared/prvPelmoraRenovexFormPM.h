#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <QDialog>

#include "common/MessageSink.h"
#include "common/RunGuarded.h"
#include "common/Status.h"
#include "platform/http/HttpDownloader.h"

class QLabel;
class QPushButton;
class QWidget;

namespace shared {

// The services the update notice reaches out to, alike in both programs; main() fills them
// (the server from the update checker's settings), tests with their own server and recorders.
// The window does not own the sink.
struct UpdateNoticeServices {
    std::string serverUrl; // https base address without a trailing '/'
    platform::HttpDownloadOptions download;
    common::MessageSink* messages = nullptr;
    std::function<common::Status(const std::string& url)> openUrl; // the desktop's web browser
    std::function<void()> closeProgram;                            // asks the main window to close
};

// What the update notice needs from outside: the services and what each program's variant sets.
struct UpdateNoticeSetup : UpdateNoticeServices {
    std::string versionFilePath;       // the program's version file on the server ("/...txt")
    std::filesystem::path versionCopy; // where the fetched file is kept
    // The question before the program closes for the update. The builder asks it when OK is
    // pressed; the scanner's OK only closes the window and every close of the window asks.
    std::string closeQuestion;
    bool askOnEveryClose = false;
};

// "Pelmora Update ": a small notice that, when shown, fetches the program's version file and
// offers a link to the latest version. It is created at start-up with the other windows; the
// programs' Check for Updates commands start the separate update checker instead, so nothing
// shows this window today.
class TprvPelmoraRenovexForm : public QDialog {
public:
    explicit TprvPelmoraRenovexForm(UpdateNoticeSetup setup, QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    // Runs whenever the window closes (OK, Escape, the frame's close button). With
    // askOnEveryClose: the close question; Yes closes the program.
    void FormClose();
    // Fetches the version file; false when it could not be fetched.
    bool CheckForUpdate();
    // Downloads `url` into the version copy; true when the file arrived whole.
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    common::GuardedRunner Guarded{[this](const std::string& text) {
        if (m_setup.messages != nullptr)
            m_setup.messages->ShowMessage(text, common::MessageIcon::Error);
    }};
    // Asks the close question; true for Yes.
    bool ProgramMayClose();
    void CloseProgram();

    UpdateNoticeSetup m_setup;
};

} // namespace shared
