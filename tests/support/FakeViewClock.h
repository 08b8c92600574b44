#pragma once

#include "shared/ViewClock.h"

// A view clock that stands still until the test moves it. It starts on a whole second, which is
// also the start of a display frame at 60 Hz.
class FakeViewClock : public shared::ViewClock {
public:
    double Seconds() override { return now; }
    double now = 1000.0;
};
