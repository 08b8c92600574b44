/*
 * Checks the OBJ exporter end to end: each test builds a ResourceStore from fixture triangles,
 * runs ExportObj with or without texture coordinates into a temporary folder, and compares the OBJ
 * and MTL bytes, message boxes, progress texts and leftover temporary files. ObjWriter packs the
 * export call with its extension, failure box and expected status sequence, so the shared support
 * helpers can drive a whole job. SmallStore and the expected line constants form one hand-traced
 * case. Larger generated models check thread-independence and line counts, and the assimp tool,
 * when installed, reads the result as an outside program would.
 */
#include "builder/core/clsOBJExporterPM.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/MakerInfo.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

namespace {

namespace fs = std::filesystem;

// Adapts ExportObj to the three-argument shape of ModelWriter::run by fixing the texture flag to
// true; the twin below fixes it to false.
Status ExportObjWithTexture(const fs::path& target, const ResourceStore& store,
                            ExportContext& context)
{
    return ExportObj(target, store, context, true);
}

Status ExportObjWithoutTexture(const fs::path& target, const ResourceStore& store,
                               ExportContext& context)
{
    return ExportObj(target, store, context, false);
}

ModelWriter ObjWriter(bool withTexture)
{
    ModelWriter writer;
    // The variant is chosen here so that every helper receiving the writer runs the same export
    // whose status list is built below.
    writer.run = withTexture ? ExportObjWithTexture : ExportObjWithoutTexture;
    writer.extension = ".obj";
    writer.failureBox = "OBJ File Saving Failed";
    writer.failureIcon = MessageIcon::Error;
    // Statuses are listed in the order the exporter reports its steps. The texture step appears
    // only when texture coordinates are written, so the list has seven entries without texture and
    // eight with it.
    writer.statuses = {"Creating MTL File ", "Header ", "Vertices "};
    if (withTexture)
        writer.statuses.push_back("Texture Coords ");
    for (const char* text : {"Normals ", "Indices ", "Closure ", "OBJ File Export Completed"})
        writer.statuses.push_back(text);
    return writer;
}

// Copies the six values into the per-corner texture coordinates in U0, V0, U1, V1, U2, V2 order.
// The triangle is taken by value and returned changed.
FixtureTriangle WithTexCoords(FixtureTriangle t, std::array<double, 6> uv)
{
    t.texCoords.U0 = uv[0];
    t.texCoords.V0 = uv[1];
    t.texCoords.U1 = uv[2];
    t.texCoords.V1 = uv[3];
    t.texCoords.U2 = uv[4];
    t.texCoords.V2 = uv[5];
    return t;
}

// Two visible triangles around a hidden one, and a visible entry behind the end mark that no
// walk may reach. The numbers need both the fixed and the scientific form, and the red of the
// surface colour shows whether 15 or 8 digits were written.
ResourceStore SmallStore()
{
    ResourceStore store;
    FixtureTriangle first;
    first.corners = {0, 2, 0, 1, 2, 0, 0, 3, 1};
    first.normal = {0, 0, 1};
    FixtureTriangle hidden;
    hidden.corners = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    hidden.normal = {1, 0, 0};
    hidden.visible = false;
    FixtureTriangle second;
    second.corners = {1.5e-5, -0.0003, 7, 123456789, 2.5, -1, 0, 0, 0};
    second.normal = {0.6, -0.8, 0};
    SetModelTriangles(store, {WithTexCoords(first, {0, 0.5, 0.25, 0.5, 0, 1}),
                              WithTexCoords(hidden, {9, 9, 9, 9, 9, 9}),
                              WithTexCoords(second, {0.5, 0.25, 0.75, 0.25, 0.5, 0.125})});
    TriangleModel& model = store.model;
    // One entry is appended to each of the four per-triangle arrays, so the extra triangle has
    // vertices, a normal, texture coordinates and info like the others.
    model.ModelVertices.push_back({8, 8, 8, 8, 8, 8, 8, 8, 8});
    model.FaceNormals.push_back({0, 1, 0});
    model.TexCoords.push_back({});
    model.TriangleInfos.push_back({5, 1});
    // Only the first four surface values show up in the expected MTL: red, green and blue in Kd,
    // and the fourth, 0.75, as d.
    store.settings.ColorSettings.Surface = {0.123456789012, 0.5, 1, 0.75, 0.3, 0};
    return store;
}

std::string HeaderLines()
{
    // The first OBJ line is this comment. The second names the material file after the target's
    // stem, which is cup here.
    return std::string("#Created with Harbelt Pelmora 3D Circumference Scanner V2, ") +
           kMakerWebHost + "\r\nmtllib cup.mtl\r\n";
}

// Each visible triangle gives three v lines in corner order, and the hidden one gives none. 1.5e-5
// is written as 1.5E-005, and 123456789 is cut to eight significant digits, 1.2345679E008, while
// plain values keep the short fixed form.
const char* const kVertexLines = "v 0 2 0\r\nv 1 2 0\r\nv 0 3 1\r\n"
                                 "v 1.5E-005 -0.0003 7\r\nv 1.2345679E008 2.5 -1\r\nv 0 0 0\r\n";
// Texture lines follow the same one-per-corner order as the vertices, so vertex and texture
// indices coincide in every face line.
const char* const kTexCoordLines = "vt 0 0.5\r\nvt 0.25 0.5\r\nvt 0 1\r\n"
                                   "vt 0.5 0.25\r\nvt 0.75 0.25\r\nvt 0.5 0.125\r\n";
// There is one normal per visible triangle, not per corner, so all three corners of a face share
// normal index 1 or 2.
const char* const kNormalLines = "vn 0 0 1\r\nvn 0.6 -0.8 0\r\n";
// Without texture the MTL ends at the illum line. The textured variant appends a map_Kd line
// naming the stem with .jpg.
const char* const kMtlLines = " \r\nnewmtl cup\r\nKa 0.35 0.35 0.35 1\r\n"
                              "Kd 0.123456789012 0.5 1 1\r\nKs 0.5 0.5 0.5 1\r\nd 0.75\r\n"
                              "Ns 0.2\r\nillum 2\r\n";

// Expected bytes of both files for one texture setting.
struct LayoutCase {
    bool withTexture;
    std::string obj;
    std::string mtl;
};

class ObjLayoutTest : public ::testing::TestWithParam<bool> {};

TEST_P(ObjLayoutTest, WritesVisibleTrianglesAndMaterialByteForByte)
{
    const bool withTexture = GetParam();
    // Faces use one-based OBJ indices, written vertex/texture/normal with texture and
    // vertex//normal without. The second visible triangle therefore becomes 4/4/2 5/5/2 6/6/2 or
    // 4//2 5//2 6//2, and the hidden triangle takes no index at all.
    const LayoutCase expected =
        withTexture ? LayoutCase{true,
                                 HeaderLines() + kVertexLines + kTexCoordLines + kNormalLines +
                                     "usemtl cup\r\nf 1/1/1 2/2/1 3/3/1\r\nf 4/4/2 5/5/2 6/6/2\r\n",
                                 std::string(kMtlLines) + "map_Kd cup.jpg\r\n"}
                    : LayoutCase{false,
                                 HeaderLines() + kVertexLines + kNormalLines +
                                     "usemtl cup\r\nf 1//1 2//1 3//1\r\nf 4//2 5//2 6//2\r\n",
                                 kMtlLines};
    TempDir dir;
    const std::string obj =
        ExportAndCheckJob(ObjWriter(withTexture), SmallStore(), dir / "cup.obj");
    EXPECT_EQ(obj, expected.obj);
    // The MTL is written beside the OBJ with the same stem.
    EXPECT_EQ(ReadFileBytes(dir / "cup.mtl"), expected.mtl);
}

INSTANTIATE_TEST_SUITE_P(TextureOnOff, ObjLayoutTest, ::testing::Bool(),
                         (CaseNameOfBool{"WithTexture", "WithoutTexture"}));

TEST(ExportObj, ModelWithoutVisibleTrianglesGivesHeaderAndMaterialLineOnly)
{
    // Every info is hidden, including the entry past the end mark.
    ResourceStore allHidden = SmallStore();
    for (TriangleInfo& info : allHidden.model.TriangleInfos)
        info.Visible = 0;
    ResourceStore noEntries; // not even an end mark: the walk must still stop
    noEntries.settings.ColorSettings.Surface = allHidden.settings.ColorSettings.Surface;
    for (const ResourceStore* store : {&allHidden, &noEntries}) {
        TempDir dir;
        const std::string obj = ExportAndCheckJob(ObjWriter(false), *store, dir / "cup.obj");
        // With nothing visible, no v, vn or f lines are written, yet the usemtl line and the
        // complete material file still are.
        EXPECT_EQ(obj, HeaderLines() + "usemtl cup\r\n");
        EXPECT_EQ(ReadFileBytes(dir / "cup.mtl"), kMtlLines);
    }
}

TEST(ExportObj, CreateFailuresShowTheBoxAndLeaveBothFilesAsTheyWere)
{
    struct Case {
        const char* what;
        bool folderMissing; // else the OBJ name is taken by a folder
        std::vector<std::string> boxes;
    };
    // With the folder missing, both creations fail and the MTL failure is reported first. With a
    // folder in the OBJ's place, only the OBJ box appears and the prewritten MTL is kept, so the
    // MTL is not replaced once the OBJ fails.
    const Case cases[] = {
        {"folder missing", true, {"OBJ MTL File Saving Failed", "OBJ File Saving Failed"}},
        {"target is a folder", false, {"OBJ File Saving Failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path folder = c.folderMissing ? dir / "missing" : dir.Path();
        const fs::path target = folder / "cup.obj";
        if (!c.folderMissing) {
            fs::create_directory(target);
            WriteFileBytes(dir / "cup.mtl", "old material\r\n");
        }
        ExportRun run;
        const Status status = ExportObj(target, SmallStore(), run.context, true);
        EXPECT_FALSE(status.ok);
        // The failing path must appear in the status message so the user can tell which file went
        // wrong.
        EXPECT_NE(status.message.find(target.string()), std::string::npos) << status.message;
        ASSERT_EQ(run.messages.entries.size(), c.boxes.size());
        for (std::size_t k = 0; k < c.boxes.size(); ++k) {
            EXPECT_EQ(run.messages.entries[k].text, c.boxes[k]);
            EXPECT_EQ(run.messages.entries[k].icon, MessageIcon::Error);
        }
        EXPECT_EQ(std::count(run.progress.statuses.begin(), run.progress.statuses.end(),
                             "OBJ File Export Completed"),
                  0);
        if (c.folderMissing) {
            // The failed run may not create the missing folder.
            EXPECT_FALSE(fs::exists(folder));
        } else {
            EXPECT_TRUE(fs::is_directory(target));
            EXPECT_EQ(ReadFileBytes(dir / "cup.mtl"), "old material\r\n");
        }
        // No temporary file may remain in the folder after a failed run.
        EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);
    }
}

TEST(ExportObj, MaterialFileThatCannotBeCreatedStillGivesTheObjFile)
{
    TempDir dir;
    // A folder in the MTL's place makes only the material file fail.
    fs::create_directory(dir / "cup.mtl");
    ExportRun run;
    const Status status = ExportObj(dir / "cup.obj", SmallStore(), run.context, false);
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find((dir / "cup.mtl").string()), std::string::npos);
    ASSERT_EQ(run.messages.entries.size(), 1u);
    EXPECT_EQ(run.messages.entries[0].text, "OBJ MTL File Saving Failed");
    EXPECT_EQ(run.messages.entries[0].icon, MessageIcon::Error);
    // All statuses through completion, plus progress at 100, show that an MTL failure does not
    // stop the OBJ job. The status still reports failure and names the MTL path.
    EXPECT_EQ(run.progress.statuses, ObjWriter(false).statuses);
    EXPECT_EQ(run.context.ProgressPercent, 100);
    EXPECT_EQ(ReadFileBytes(dir / "cup.obj"),
              HeaderLines() + kVertexLines + kNormalLines +
                  "usemtl cup\r\nf 1//1 2//1 3//1\r\nf 4//2 5//2 6//2\r\n");
    EXPECT_TRUE(fs::is_directory(dir / "cup.mtl"));
    EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);
}

class ObjCancelTest : public ::testing::TestWithParam<int> {};

TEST_P(ObjCancelTest, LeavesObjAndMaterialFileAsTheyWere)
{
    // Zero marks the progress sink cancelled before the export. Any other value lets that many
    // percent calls through first.
    const int cancelAfterPercentCalls = GetParam();
    for (const bool oldFilesThere : {true, false}) {
        SCOPED_TRACE(oldFilesThere ? "old files there" : "no old files");
        TempDir dir;
        if (oldFilesThere) {
            WriteFileBytes(dir / "cup.obj", "old obj\r\n");
            WriteFileBytes(dir / "cup.mtl", "old mtl\r\n");
        }
        ExportRun run;
        if (cancelAfterPercentCalls == 0)
            run.progress.cancelled = true;
        else
            run.progress.cancelAfterPercentCalls = cancelAfterPercentCalls;
        const Status status = ExportObj(dir / "cup.obj", SmallStore(), run.context, true);
        EXPECT_FALSE(status.ok);
        EXPECT_TRUE(run.progress.cancelled);
        // A cancel is silent: no message box appears and no completion status is reported.
        EXPECT_TRUE(run.messages.entries.empty());
        EXPECT_EQ(std::count(run.progress.statuses.begin(), run.progress.statuses.end(),
                             "OBJ File Export Completed"),
                  0);
        // Both files change together or not at all. Old contents survive and absent files stay
        // absent, whichever step was cancelled.
        if (oldFilesThere) {
            EXPECT_EQ(ReadFileBytes(dir / "cup.obj"), "old obj\r\n");
            EXPECT_EQ(ReadFileBytes(dir / "cup.mtl"), "old mtl\r\n");
        } else {
            EXPECT_FALSE(fs::exists(dir / "cup.obj"));
            EXPECT_FALSE(fs::exists(dir / "cup.mtl"));
        }
        EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);
    }
}

// Before the job, after the material file's step, after the header, and in a later step.
INSTANTIATE_TEST_SUITE_P(CancelPoints, ObjCancelTest, ::testing::Values(0, 1, 2, 7),
                         CaseNameOfNumber{"AfterProgressCall"});

TEST(ExportObj, SameBytesOnOneAndEightThreadsAcrossSeveralChunks)
{
    // The extra 1234 triangles past three full chunks make a fourth, partial chunk, so both chunk
    // joins and a short last chunk are covered.
    constexpr int kTriangles = 3 * static_cast<int>(kExportChunkItems) + 1234;
    constexpr int kHiddenEvery = 7;
    ResourceStore store;
    std::vector<FixtureTriangle> triangles = VariedTriangles(kTriangles, kHiddenEvery);
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        // u steps by 0.001 and repeats every 1000 triangles, so the texture lines differ from
        // chunk to chunk.
        const double u = static_cast<double>(t % 1000) / 1000.0;
        triangles[t] = WithTexCoords(triangles[t], {u, 0.25, u, 0.5, u, 0.75});
    }
    SetModelTriangles(store, triangles);
    // Same file name in two folders: the name itself goes into the file.
    TempDir oneThread;
    TempDir eightThreads;
    // The last argument is the thread count; both runs must give identical bytes.
    const std::string obj = ExportAndCheckJob(ObjWriter(true), store, oneThread / "cup.obj", 1);
    const std::string eight =
        ExportAndCheckJob(ObjWriter(true), store, eightThreads / "cup.obj", 8);
    // On a mismatch, the message gives the offset of the first differing byte instead of dumping
    // both large strings.
    EXPECT_TRUE(obj == eight)
        << "first difference at byte "
        << std::mismatch(obj.begin(), obj.end(), eight.begin(), eight.end()).first - obj.begin();

    // One in every kHiddenEvery triangles is hidden, so the integer division gives the hidden
    // count.
    const int visible = kTriangles - kTriangles / kHiddenEvery;
    const std::vector<std::string> lines = SplitCrLfLines(obj);
    const auto countPrefix = [&lines](const std::string& prefix) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(countPrefix("v "), 3 * visible);
    EXPECT_EQ(countPrefix("vt "), 3 * visible);
    EXPECT_EQ(countPrefix("vn "), visible);
    EXPECT_EQ(countPrefix("f "), visible);
    const std::string n = std::to_string(visible);
    const std::string k = std::to_string(3 * visible);
    // The last face holds the last three vertices and the last normal. With 2 visible triangles it
    // would be f 4/4/2 5/5/2 6/6/2, as in the small store.
    EXPECT_EQ(lines.back(),
              "f " + std::to_string(3 * visible - 2) + "/" + std::to_string(3 * visible - 2) + "/" +
                  n + " " + std::to_string(3 * visible - 1) + "/" +
                  std::to_string(3 * visible - 1) + "/" + n + " " + k + "/" + k + "/" + n);
}

// A name with blanks, quotes, '&', '<', '#', a backslash and UTF-8 goes into the files as it is
// (OBJ and MTL take a name to the end of its line); a line break in it becomes '_' so that
// every statement stays on one line.
TEST(ExportObj, FileNamesStayOnTheirLines)
{
    struct NameCase {
        std::string stem;
        std::string written;
    };
    // The second stem holds a bare LF and a bare CR, and each must be written as '_'.
    const NameCase cases[] = {
        {"my cup \"1\" & <co> #2 \\ caf\xC3\xA9", "my cup \"1\" & <co> #2 \\ caf\xC3\xA9"},
        {"two\nlines\rend", "two_lines_end"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.written);
        TempDir dir;
        const std::string obj =
            ExportAndCheckJob(ObjWriter(true), SmallStore(), dir / (c.stem + ".obj"));
        const std::vector<std::string> objLines = SplitCrLfLines(obj);
        ASSERT_GE(objLines.size(), 2u);
        EXPECT_EQ(objLines[1], "mtllib " + c.written + ".mtl");
        EXPECT_NE(std::find(objLines.begin(), objLines.end(), "usemtl " + c.written),
                  objLines.end());
        const std::vector<std::string> mtlLines =
            SplitCrLfLines(ReadFileBytes(dir / (c.stem + ".mtl")));
        // A textured MTL has nine lines: the blank first line, newmtl, Ka, Kd, Ks, d, Ns, illum
        // and map_Kd. The name lines therefore sit at indexes 1 and 8.
        ASSERT_EQ(mtlLines.size(), 9u);
        EXPECT_EQ(mtlLines[1], "newmtl " + c.written);
        EXPECT_EQ(mtlLines[8], "map_Kd " + c.written + ".jpg");
        // A CR or LF left inside any split line would mean the name broke a statement across
        // lines.
        for (const std::string& line : objLines)
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
}

// The Open Asset Import Library reads the file as other programs will: the right number of
// faces (the hidden ones left out), the material from the MTL file and the texture it names.
TEST(ExportObj, AssimpReadsFacesMaterialAndTexture)
{
    // Probing first lets the test skip, rather than fail, where the tool cannot be started.
    const ToolResult probe = RunTool({"assimp", "version"});
    if (!probe.started)
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    ResourceStore store;
    std::vector<FixtureTriangle> box = ClosedBoxWithHiddenTriangles();
    for (FixtureTriangle& t : box)
        t = WithTexCoords(t, {0, 0, 1, 0, 0, 1});
    SetModelTriangles(store, box);
    store.settings.ColorSettings.Surface = {0.8, 0.6, 0.4, 1, 0.3, 0};
    const std::string stem = "my cup \"1\" & <co> #2 caf\xC3\xA9";
    TempDir dir;
    ExportAndCheckJob(ObjWriter(true), store, dir / (stem + ".obj"));
    WriteFileBytes(dir / (stem + ".jpg"), ""); // the texture's place beside the model

    const ToolResult info = RunTool({"assimp", "info", (dir / (stem + ".obj")).string()});
    ASSERT_TRUE(info.started);
    ASSERT_EQ(info.exitCode, 0) << info.output;
    // Twelve is the face count expected from the visible triangles of
    // ClosedBoxWithHiddenTriangles.
    EXPECT_EQ(NumberAfterLabel(info.output, "Faces:"), 12) << info.output;
    // The material is named after the stem, so assimp lists it in quotes with the property marker.
    EXPECT_NE(info.output.find("'" + stem + "' (prop)"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Texture Refs:\n    '" + stem + ".jpg'"), std::string::npos)
        << info.output;
}

} // namespace
