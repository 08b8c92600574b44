#pragma once

#include <Qt>

namespace common {

// The frames of the suite's windows, one set for each kind of frame the programs show, so that
// every window of a kind asks for the same title bar. A title bar asks for its buttons one by one
// under Qt::CustomizeWindowHint; without the hint Qt and the window manager add their default
// buttons (minimise and maximise among them). Main windows keep Qt's default frame, which has
// all three buttons and can be resized.
//
// A window whose set says it is fixed in size also fixes its size itself (setFixedSize or a
// layout with QLayout::SetFixedSize): MSWindowsFixedSizeDialogHint only tells Windows to draw a
// thin border.

// A dialog the user resizes, with the window menu and the close box in its title bar.
inline constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                                Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                Qt::WindowCloseButtonHint;

// A dialog of fixed size with the window menu and the close box only.
inline constexpr Qt::WindowFlags kFixedDialogFlags =
    kDialogFlags | Qt::MSWindowsFixedSizeDialogHint;

// A small window of fixed size above the main window, with the window menu and the close box
// only: the settings and tool windows and the update notice.
inline constexpr Qt::WindowFlags kFixedToolWindowFlags =
    kFixedDialogFlags | Qt::WindowStaysOnTopHint;

// A window of fixed size above the main window whose title bar has no button at all, so the user
// cannot close it: the progress windows, which their job closes.
inline constexpr Qt::WindowFlags kCaptionOnlyWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint |
    Qt::MSWindowsFixedSizeDialogHint;

// A tool panel above the main window with a slim title bar and no button: the main window's
// menu shows and hides it.
inline constexpr Qt::WindowFlags kToolPanelFlags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint;

// A tool panel whose one title-bar button is minimise.
inline constexpr Qt::WindowFlags kMinimisableToolPanelFlags =
    kToolPanelFlags | Qt::WindowMinimizeButtonHint;

// A program's only window, of fixed size, with the window menu and the close box only.
inline constexpr Qt::WindowFlags kFixedMainWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowCloseButtonHint;

// A window without frame or title bar above the others: the About windows, which a click closes.
inline constexpr Qt::WindowFlags kBorderlessOnTopFlags =
    Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

// The splash window: without frame, above the others while the program starts.
inline constexpr Qt::WindowFlags kSplashWindowFlags =
    Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

} // namespace common
