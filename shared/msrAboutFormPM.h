#pragma once

#include <functional>
#include <string>

#include <QDialog>

#include "common/Status.h"

class QLabel;
class QWidget;
namespace common {
class MessageSink;
}

namespace shared {

// Shows the text the desktop gave back for a failed request (a web page or program that would
// not open) in a plain box.
void ShowSystemError(common::MessageSink& messages, const std::string& text);

// Opens a web page in the user's browser; fails with a sentence fit to show.
using OpenWebPage = std::function<common::Status(const std::string& url)>;

// The about window of the builder and the scanner: the product picture "AboutVireloPM.jpg" from
// the program's folder with the product name, the version line, the edition and two links (the
// distributor's and the maker's web pages). A click anywhere else closes it.
class TmsrAboutForm : public QDialog {
    Q_OBJECT
public:
    // `productName` is the builder's or the scanner's name line; with `centreOnParent` the
    // window opens centred on `parent` (the builder), else on the desktop (the scanner).
    // `programFolder` holds the picture (with a trailing separator).
    TmsrAboutForm(const QString& productName, bool centreOnParent, const std::string& programFolder,
                  common::MessageSink& messages, OpenWebPage openWebPage,
                  QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    void FormClose();
    // Lays out the picture and texts; fails (after placing the texts) when the picture cannot
    // be read.
    common::Status PrepareAboutBox();
    void Label5Click();
    void Label7Click();
    void Label5MouseMove();
    void Label7MouseMove();
    void Image1MouseMove();

    QWidget* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Sizes the texts to their font and stacks them above the picture's tagline.
    void PlaceTexts();
    void Centre();

    bool m_centreOnParent;
    std::string m_programFolder;
    common::MessageSink& m_messages;
    OpenWebPage m_openWebPage;
};

} // namespace shared
