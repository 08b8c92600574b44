#pragma once

#include <string>

#include <QString>
#include <QWidget>

class QLabel;

namespace shared {

class Sleeper;

// Where a program's splash puts its product line.
struct SplashProductLine {
    QString text;
    int top = 0;
    int left = 0;         // ignored when `centred`
    bool centred = false; // centred horizontally on the window once the picture is in
};

// The splash window shown while the builder or the scanner starts: the splash picture with a
// status line and the program's product line. Borderless, on top, centred on the screen.
class TssfSplashScreenForm : public QWidget {
public:
    // `programFolder` holds "splashVirelo.jpg" (with a trailing separator); `sleeper` makes
    // the short pause after each status line.
    TssfSplashScreenForm(const std::string& programFolder, Sleeper& sleeper,
                         const SplashProductLine& productLine, QWidget* parent = nullptr);

    // Loads the picture and styles the window; a missing picture leaves the window without it.
    void PrepareSplash();

    // Shows one status line at once, then pauses 10 ms so it can be read.
    void SetSplashStatus(const QString& text);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr; // the status line
    QLabel* Label2 = nullptr; // the product line

private:
    std::string m_programFolder;
    Sleeper& m_sleeper;
    bool m_centreProductLine;
};

} // namespace shared
