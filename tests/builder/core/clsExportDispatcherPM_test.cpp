/*
 * Tests the export dispatcher. FindExportFormat maps a file name to a row of kExportFormats by its
 * whole extension in any case. ExportDialogFormats and ExportFilterLabel give the rows the dialog
 * offers. ExportWritesTexturePicture tells which extensions get a picture beside the model.
 * ExportFile finds the row and runs its writer under one progress job, or shows an error box for
 * an unknown extension. A shared box store and a fixed clock make each row's output repeatable, so
 * the dispatched bytes can be compared with the row's writer run straight.
 */
#include "builder/core/clsExportDispatcherPM.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/CaseNames.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

namespace {

namespace fs = std::filesystem;

struct ExtCase {
    const char* path;
    const char* ext; // nullptr: not exportable
};

class FindExportFormatTest : public ::testing::TestWithParam<ExtCase> {};

TEST_P(FindExportFormatTest, MatchesTheWholeExtensionWithoutRegardToCase)
{
    const ExtCase c = GetParam();
    const ExportFormat* f = FindExportFormat(c.path);
    if (c.ext == nullptr) {
        EXPECT_EQ(f, nullptr);
        return;
    }
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->extension, c.ext);
}

// Only the last extension counts, so "x.stl.bak" and "x.stlx" find nothing. ".stl" has no
// extension in std::filesystem terms, because a leading dot belongs to the stem. The dot in the
// directory "/x.y/" is ignored.
INSTANTIATE_TEST_SUITE_P(Table, FindExportFormatTest,
                         ::testing::Values(ExtCase{"a.stl", ".stl"}, ExtCase{"A.STL", ".stl"},
                                           ExtCase{"cup.OBJ", ".obj"}, ExtCase{"a.b.ply", ".ply"},
                                           ExtCase{"/x.y/model.Kmf", ".kmf"},
                                           ExtCase{"noext", nullptr}, ExtCase{"x.stl.bak", nullptr},
                                           ExtCase{"x.stlx", nullptr}, ExtCase{".stl", nullptr}),
                         CaseNameFrom<&ExtCase::path>());

// The KMF row comes last with a "Save Progress" caption. VRML, OBJ, COLLADA and KMF are the four
// rows that take a texture, and every row must have a writer.
TEST(ExportFormats, TableHoldsTheTenRowsInDialogOrderWithTheirCaptions)
{
    std::vector<std::string> rows;
    for (const ExportFormat& f : kExportFormats) {
        rows.push_back(std::string(f.extension) + " " + std::string(f.caption) +
                       (f.takesTexture ? " +texture" : ""));
        EXPECT_NE(f.write, nullptr);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{
                        ".raw Export Progress RAW", ".stl Export Progress STL",
                        ".dxf Export Progress DXF", ".xyz Export Progress XYZ",
                        ".wrl Export Progress VRML +texture", ".obj Export Progress OBJ +texture",
                        ".ply Export Progress PLY", ".dae Export Progress COLLADA +texture",
                        ".rib Export Progress RIB", ".kmf Save Progress KMF +texture"}));
}

TEST(ExportFormats, TheDialogOffersTheNineExportRowsUnderTheirFilterLabels)
{
    std::vector<std::string> labels;
    for (const ExportFormat& f : ExportDialogFormats())
        labels.push_back(ExportFilterLabel(f));
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Raw Triangles (*.raw)", "STL (*.stl)", "DXF (*.dxf)",
                                        "Points (*.xyz)", "VRML (*.wrl)", "OBJ (*.obj)",
                                        "PLY (*.ply)", "COLLADA (*.dae)", "RIB (*.rib)"}));
    // The dialog list is the table without its last row (KMF), and it starts at the same storage
    // rather than being a copy.
    ASSERT_EQ(ExportDialogFormats().size(), kExportFormats.size() - 1);
    EXPECT_EQ(ExportDialogFormats().data(), kExportFormats.data());
}

TEST(ExportFormats, ThePictureGoesBesideTheTexturedRowsWhateverTheCaseOfTheirExtension)
{
    struct Case {
        const char* extension;
        bool picture;
    };
    // ".kmf" gives false although its row takes a texture. The function must match the whole
    // extension, so ".objx" and "" also give false.
    for (const Case c : {Case{".obj", true}, Case{".wrl", true}, Case{".dae", true},
                         Case{".stl", false}, Case{".raw", false}, Case{".ply", false},
                         Case{".kmf", false}, // the model file is not an export of the dialog
                         Case{".OBJ", true}, Case{".Dae", true}, Case{".Stl", false},
                         Case{"", false}, Case{".objx", false}})
        EXPECT_EQ(ExportWritesTexturePicture(c.extension), c.picture) << c.extension;
}

// A store with a closed box and a small grid, so every writer (the point writer and the model
// file included) has something to write.
ResourceStore BoxStore()
{
    ResourceStore store;
    SetModelTriangles(store, ClosedBoxWithHiddenTriangles());
    store.header.ScanType = 2;
    store.header.ImageHeight = store.header.RowCount = 4;
    store.header.ImageWidth = 3;
    store.header.FrameCount = 3;
    AllocPointGrid(store, 4);
    InitPointGrid(store, 4);
    // Fills 3 frames by 4 rows; for example, frame 2 row 3 gets X = 2 + 3 × 0.5 = 3.5 and Z = -3.
    for (int32_t f = 0; f < 3; ++f)
        for (int32_t r = 0; r < 4; ++r) {
            ScanPoint& p = store.grid.At(f, r);
            p.X = f + r * 0.5;
            p.Z = -r;
        }
    store.settings.ColorSettings.Surface = {0.5, 0.5, 0.5, 1, 0.2, 0};
    return store;
}

// COLLADA stamps its document with the time; a fixed one makes its bytes repeatable.
LocalDateTime FixedClock()
{
    return {2024, 3, 5, 14, 7, 9, 60};
}

// The parameter is a row index into kExportFormats.
class ExportFileEveryRow : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ExportFileEveryRow, RunsTheRowsWriterUnderItsJobLine)
{
    const ExportFormat& format = kExportFormats[GetParam()];
    const ResourceStore store = BoxStore();
    // No texture view and the texture flag off; the clock is passed so COLLADA's time stamps
    // repeat.
    const ExportJob job{store, {}, false, FixedClock};
    TempDir dir;
    const fs::path viaDispatcher = dir / ("model" + std::string(format.extension));
    // The progress display takes its caption from the row the name finds.
    EXPECT_EQ(FindExportFormat(viaDispatcher), &format);
    ExportRun run;
    const Status status = ExportFile(viaDispatcher, job, run.context);
    ASSERT_TRUE(status.ok) << status.message;
    // Exactly one progress job, named "Export " followed by the file name.
    EXPECT_EQ(run.progress.jobs,
              std::vector<std::string>{"Export model" + std::string(format.extension)});
    EXPECT_TRUE(run.messages.entries.empty());
    EXPECT_EQ(run.progress.percents.back(), 100);
    ASSERT_FALSE(run.progress.statuses.empty());
    EXPECT_NE(run.progress.statuses.back().find("Completed"), std::string::npos)
        << run.progress.statuses.back();

    // The same bytes as the row's writer run straight on the same name (RIB names its picture
    // after the file).
    const std::string dispatched = ReadFileBytes(viaDispatcher);
    ExportRun straight;
    // The row's writer runs over the same path, so dispatched still holds the first run's bytes.
    // Any content that depends on the name stays equal.
    ASSERT_TRUE(format.write(viaDispatcher, job, straight.context).ok);
    EXPECT_TRUE(dispatched == ReadFileBytes(viaDispatcher));
    EXPECT_GT(dispatched.size(), 0u);
}

// One test instance per row, named after the row's name.
INSTANTIATE_TEST_SUITE_P(AllRows, ExportFileEveryRow,
                         ::testing::Range<std::size_t>(0, kExportFormats.size()),
                         [](const ::testing::TestParamInfo<std::size_t>& param) {
                             return CaseName(kExportFormats[param.param].name);
                         });

TEST(ExportFile, ColladaTakesItsTimeStampsFromTheJobsClock)
{
    TempDir dir;
    ExportRun run;
    const ResourceStore store = BoxStore();
    // Both time stamps come from FixedClock rather than the system time.
    ASSERT_TRUE(
        ExportFile(dir / "model.dae", ExportJob{store, {}, false, FixedClock}, run.context).ok);
    const std::string document = ReadFileBytes(dir / "model.dae");
    EXPECT_NE(document.find("<created>2024-03-05T14:07:09+01:00</created>"), std::string::npos);
    EXPECT_NE(document.find("<modified>2024-03-05T14:07:09+01:00</modified>"), std::string::npos);
}

TEST(ExportFile, AnUpperCaseExtensionExportsItsFormat)
{
    TempDir dir;
    ExportRun run;
    // The status text comes from the OBJ row even though the extension is upper case, and "\r\nf "
    // shows that at least one face line was written.
    ASSERT_TRUE(ExportFile(dir / "cup.OBJ", ExportJob{BoxStore(), {}, false}, run.context).ok);
    EXPECT_EQ(run.progress.statuses.back(), "OBJ File Export Completed");
    EXPECT_NE(ReadFileBytes(dir / "cup.OBJ").find("\r\nf "), std::string::npos);
}

TEST(ExportFile, AnUnknownExtensionShowsABoxAndWritesNothing)
{
    TempDir dir;
    ExportRun run;
    // The refusal comes before any writer runs. That leaves exactly one error box naming the
    // extension, no status text, and an empty directory.
    EXPECT_EQ(FindExportFormat(dir / "model.stlx"), nullptr);
    const Status status =
        ExportFile(dir / "model.stlx", ExportJob{BoxStore(), {}, false}, run.context);
    EXPECT_FALSE(status.ok);
    ASSERT_EQ(run.messages.entries.size(), 1u);
    EXPECT_EQ(run.messages.entries[0].text, "File Format .stlx Not Supported for Export");
    EXPECT_EQ(run.messages.entries[0].icon, MessageIcon::Error);
    EXPECT_TRUE(run.progress.statuses.empty());
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(ExportFile, TheTextureFlagReachesOnlyTheRowsThatTakeIt)
{
    // A PLY export with the flag set is the PLY export without it; an OBJ export with it names
    // the picture in its material file.
    const ResourceStore store = BoxStore();
    TempDir dir;
    for (const bool withTexture : {false, true}) {
        ExportRun run;
        const std::string name = withTexture ? "with" : "without";
        ASSERT_TRUE(
            ExportFile(dir / (name + ".ply"), ExportJob{store, {}, withTexture}, run.context).ok);
        ExportRun obj;
        ASSERT_TRUE(
            ExportFile(dir / (name + ".obj"), ExportJob{store, {}, withTexture}, obj.context).ok);
    }
    // PLY ignores the flag, so the two files must be equal byte for byte. Only the OBJ material
    // file written with the flag names a map_Kd picture.
    EXPECT_TRUE(ReadFileBytes(dir / "with.ply") == ReadFileBytes(dir / "without.ply"));
    EXPECT_NE(ReadFileBytes(dir / "with.mtl").find("map_Kd"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir / "without.mtl").find("map_Kd"), std::string::npos);
}

// The parent directory does not exist, so the save fails with its box. No status may claim the
// save was done, and the directory must not be created.
TEST(ExportFile, AFailedModelFileSaveShowsNoCompletionText)
{
    TempDir dir;
    ExportRun run;
    const Status status =
        ExportFile(dir / "missing" / "model.kmf", ExportJob{BoxStore(), {}, false}, run.context);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(run.messages.Texts(), std::vector<std::string>{"KMF File Saving Failed"});
    for (const std::string& text : run.progress.statuses)
        EXPECT_NE(text, kKmfSavedText);
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

} // namespace
