#pragma once

namespace shared {

// The steady time the OpenGL views pace their paints and turn by (ViewPacing.h). Tests replace
// it, so that what a view does in a given time does not depend on how fast the machine is.
class ViewClock {
public:
    virtual ~ViewClock() = default;
    // Seconds since a fixed moment; never goes back.
    virtual double Seconds() = 0;
};

// The machine's steady clock; the one every view uses unless told otherwise.
ViewClock& SteadyViewClock();

} // namespace shared
