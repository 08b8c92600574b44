#pragma once

#include <string>

#include "common/Status.h"

namespace platform {

// Keeps the desktop's screen saver (and the screen lock that comes with it) from starting while
// the program works on its own and nobody touches the keyboard or the mouse.
class ScreenSaverInhibitor {
public:
    virtual ~ScreenSaverInhibitor() = default;

    // Asks the desktop to hold the screen saver off and names `reason`, which the desktop may
    // show. Fails, with a sentence, when no screen saver service answers; the screen saver then
    // keeps its own rules. While a hold is in force nothing more happens.
    virtual common::Status Inhibit(const std::string& reason) = 0;
    // Ends the hold; nothing when none is in force.
    virtual void Release() = 0;
};

} // namespace platform
