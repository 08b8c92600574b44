#include "scanner/app/gtResourceManagerPM.h"

using namespace common;

namespace scanner {

bool BackgroundGradientRemoved(const ColorResources& resources)
{
    return resources.GradientRemovedBox.value_or(resources.ColorSettings.Background.Option != 0.0);
}

bool LoadColorSettings(ColorResources& resources, MessageSink& messages)
{
    return ReadColorSettingsFile(ColorSettingsPath(resources.DataRoot), resources.ColorSettings,
                                 messages, MessageIcon::Information)
        .ok;
}

bool SaveColorSettings(const ColorResources& resources, MessageSink& messages)
{
    return WriteColorSettingsFile(ColorSettingsPath(resources.DataRoot), resources.ColorSettings,
                                  messages, MessageIcon::Information);
}

} // namespace scanner
