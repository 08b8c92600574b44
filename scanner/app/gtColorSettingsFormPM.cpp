#include "scanner/app/gtColorSettingsFormPM.h"

#include <utility>

using namespace common;

namespace scanner {

namespace {

shared::ColorWindowSetup ScannerSetup(ColorResources& resources, MessageSink& messages,
                                      SettingsSaveReport reportSave)
{
    shared::ColorWindowSetup setup;
    setup.colors = &resources.ColorSettings;
    // A file that cannot be read or written: its box, and the file and the reason in the
    // main window's status bar.
    setup.load = [&resources, &messages, report = reportSave] {
        ReportSettingsSave(report, messages, LoadColorSettings(resources));
    };
    setup.save = [&resources, &messages, report = std::move(reportSave)] {
        ReportSettingsSave(report, messages, SaveColorSettings(resources));
    };
    // The scanner draws nothing with a level and keeps no model file of the Surface, so no
    // change calls back; its hidden fifth slider writes nothing, since the Surface's level is
    // the builder's specular level in the shared file.
    setup.scannerLayout = true;
    setup.gradientRemovedBox = &resources.GradientRemovedBox;
    return setup;
}

} // namespace

TgtColorSettingsForm::TgtColorSettingsForm(ColorResources& resources, MessageSink& messages,
                                           SettingsSaveReport reportSave, QWidget* parent)
    : shared::TgtColorSettingsForm(ScannerSetup(resources, messages, std::move(reportSave)), parent)
{
}

void TgtColorSettingsForm::FormClose()
{
    ColorWindowOpen = false;
    shared::TgtColorSettingsForm::FormClose();
}

} // namespace scanner
