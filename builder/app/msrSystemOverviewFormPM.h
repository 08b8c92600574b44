#pragma once

#include "shared/msrSystemOverviewFormPM.h"

namespace builder {

using shared::LinuxSystemProbes;
using shared::SystemOverviewOptions;
using shared::SystemProbes;

// The builder's "System Overview" window: the suite's window with the builder's options
// (total memory, centred on the main window, the Graphics labels held narrow).
class TmsrSystemOverviewForm : public shared::TmsrSystemOverviewForm {
public:
    using shared::TmsrSystemOverviewForm::TmsrSystemOverviewForm;
};

} // namespace builder
