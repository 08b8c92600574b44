/*
 * Checks that parts 1 to 4 from GetOwnVersionPart, joined with dots, give PROJECT_VERSION_TEXT,
 * that GetOwnVersion's build equals part 4, and that any other part number leaves the text
 * untouched.
 */
#include "common/Version.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

TEST(GetOwnVersionPart, GivesThePartsOfTheBuildsVersion)
{
    std::string parts[4];
    for (int i = 0; i < 4; ++i)
        GetOwnVersionPart(i + 1, parts[i]);
    EXPECT_EQ(parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3], PROJECT_VERSION_TEXT);

    uint16_t major = 0, minor = 0, release = 0, build = 0;
    GetOwnVersion(major, minor, release, build);
    EXPECT_EQ(std::to_string(build), parts[3]);
}

TEST(GetOwnVersionPart, LeavesTheTextAloneForOtherParts)
{
    // These lie just outside 1 to 4, on both sides.
    for (int part : {0, 5, -1}) {
        std::string text = "unchanged";
        GetOwnVersionPart(part, text);
        EXPECT_EQ(text, "unchanged") << "part " << part;
    }
}

} // namespace
