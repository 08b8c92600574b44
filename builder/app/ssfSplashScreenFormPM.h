#pragma once

#include <string>

#include <QWidget>

class QLabel;

namespace builder {

class Sleeper;

// The splash window shown while the builder starts: the splash picture with a status line
// and the product line. Borderless, on top, centred on the screen.
class TssfSplashScreenForm : public QWidget {
public:
    // `programFolder` holds "splashVirelo.jpg" (with a trailing separator); `sleeper` makes
    // the short pause after each status line.
    TssfSplashScreenForm(const std::string& programFolder, Sleeper& sleeper,
                         QWidget* parent = nullptr);

    // Loads the picture and styles the window; a missing picture leaves the window without it.
    void PrepareSplash();

    // Shows one status line at once, then pauses 10 ms so it can be read.
    void SetSplashStatus(const QString& text);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr; // the status line
    QLabel* Label2 = nullptr; // "3D Builder"

private:
    std::string m_programFolder;
    Sleeper& m_sleeper;
};

} // namespace builder
