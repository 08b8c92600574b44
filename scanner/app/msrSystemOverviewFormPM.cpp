/*
 * Adapts the shared System Overview window to the scanner. It builds probes from the Linux
 * defaults, replaces the video-layer check with the main window's DirectXOk, adds fixed layout
 * options, and passes both to the shared form's constructor.
 */
#include "scanner/app/msrSystemOverviewFormPM.h"

#include <utility>

namespace scanner {

shared::SystemProbes ScannerSystemProbes(const SystemOverviewSetup& setup)
{
    shared::SystemProbes probes = shared::LinuxSystemProbes(true, setup.pause);
    // An empty directXOk makes the check return false instead of throwing bad_function_call.
    probes.videoLayerWorks = [directXOk = setup.directXOk] { return directXOk && directXOk(); };
    return probes;
}

shared::SystemOverviewOptions ScannerSystemOverviewOptions()
{
    shared::SystemOverviewOptions options;
    options.availableMemory = true;
    options.centreOnDesktop = true;
    options.limitGraphicsLabels = false;
    options.clientHeight = 379;
    return options;
}

TmsrSystemOverviewForm::TmsrSystemOverviewForm(const SystemOverviewSetup& setup, QWidget* parent)
    : TmsrSystemOverviewForm(ScannerSystemProbes(setup), parent)
{
}

TmsrSystemOverviewForm::TmsrSystemOverviewForm(shared::SystemProbes probes, QWidget* parent)
    : shared::TmsrSystemOverviewForm(std::move(probes), ScannerSystemOverviewOptions(), parent)
{
}

} // namespace scanner
