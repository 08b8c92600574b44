#include "scanner/app/gtResourceManagerPM.h"

using namespace common;

namespace scanner {

bool LoadColorSettings(ColorResources& resources, MessageSink& messages)
{
    return ShowBox(messages,
                   ReadColorSettingsFile(ColorSettingsPath(resources.DataRoot),
                                         resources.ColorSettings, MessageIcon::Information))
        .ok;
}

BoxStatus SaveColorSettings(const ColorResources& resources)
{
    return WriteColorSettingsFile(ColorSettingsPath(resources.DataRoot), resources.ColorSettings,
                                  MessageIcon::Information);
}

} // namespace scanner
