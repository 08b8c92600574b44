#include "scanner/app/gtColorSettingsFormPM.h"

using namespace common;

namespace scanner {

namespace {

shared::ColorWindowSetup ScannerSetup(ColorResources& resources, MessageSink& messages)
{
    shared::ColorWindowSetup setup;
    setup.colors = &resources.ColorSettings;
    setup.load = [&resources, &messages] { LoadColorSettings(resources, messages); };
    setup.save = [&resources, &messages] { SaveColorSettings(resources, messages); };
    // The scanner draws nothing with a level and keeps no model file of the Surface, so no
    // change calls back; its hidden fifth slider writes nothing, since the Surface's level is
    // the builder's specular level in the shared file.
    setup.scannerLayout = true;
    setup.gradientRemovedBox = &resources.GradientRemovedBox;
    return setup;
}

} // namespace

TgtColorSettingsForm::TgtColorSettingsForm(ColorResources& resources, MessageSink& messages,
                                           QWidget* parent)
    : shared::TgtColorSettingsForm(ScannerSetup(resources, messages), parent)
{
}

void TgtColorSettingsForm::FormClose()
{
    ColorWindowOpen = false;
    shared::TgtColorSettingsForm::FormClose();
}

} // namespace scanner
