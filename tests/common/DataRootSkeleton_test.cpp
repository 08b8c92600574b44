// The build lays the data-root skeleton beside the programs; these tests look at what it laid.
#include <gtest/gtest.h>

#include "common/TextReader.h"
#include "tests/support/CaseNames.h"

using namespace common;

namespace {

// PROGRAM_DIR is supplied at build time and points at the folder where the programs were laid out.
const std::filesystem::path kRoot = std::filesystem::path(PROGRAM_DIR) / "Pelmora3DScanner";

TEST(DataRootSkeleton, HoldsEveryFolderTheProgramsExpect)
{
    for (const char* folder : {"settings", "data", "frames", "video", "models", "scan", "scans",
                               "update", "documents", "exapps"})
        EXPECT_TRUE(std::filesystem::is_directory(kRoot / folder)) << folder;
    for (const char* file : {"documents/readme.txt", "documents/License.txt",
                             "documents/Disclaimer.txt", "data/ltxbw", "data/ltxc", "data/lbs"})
        EXPECT_TRUE(std::filesystem::is_regular_file(kRoot / file)) << file;
    // The two pictures sit beside the programs, not under the data root.
    for (const char* picture : {"splashVirelo.jpg", "AboutVireloPM.jpg"})
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(PROGRAM_DIR) / picture))
            << picture;
}

struct SettingsFileCase {
    const char* name;
    int lines;
    int numbersPerLine;
    unsigned booleanLines = 0; // bit n-1 set: line n holds "TRUE" or "FALSE" instead
};

class DefaultSettingsTest : public ::testing::TestWithParam<SettingsFileCase> {};

TEST_P(DefaultSettingsTest, ReadsBackAsNumbersWithCrLfLines)
{
    const SettingsFileCase c = GetParam();
    TextReader reader;
    ASSERT_TRUE(reader.Open(kRoot / "settings" / c.name).ok);
    for (int line = 0; line < c.lines; ++line) {
        if (c.booleanLines & (1u << line)) {
            const std::string word = reader.ReadRestOfLine();
            EXPECT_TRUE(word == "TRUE" || word == "FALSE") << c.name << " line " << line + 1;
        } else {
            for (int i = 0; i < c.numbersPerLine; ++i)
                EXPECT_NO_THROW(reader.ReadReal()) << c.name << " line " << line + 1;
        }
        // Being at end of line after the expected values catches any extra value on the line.
        // ReadLn then steps past the CR LF.
        EXPECT_TRUE(reader.Eoln());
        reader.ReadLn();
    }
    // Once the declared lines have been read, nothing may follow.
    EXPECT_TRUE(reader.Eof()) << c.name << " has more lines than its layout";
}

INSTANTIATE_TEST_SUITE_P(Table, DefaultSettingsTest,
                         ::testing::Values(SettingsFileCase{"dp", 1, 1},
                                           SettingsFileCase{"ar", 3, 1},
                                           SettingsFileCase{"cs", 5, 6},
                                           SettingsFileCase{"dm", 2, 1},
                                           SettingsFileCase{"mc", 9, 1, 0b10100000},
                                           SettingsFileCase{"ps", 8, 1, 0b00000111}),
                         CaseNameFrom<&SettingsFileCase::name>());

} // namespace
