/*
 * Reads and writes the scanner's colour record at the colour-file path under DataRoot, handing
 * each file routine's box status back to the caller unchanged.
 */
#include "scanner/app/gtResourceManagerPM.h"

using namespace common;

namespace scanner {

BoxStatus LoadColorSettings(ColorResources& resources)
{
    return ReadColorSettingsFile(ColorSettingsPath(resources.DataRoot), resources.ColorSettings,
                                 MessageIcon::Information);
}

BoxStatus SaveColorSettings(const ColorResources& resources)
{
    return WriteColorSettingsFile(ColorSettingsPath(resources.DataRoot), resources.ColorSettings,
                                  MessageIcon::Information);
}

} // namespace scanner
