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

bool SaveColorSettings(const ColorResources& resources, MessageSink& messages)
{
    return ShowBox(messages,
                   WriteColorSettingsFile(ColorSettingsPath(resources.DataRoot),
                                          resources.ColorSettings, MessageIcon::Information))
        .ok;
}

} // namespace scanner
