#pragma once

#include <string>

#include <QDialog>

class QLabel;
class QWidget;
namespace common {
class MessageSink;
}

namespace viewer {

class UrlOpener;

// Shows a text the desktop gave back for a failed request (a web page that would not open) in a
// plain box.
void ShowSystemError(common::MessageSink& messages, const std::string& text);

// The viewer's about window: the product picture with the product name, the version line and two
// links (the distributor's and the maker's web pages). A click anywhere else closes it.
class TmsrAboutForm : public QDialog {
    Q_OBJECT
public:
    TmsrAboutForm(common::MessageSink& messages, UrlOpener& urls, QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    void FormClose();
    void PrepareAboutBox();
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

    common::MessageSink& m_messages;
    UrlOpener& m_urls;
};

} // namespace viewer
