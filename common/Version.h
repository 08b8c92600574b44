#pragma once

#include <cstdint>
#include <string>

namespace common {

// The suite's version, set once in the build and carried by all four programs:
// major, minor, release and build (the build number is what the update checker compares).
void GetOwnVersion(uint16_t& major, uint16_t& minor, uint16_t& release, uint16_t& build);

// Sets `text` to the decimal text of one part: 1 major, 2 minor, 3 release, 4 build.
// Any other part number leaves `text` as it was.
void GetOwnVersionPart(int part, std::string& text);

} // namespace common
