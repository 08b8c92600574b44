#pragma once

// Message boxes as the user sees them: from the moment a box is shown, how soon the screen (the
// X server's picture, not the box's own rendering) shows the box's painted pixels where it
// stands, which it does only when the box is mapped, painted and on top of every other window.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QScreen>
#include <QTimer>

// How soon a box must be on screen and painted.
inline constexpr int kBoxOnScreenMs = 300;

// What the screen shows where `box` stands (a window, or a part of one).
inline QImage ScreenUnderBox(const QWidget& box)
{
    const QRect area(box.mapToGlobal(QPoint(0, 0)), box.size());
    return box.screen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// True when the screen shows the box's own pixels where it stands: no window covers it and it
// is painted (a box mapped but never painted shows black or what lay there before). Text edges
// may be smoothed differently by the screen copy and the box's own rendering.
inline bool ScreenShowsBox(QWidget& box)
{
    const QImage own = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = ScreenUnderBox(box);
    if (own.isNull() || own.size() != shown.size())
        return false;
    int foreign = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) {
            const QRgb a = own.pixel(x, y), b = shown.pixel(x, y);
            const int distance =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
            foreign += distance > 8 ? 1 : 0;
        }
    return foreign < own.width() * own.height() / 100;
}

// Watches every message box the program shows. From its Show event on, it looks every few
// milliseconds whether the screen shows the box (ScreenShowsBox); once it does, or once
// kBoxOnScreenMs have passed, it notes what it saw, keeps pictures of the screen and the box when
// they differ, and presses the button `answer` gives for the box's text.
class BoxWatch : public QObject {
public:
    struct Seen {
        std::string text;
        bool onScreen = false; // on screen and painted within kBoxOnScreenMs
        qint64 ms = 0;         // how long it took (or how long the watch looked)
    };

    // `keep` saves a picture under a name and returns where (for failure messages).
    BoxWatch(std::function<QMessageBox::StandardButton(const std::string&)> answer,
             std::function<std::string(const QImage&, const std::string&)> keep)
        : m_answer(std::move(answer)), m_keep(std::move(keep))
    {
        qApp->installEventFilter(this);
    }
    ~BoxWatch() override { qApp->removeEventFilter(this); }
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box != nullptr && event->type() == QEvent::Show && !event->spontaneous())
            Watch(box);
        return false;
    }

    std::vector<Seen> seen;
    std::vector<std::string> pictures; // of the boxes that did not show in time

private:
    void Watch(QMessageBox* box)
    {
        QElapsedTimer clock;
        clock.start();
        QPointer<QMessageBox> guarded = box;
        auto* poll = new QTimer(box);
        QObject::connect(poll, &QTimer::timeout, box, [this, guarded, poll, clock] {
            const bool shows = ScreenShowsBox(*guarded);
            if (!shows && clock.elapsed() < kBoxOnScreenMs)
                return;
            poll->stop();
            const std::string text = guarded->text().toStdString();
            seen.push_back({text, shows, clock.elapsed()});
            if (!shows)
                pictures.push_back("screen " + m_keep(ScreenUnderBox(*guarded), "under") +
                                   ", box " + m_keep(guarded->grab().toImage(), "box"));
            if (QAbstractButton* button = guarded->button(m_answer(text)))
                button->click();
            else
                guarded->reject();
        });
        poll->start(5);
    }

    std::function<QMessageBox::StandardButton(const std::string&)> m_answer;
    std::function<std::string(const QImage&, const std::string&)> m_keep;
};
