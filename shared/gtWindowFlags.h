#pragma once

#include <Qt>

namespace shared {

// The programs' small windows: on top of the main window, fixed in size, with the title bar's
// system menu and close button only.
inline constexpr Qt::WindowFlags kFixedToolWindowFlags =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

} // namespace shared
