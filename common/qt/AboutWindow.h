#pragma once

#include <functional>
#include <string>

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include "common/Status.h"

class QLabel;
class QWidget;

namespace common {

class MessageSink;

// Opens a web page in the user's browser; fails with a sentence fit to show.
using OpenWebPage = std::function<Status(const std::string& url)>;

// Where the about window's parts stand; each program's variant gives its own.
struct AboutWindowLayout {
    QSize windowSize; // the window at creation, before the panel is laid out
    QRect panel;      // the black panel round the picture; the window takes its size
    QRect picture;    // the picture inside the panel
    int taglineGap;   // between two texts, and between the last one and the picture's tagline
    QString productName;
    // Where each text starts; the texts keep their x and are stacked upwards when laid out.
    QPoint name, version, distributor, edition, maker;
    bool showEdition = true; // "Private BETA"
};

// The body of the programs' about windows: a frameless window on top with a panel holding the
// product picture, the product name, the version line, the edition and two links (the
// distributor's and the maker's web pages) that light up under the mouse. A click on a link
// opens its page (a failure shows the desktop's text); a click anywhere else closes the window.
// The variants set the picture, the caption and where the window opens.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    // `openWebPage` may be empty: the links then do nothing.
    AboutWindow(const AboutWindowLayout& layout, MessageSink& messages, OpenWebPage openWebPage,
                QWidget* parent);

    // What the variant does each time the window shows, and when it closes.
    virtual void FormShow() = 0;
    virtual void FormClose() {}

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
    // Lays out the panel and the picture, writes the version line, colours the texts and
    // stacks them above the picture's tagline; the window takes the panel's size.
    void ArrangeAboutBox();

    MessageSink& Messages() { return m_messages; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void OpenPage(const char* url);
    // Sizes the texts to their font and stacks them above the picture's tagline.
    void PlaceTexts();

    AboutWindowLayout m_layout;
    MessageSink& m_messages;
    OpenWebPage m_openWebPage;
};

} // namespace common
