/*
 * Reports the suite's version numbers, either all four together or one part as decimal text.
 */
#include "common/Version.h"

#include "common/VersionInfo.h"

namespace common {

void GetOwnVersion(uint16_t& major, uint16_t& minor, uint16_t& release, uint16_t& build)
{
    major = kVersionMajor;
    minor = kVersionMinor;
    release = kVersionRelease;
    build = kVersionBuild;
}

void GetOwnVersionPart(int part, std::string& text)
{
    uint16_t parts[4] = {};
    GetOwnVersion(parts[0], parts[1], parts[2], parts[3]);
    // The range check keeps part - 1 within the four-element array.
    if (part >= 1 && part <= 4)
        text = std::to_string(parts[part - 1]);
}

} // namespace common
