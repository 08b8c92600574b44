/*
 * Tests the updater's version-file parser, the helpers that turn its values and download progress
 * into display text, the installer-name check and the size-limited file reader. ParseVersionFile
 * takes the whole file text plus a file name, and that name must appear in any failure message.
 * Each table-driven suite pairs an input with the expected result, so a new edge case only needs
 * one more row.
 */
#include "updater/rvVersionFile.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

using namespace common;

using namespace updater;

namespace {

struct ParseCase {
    const char* name;
    const char* text;
    bool ok;
    int32_t release;
    const char* notice;
    const char* installer;
};

class ParseVersionFileTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseVersionFileTest, ReadsLinesThreeFiveAndNine)
{
    const ParseCase c = GetParam();
    // The second argument is used only for error messages, which the failing cases below check
    // for.
    const Result<VersionFile> parsed = ParseVersionFile(c.text, "cvpb.txt");
    ASSERT_EQ(parsed.status.ok, c.ok) << parsed.status.message;
    if (!c.ok) {
        EXPECT_NE(parsed.status.message.find("cvpb.txt"), std::string::npos);
        return;
    }
    EXPECT_EQ(parsed.value.PackageRelease, c.release);
    EXPECT_EQ(parsed.value.UpdateNotice, c.notice);
    EXPECT_EQ(parsed.value.InstallerFileName, c.installer);
}

// CRLF endings, a missing final newline, blanks around a number, a leading plus and lines after
// the ninth are all accepted. Fewer than nine lines fail, as does a release that is not a whole
// number fitting 32 bits (4294967296 is 2^32) or a non-numeric seventh line.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseVersionFileTest,
    ::testing::Values(
        ParseCase{"lf", "2\n0\n519\nPelmora V2\nNew texture tools\n0\n0\nx\nPelmoraV2Setup.exe\n",
                  true, 519, "New texture tools", "PelmoraV2Setup.exe"},
        ParseCase{"crlf_no_final_end",
                  "2\r\n0\r\n518\r\nt\r\n-1\r\n0\r\n0\r\nx\r\nPelmoraV2Setup.exe", true, 518, "-1",
                  "PelmoraV2Setup.exe"},
        ParseCase{"blanks_and_sign", " 2 \n0\n +520\t\nt\n-1\n-3\n0\n\nA B.exe\nextra\n", true, 520,
                  "-1", "A B.exe"},
        ParseCase{"negative_release", "2\n0\n-5\nt\n-1\n0\n0\nx\ny\n", true, -5, "-1", "y"},
        ParseCase{"eight_lines", "2\n0\n519\nt\n-1\n0\n0\nx\n", false, 0, "", ""},
        ParseCase{"empty", "", false, 0, "", ""},
        ParseCase{"text_release", "2\n0\nabc\nt\n-1\n0\n0\nx\ny\n", false, 0, "", ""},
        ParseCase{"real_release", "2\n0\n5.5\nt\n-1\n0\n0\nx\ny\n", false, 0, "", ""},
        ParseCase{"trailing_text", "2\n0\n519 beta\nt\n-1\n0\n0\nx\ny\n", false, 0, "", ""},
        ParseCase{"empty_release", "2\n0\n\nt\n-1\n0\n0\nx\ny\n", false, 0, "", ""},
        ParseCase{"beyond_32_bits", "2\n0\n4294967296\nt\n-1\n0\n0\nx\ny\n", false, 0, "", ""},
        ParseCase{"bad_line_7", "2\n0\n519\nt\n-1\n0\nseven\nx\ny\n", false, 0, "", ""},
        ParseCase{"html_page", "<html><body>Not here</body></html>\n", false, 0, "", ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The result is true only when the second release is strictly greater than the first; equal
// releases give false.
TEST(IsUpdateOffered, OffersOnlyANewerRelease)
{
    EXPECT_FALSE(IsUpdateOffered(518, 518));
    EXPECT_TRUE(IsUpdateOffered(518, 519));
    EXPECT_FALSE(IsUpdateOffered(518, 517));
    EXPECT_FALSE(IsUpdateOffered(518, -519)); // signed: a negative release is never newer
}

TEST(VersionTexts, ShowTheNoticeAndTheRelease)
{
    // The exact text "-1" yields an empty notice. Any other text is shown after "Notices: ".
    EXPECT_EQ(NoticeText("-1"), "");
    EXPECT_EQ(NoticeText("Read the notes"), "Notices: Read the notes");
    EXPECT_EQ(NoticeText("-1 "), "Notices: -1 "); // only the exact "-1" means none
    EXPECT_EQ(ReleaseText(519), "Applications Package Update Release 519");
}

struct ProgressCase {
    std::int64_t received;
    std::int64_t total;
    const char* text;
    int percent; // -1: the bar is left alone
};

class ProgressTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressTest, GivesWholeKilobytesAndARoundedPercent)
{
    const ProgressCase c = GetParam();
    EXPECT_EQ(ProgressText(c.received, c.total), c.text);
    const std::optional<int> percent = ProgressPercent(c.received, c.total);
    EXPECT_EQ(percent.value_or(-1), c.percent);
}

// Kilobytes are whole, truncated by dividing by 1024: 5000 gives 4 and 1023 gives 0. A total of 0
// drops the "of" part and gives no percent. The percent is rounded, so 1023 of 2048 (49.95 %)
// gives 50, and receiving more than the total gives 100, not 200.
INSTANTIATE_TEST_SUITE_P(
    Table, ProgressTest,
    ::testing::Values(ProgressCase{0, 0, "Progress 0 kb", -1},
                      ProgressCase{5000, 0, "Progress 4 kb", -1},
                      ProgressCase{1023, 2048, "Progress 0 kb of 2 kb", 50},
                      ProgressCase{1, 200, "Progress 0 kb of 0 kb", 0}, // 0.5 % rounds to even: 0
                      ProgressCase{3, 200, "Progress 0 kb of 0 kb", 2}, // 1.5 % rounds to even: 2
                      ProgressCase{2048, 2048, "Progress 2 kb of 2 kb", 100},
                      ProgressCase{4096, 2048, "Progress 4 kb of 2 kb", 100}));

struct NameCase {
    std::string name;
    bool plain;
};

class InstallerNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(InstallerNameTest, AcceptsOnlyPlainFileNames)
{
    EXPECT_EQ(IsPlainInstallerName(GetParam().name), GetParam().plain) << GetParam().name;
}

// A space is allowed, and names may be up to 64 characters, so 65 fails. The empty name, "." and
// "..", any slash or backslash, a double dot anywhere, control bytes (tab, NUL, DEL) and non-ASCII
// bytes are rejected.
INSTANTIATE_TEST_SUITE_P(
    Table, InstallerNameTest,
    ::testing::Values(NameCase{"PelmoraV2Setup.exe", true}, NameCase{"Setup 2.exe", true},
                      NameCase{std::string(64, 'a'), true}, NameCase{std::string(65, 'a'), false},
                      NameCase{"", false}, NameCase{".", false}, NameCase{"..", false},
                      NameCase{"../PelmoraV2Setup.exe", false}, NameCase{"../../bin/sh", false},
                      NameCase{"/bin/sh", false}, NameCase{"sub/PelmoraV2Setup.exe", false},
                      NameCase{"..\\PelmoraV2Setup.exe", false}, NameCase{"Setup..exe", false},
                      NameCase{"Setup\t.exe", false},
                      NameCase{std::string("Setup\0.exe", 10), false},
                      NameCase{"Setup\x7F.exe", false}, NameCase{"Setup\xC3\xA9.exe", false}));

// The file is 11 bytes, so a limit of 16 reads it and a limit of 10 fails. The bytes come back
// unchanged, CR included, while a missing path or a directory fails.
TEST(LoadSmallTextFile, ReadsSmallFilesOnly)
{
    TempDir dir;
    WriteFileBytes(dir / "small", "nine\r\nlines");
    const Result<std::string> small = LoadSmallTextFile(dir / "small", 16);
    ASSERT_TRUE(small.status.ok);
    EXPECT_EQ(small.value, "nine\r\nlines");
    EXPECT_FALSE(LoadSmallTextFile(dir / "small", 10).status.ok);
    EXPECT_FALSE(LoadSmallTextFile(dir / "missing", 16).status.ok);
    EXPECT_FALSE(LoadSmallTextFile(dir.Path(), 16).status.ok);
}

} // namespace
