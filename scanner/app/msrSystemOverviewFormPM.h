#pragma once

#include <functional>

#include "shared/msrSystemOverviewFormPM.h"

namespace scanner {

// What the scanner's System Overview reads from outside.
struct SystemOverviewSetup {
    // The main window's DirectXOk (its video capture layer works), read each time the checks
    // run; the DirectX row passes only when it is set.
    std::function<bool()> directXOk;
    // Waits while the processor clock is measured.
    std::function<void(int milliseconds)> pause;
};

// This machine as the scanner judges it: the available memory, not the total, and the DirectX
// row from the main window's DirectXOk.
shared::SystemProbes ScannerSystemProbes(const SystemOverviewSetup& setup);

// Centred on the desktop, 405 x 379 (larger only when the texts need it), the Graphics labels
// as wide as their texts, memory as "... MB Available".
shared::SystemOverviewOptions ScannerSystemOverviewOptions();

// The scanner's "System Overview" window, with its own AllChecksOk. The checks run when it is
// created, so create it after the main window set DirectXOk and made its OpenGL context current.
class TmsrSystemOverviewForm : public shared::TmsrSystemOverviewForm {
public:
    explicit TmsrSystemOverviewForm(const SystemOverviewSetup& setup, QWidget* parent = nullptr);
    // Other probes (tests), with the scanner's options.
    explicit TmsrSystemOverviewForm(shared::SystemProbes probes, QWidget* parent = nullptr);
};

} // namespace scanner
