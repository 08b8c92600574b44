#pragma once

// The frame a window asks the window manager for, read from the window as the program made it:
// its title bar with the buttons in it, whether it stays above the main window and whether the
// user can resize it. Tests compare it with the frame each window is meant to have.
#include <string>

#include <QApplication>
#include <QLayout>
#include <QWidget>

struct WindowFrame {
    bool titleBar = false;
    bool slimTitleBar = false; // a tool window's title bar
    bool menu = false;         // the window menu
    bool minimise = false;
    bool maximise = false;
    bool close = false;
    bool onTop = false;
    bool sizeable = false;
};

// The frame `window` asks for. Without Qt::CustomizeWindowHint a window leaves its title bar to
// Qt's and the window manager's defaults, which offer every button; with it, the title bar has
// the buttons the flags name and no others. The window's layout is settled first, so a layout
// that fixes the window's size has done so.
inline WindowFrame FrameOf(QWidget& window)
{
    if (QLayout* layout = window.layout())
        layout->activate();
    const Qt::WindowFlags flags = window.windowFlags();
    WindowFrame frame;
    frame.onTop = flags.testFlag(Qt::WindowStaysOnTopHint);
    frame.sizeable = window.minimumSize() != window.maximumSize();
    if (flags.testFlag(Qt::FramelessWindowHint) || window.windowType() == Qt::SplashScreen)
        return frame;
    frame.titleBar = true;
    frame.slimTitleBar = window.windowType() == Qt::Tool;
    if (!flags.testFlag(Qt::CustomizeWindowHint)) {
        frame.menu = frame.minimise = frame.maximise = frame.close = true;
        return frame;
    }
    frame.menu = flags.testFlag(Qt::WindowSystemMenuHint);
    frame.minimise = flags.testFlag(Qt::WindowMinimizeButtonHint);
    frame.maximise = flags.testFlag(Qt::WindowMaximizeButtonHint);
    frame.close = flags.testFlag(Qt::WindowCloseButtonHint);
    return frame;
}

// The frame `window` asks for, read once it is shown when `shown` (some windows take their size
// as their command shows them), and hidden again afterwards.
inline WindowFrame FrameAsShown(QWidget& window, bool shown)
{
    if (shown) {
        window.show();
        QApplication::processEvents();
    }
    const WindowFrame frame = FrameOf(window);
    window.hide();
    return frame;
}

// "title bar: menu close; on top; fixed", for comparing and for failure messages.
inline std::string Describe(const WindowFrame& frame)
{
    std::string text;
    if (!frame.titleBar) {
        text = "no title bar";
    } else {
        text = frame.slimTitleBar ? "slim title bar:" : "title bar:";
        const std::string buttons =
            std::string(frame.menu ? " menu" : "") + (frame.minimise ? " minimise" : "") +
            (frame.maximise ? " maximise" : "") + (frame.close ? " close" : "");
        text += buttons.empty() ? " no buttons" : buttons;
    }
    text += frame.onTop ? "; on top" : "";
    text += frame.sizeable ? "; sizeable" : "; fixed";
    return text;
}

// The frames the suite's windows have.
namespace frames {

// A main window: every button, and the user resizes it.
inline constexpr WindowFrame kMainWindow{.titleBar = true,
                                         .menu = true,
                                         .minimise = true,
                                         .maximise = true,
                                         .close = true,
                                         .sizeable = true};

// A window of fixed size with the window menu and the close box.
inline constexpr WindowFrame kFixedWindow{.titleBar = true, .menu = true, .close = true};

// A dialog the user resizes, with the window menu and the close box.
inline constexpr WindowFrame kSizeableDialog{
    .titleBar = true, .menu = true, .close = true, .sizeable = true};

// A settings or tool window: fixed, above the main window, with the window menu and the close
// box only.
inline constexpr WindowFrame kFixedToolWindow{
    .titleBar = true, .menu = true, .close = true, .onTop = true};

// A progress window: fixed, above the main window, a title bar without any button.
inline constexpr WindowFrame kCaptionOnly{.titleBar = true, .onTop = true};

// A tool panel: a slim title bar without buttons, above the main window.
inline constexpr WindowFrame kToolPanel{.titleBar = true, .slimTitleBar = true, .onTop = true};

// A tool panel whose one button is minimise (Qt gives such a title bar its window menu too).
inline constexpr WindowFrame kMinimisableToolPanel{
    .titleBar = true, .slimTitleBar = true, .menu = true, .minimise = true, .onTop = true};

// The splash and the About windows: no frame at all, above the others.
inline constexpr WindowFrame kBorderlessOnTop{.onTop = true};

} // namespace frames
