/*
 * Checks how ChooseDataRoot picks the folder for the suite's data, and that GetProgramFolder
 * reports where the test binary runs. ChooseDataRoot takes a documents folder path, which may be
 * empty, and a program folder. It returns a path under the documents folder only when the data
 * folder there already holds a settings folder. Otherwise it returns a path under the program
 * folder. Either way the result ends in exactly one slash, and no folder is created.
 */
#include "common/DataRoot.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

using namespace common;

namespace {

// None passes an empty path, Empty makes only the Documents folder, BareDataFolder adds a data
// folder holding only frames, and SetUp adds its settings folder.
enum class Documents { None, Empty, BareDataFolder, SetUp };

struct DataRootCase {
    Documents documents;
    bool programFolderHasSlash;
    // True when the chosen root should be the Documents data folder rather than the one beside the
    // program.
    bool expectDocuments;
};

class ChooseDataRootTest : public ::testing::TestWithParam<DataRootCase> {};

TEST_P(ChooseDataRootTest, PicksTheDocumentsFolderOnlyWhenTheSuiteIsSetUpThere)
{
    const DataRootCase c = GetParam();
    TempDir dir;
    const std::filesystem::path documents = dir / "Documents";
    std::filesystem::create_directories(documents);
    if (c.documents == Documents::BareDataFolder)
        std::filesystem::create_directories(documents / "Pelmora3DScanner" / "frames");
    if (c.documents == Documents::SetUp)
        std::filesystem::create_directories(documents / "Pelmora3DScanner" / "settings");

    // The program folder is never created and is given with or without a trailing slash, yet the
    // expected text always has exactly one slash before the data folder's name.
    const std::string program = (dir / "bin").string() + (c.programFolderHasSlash ? "/" : "");
    const std::string root =
        ChooseDataRoot(c.documents == Documents::None ? "" : documents, program);

    const std::string expected = c.expectDocuments ? documents.string() + "/Pelmora3DScanner/"
                                                   : (dir / "bin").string() + "/Pelmora3DScanner/";
    EXPECT_EQ(root, expected);
}

// Only the SetUp rows expect Documents; a data folder with frames but no settings still counts as
// not set up.
INSTANTIATE_TEST_SUITE_P(Table, ChooseDataRootTest,
                         ::testing::Values(DataRootCase{Documents::None, false, false},
                                           DataRootCase{Documents::Empty, true, false},
                                           DataRootCase{Documents::BareDataFolder, false, false},
                                           DataRootCase{Documents::SetUp, true, true},
                                           DataRootCase{Documents::SetUp, false, true}));

TEST(ChooseDataRoot, NeverCreatesTheFolder)
{
    TempDir dir;
    // The returned path is discarded; the test only checks that choosing touched nothing on disk.
    ChooseDataRoot(dir / "Documents", dir / "bin");
    EXPECT_FALSE(std::filesystem::exists(dir / "bin"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Documents"));
}

TEST(GetProgramFolder, IsTheFolderOfTheRunningTestWithASlash)
{
    const std::string folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // The test binary is named common_tests, so finding it there shows the folder is the running
    // program's own.
    EXPECT_TRUE(std::filesystem::exists(folder + "common_tests"));
}

} // namespace
