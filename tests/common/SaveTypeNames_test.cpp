/*
 * Table tests for the save-naming helpers. TypeLineExtension takes an extension from a type line
 * such as "PLY (*.ply)", and NameForChosenType replaces or appends that extension on a typed name.
 * WithExtension adds a required extension only when the name does not already end in it. Every
 * table row becomes one named test case.
 */
#include "common/SaveTypeNames.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

using namespace common;

namespace {

// The what text only names the generated test, through CaseNameFrom.
struct TypeLineCase {
    const char* what;
    const char* line;
    const char* extension;
};
class TypeLineExtensionTest : public ::testing::TestWithParam<TypeLineCase> {};

TEST_P(TypeLineExtensionTest, TakesTheFirstPatternsExtension)
{
    EXPECT_EQ(TypeLineExtension(GetParam().line), GetParam().extension);
}

// Only a plain "*.ext" pattern gives an extension, and the first pattern wins even with blanks
// inside the brackets. "(*)", a wildcard in the extension as in "*.jp?", a line with no brackets
// and empty brackets all give the empty string.
INSTANTIATE_TEST_SUITE_P(
    Table, TypeLineExtensionTest,
    ::testing::Values(TypeLineCase{"one pattern", "PLY (*.ply)", ".ply"},
                      TypeLineCase{"label with brackets", "Raw Triangles (*.raw)", ".raw"},
                      TypeLineCase{"first of several", "Video (*.avi *.wmv)", ".avi"},
                      TypeLineCase{"spaces inside", "Video ( *.avi )", ".avi"},
                      TypeLineCase{"all files", "All Files (*)", ""},
                      TypeLineCase{"wildcard extension", "JPEG (*.jp?)", ""},
                      TypeLineCase{"no pattern", "Pelmora", ""},
                      TypeLineCase{"empty brackets", "Nothing ()", ""}),
    CaseNameFrom<&TypeLineCase::what>());

struct NameCase {
    const char* typed;
    const char* extension;
    const char* expected;
};
class NameForChosenTypeTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameForChosenTypeTest, ReplacesOrAppendsTheExtensionOfWhatWasTyped)
{
    EXPECT_EQ(NameForChosenType(GetParam().typed, GetParam().extension), GetParam().expected);
}

// Only the last dot suffix of the final path part is replaced: "a.b.jpg" becomes "a.b.gif". The
// dot in the folder "shots.d" is never taken as an extension. A trailing dot counts as an empty
// extension, so "part." becomes "part.ply" rather than "part..ply".
INSTANTIATE_TEST_SUITE_P(
    Table, NameForChosenTypeTest,
    ::testing::Values(NameCase{"part.stl", ".ply", "part.ply"},
                      NameCase{"part", ".ply", "part.ply"},
                      NameCase{"frame.jpg", ".bmp", "frame.bmp"},
                      NameCase{"a.b.jpg", ".gif", "a.b.gif"}, NameCase{"*.jpg", ".bmp", "*.bmp"},
                      NameCase{"part.", ".ply", "part.ply"},
                      NameCase{"/home/u/shots.d/frame", ".bmp", "/home/u/shots.d/frame.bmp"},
                      NameCase{"/home/u/shots.d/frame.jpg", ".bmp", "/home/u/shots.d/frame.bmp"},
                      // A leading dot starts an extension, as the dialog itself sees it.
                      NameCase{".hidden", ".jpg", ".jpg"},
                      // Nothing typed, or a folder: no file name to give an extension.
                      NameCase{"", ".jpg", ""}, NameCase{"shots/", ".jpg", "shots/"},
                      // A type without an extension takes none away.
                      NameCase{"part.stl", "", "part.stl"}),
    [](const ::testing::TestParamInfo<NameCase>& row) {
        // Numbered too: "part" and "part." differ only in a character a name leaves out.
        return CaseName(std::string(row.param.typed) + " to " + row.param.extension) + "_" +
               std::to_string(row.index);
    });

// The naming rule of every save of the scanner: the extension is added only where the name lacks
// it, whatever its case.
struct NamingCase {
    // The name as chosen, with its folder.
    const char* chosen;
    const char* extension;
    const char* expected;
};

class WithExtensionTest : public ::testing::TestWithParam<NamingCase> {};

TEST_P(WithExtensionTest, AddsTheExtensionOnlyWhereTheNameLacksIt)
{
    const NamingCase& c = GetParam();
    EXPECT_EQ(WithExtension(c.chosen, c.extension), c.expected);
}

// Only a whole final suffix that matches in any case counts. ".RSD" and ".Rsd" keep the name
// unchanged, while ".rsd.bak", ".rsdx", ".rs" and another type such as ".bmp" all get ".rsd"
// appended. The ".rsd" on the folder "/scans.rsd/" does not count either.
const NamingCase kNamingCases[] = {
    {"/scans/vase1", ".rsd", "/scans/vase1.rsd"},
    {"/scans/vase1.rsd", ".rsd", "/scans/vase1.rsd"},
    {"/scans/vase1.RSD", ".rsd", "/scans/vase1.RSD"},
    {"/scans/vase1.Rsd", ".rsd", "/scans/vase1.Rsd"},
    {"/scans/a.rsd.bak", ".rsd", "/scans/a.rsd.bak.rsd"},
    {"/scans/a.rsdx", ".rsd", "/scans/a.rsdx.rsd"},
    {"/scans/a.rs", ".rsd", "/scans/a.rs.rsd"},
    {"/scans/vase1.bmp", ".rsd", "/scans/vase1.bmp.rsd"},
    {"/scans.rsd/vase1", ".rsd", "/scans.rsd/vase1.rsd"},
    {"/scans/strip", ".bmp", "/scans/strip.bmp"},
    {"/scans/strip.BMP", ".bmp", "/scans/strip.BMP"},
    {"/frames/X.BMP", ".bmp", "/frames/X.BMP"},
    {"/video/turn.AVI", ".avi", "/video/turn.AVI"},
    {"/video/turn.Avi", ".avi", "/video/turn.Avi"},
    {"/video/turn", ".avi", "/video/turn.avi"},
    {"/video/turn.wmv", ".avi", "/video/turn.wmv.avi"},
    {"/models/cup.obj", ".obj", "/models/cup.obj"},
    {"/models/cup.OBJ", ".obj", "/models/cup.OBJ"},
    {"/models/cup.mtl", ".obj", "/models/cup.mtl.obj"},
};

// No naming function is given, so gtest numbers these rows.
INSTANTIATE_TEST_SUITE_P(Table, WithExtensionTest, ::testing::ValuesIn(kNamingCases));

} // namespace
