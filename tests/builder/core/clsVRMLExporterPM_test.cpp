/*
 * Checks the VRML 2.0 exporter with and without a texture. The file has a header comment naming
 * the file, a material built from the surface colour, and an IndexedFaceSet. Its indices, points,
 * face normals and optional texture coordinates come only from visible triangles before the end
 * mark. A byte-exact expected file is assembled from Lines pieces. Further tests cover the commas
 * between list items, transparency, empty models, failure and cancel handling, thread-independent
 * output, awkward file names, and reading the file with an external converter.
 */
#include "builder/core/clsVRMLExporterPM.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "builder/core/clsTextEscaping.h"
#include "common/MakerInfo.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

namespace {

namespace fs = std::filesystem;

// Adapter with the texture flag set, matching the three-argument form that the writer's run field
// holds.
Status ExportVrmlWithTexture(const fs::path& target, const ResourceStore& store,
                             ExportContext& context)
{
    return ExportVrml(target, store, context, true);
}

Status ExportVrmlWithoutTexture(const fs::path& target, const ResourceStore& store,
                                ExportContext& context)
{
    return ExportVrml(target, store, context, false);
}

ModelWriter VrmlWriter(bool withTexture)
{
    ModelWriter writer;
    writer.run = withTexture ? ExportVrmlWithTexture : ExportVrmlWithoutTexture;
    writer.extension = ".wrl";
    writer.failureBox = "VRML File Saving Failed";
    writer.failureIcon = MessageIcon::Error;
    // The status list follows the export's steps; the texture coordinate step appears only with a
    // texture, between normals and closure.
    writer.statuses = {"Header ", "Materials ", "Indices ", "Vertices ", "Normals "};
    if (withTexture)
        writer.statuses.push_back("Texture Coords ");
    writer.statuses.push_back("Closure ");
    writer.statuses.push_back("WRL File Export Completed");
    return writer;
}

FixtureTriangle WithTexCoords(FixtureTriangle t, std::array<double, 6> uv)
{
    // The six values are three u v corner pairs, as the expected texCoord lists show; the last
    // three entries are set to 1.
    t.texCoords = {uv[0], uv[1], uv[2], uv[3], uv[4], uv[5], 1, 1, 1};
    return t;
}

// Two visible triangles around a hidden one, and a visible entry behind the end mark that no
// walk may reach. `lastHidden` adds a hidden triangle as the last entry of the list.
ResourceStore SmallStore(bool lastHidden = false)
{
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
    std::vector<FixtureTriangle> triangles = {
        WithTexCoords(first, {0, 0.5, 0.25, 0.5, 0, 1}), WithTexCoords(hidden, {9, 9, 9, 9, 9, 9}),
        WithTexCoords(second, {0.5, 0.25, 0.75, 0.25, 0.5, 0.125})};
    if (lastHidden)
        triangles.push_back(WithTexCoords(hidden, {9, 9, 9, 9, 9, 9}));
    ResourceStore store;
    SetModelTriangles(store, triangles);
    TriangleModel& model = store.model;
    // Entry beyond the end mark; its eights must never reach the output.
    model.ModelVertices.push_back({8, 8, 8, 8, 8, 8, 8, 8, 8});
    model.FaceNormals.push_back({0, 1, 0});
    model.TexCoords.push_back({8, 8, 8, 8, 8, 8, 1, 1, 1});
    model.TriangleInfos.push_back({5, 1});
    // The first three components print as diffuseColor with all their digits. The fourth, 0.75,
    // gives transparency 1 - 0.75 = 0.25.
    store.settings.ColorSettings.Surface = {0.123456789012, 0.5, 1, 0.75, 0.3, 0};
    return store;
}

// Every line, the last included, ends in CRLF.
std::string Lines(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string ExpectedFile(bool withTexture)
{
    // The second line carries only the file name, not its folder, which is why the thread test can
    // compare whole files.
    std::string text = Lines({
        "#VRML V2.0 utf8",
        std::string("# cup.wrl Created with Pelmora 3D Circumference Scanner V2, ") + kMakerWebHost,
        "Background",
        "{",
        "skyColor [ 0.3 0.3 0.3 ]",
        "}",
        "Shape",
        "{",
        "appearance Appearance",
        "{",
        "material Material",
        "{",
        "ambientIntensity 0.35",
        "diffuseColor 0.123456789012 0.5 1",
        "specularColor 0.5 0.5 0.5",
        "emissiveColor 0 0 0",
        "shininess 0.2",
        "transparency 0.25",
        "}",
    });
    // The texture url is the file stem with .jpg appended.
    if (withTexture)
        text += Lines({"texture ImageTexture", "{url \"cup.jpg\"}"});
    // Visible triangles get consecutive indices, three per face with -1 after each, and every item
    // except a list's last ends in a comma. The hidden entry and the entry past the end mark write
    // nothing, which leaves six points, two face normals (normalPerVertex FALSE) and six texture
    // pairs.
    text += Lines({
        "}",
        "geometry IndexedFaceSet",
        "{",
        "ccw    TRUE",
        "convex TRUE",
        "solid  FALSE",
        "normalPerVertex FALSE",
        "coordIndex",
        "[",
        "0, 1, 2, -1,",
        "3, 4, 5, -1",
        "]",
        "coord Coordinate",
        "{",
        "point",
        "[",
        "0 2 0,",
        "1 2 0,",
        "0 3 1,",
        "1.5E-005 -0.0003 7,",
        "1.2345679E008 2.5 -1,",
        "0 0 0",
        "]",
        "}",
        "normal Normal",
        "{",
        "vector",
        "[",
        "0 0 1,",
        "0.6 -0.8 0",
        "]",
        "}",
    });
    if (withTexture) {
        text += Lines({"texCoord TextureCoordinate", "{", "point", "[", "0 0.5,", "0.25 0.5,",
                       "0 1,", "0.5 0.25,", "0.75 0.25,", "0.5 0.125", "]", "}"});
    }
    text += Lines({"}", "}"});
    return text;
}

class VrmlLayoutTest : public ::testing::TestWithParam<bool> {};

TEST_P(VrmlLayoutTest, WritesVisibleTrianglesByteForByte)
{
    const bool withTexture = GetParam();
    TempDir dir;
    const std::string text =
        ExportAndCheckJob(VrmlWriter(withTexture), SmallStore(), dir / "cup.wrl");
    EXPECT_EQ(text, ExpectedFile(withTexture));
    // Without a texture, neither node may appear anywhere in the file.
    if (!withTexture) {
        EXPECT_EQ(text.find("ImageTexture"), std::string::npos);
        EXPECT_EQ(text.find("TextureCoordinate"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(TextureOnOff, VrmlLayoutTest, ::testing::Bool(),
                         (CaseNameOfBool{"WithTexture", "WithoutTexture"}));

// Only items written for the entry right before the end mark lose their comma; when that entry
// is hidden, the last written items keep theirs.
TEST(ExportVrml, HiddenLastEntryLeavesTheCommasOfTheWrittenItems)
{
    TempDir dir;
    const std::vector<std::string> lines =
        SplitCrLfLines(ExportAndCheckJob(VrmlWriter(true), SmallStore(true), dir / "cup.wrl"));
    // These are the last items of the coordIndex, point, vector and texCoord lists.
    for (const char* item : {"3, 4, 5, -1,", "0 0 0,", "0.6 -0.8 0,", "0.5 0.125,"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), item), lines.end()) << item;
}

TEST(ExportVrml, TransparencyIsOneMinusTheSurfaceAlpha)
{
    struct Case {
        double alpha;
        const char* line;
    };
    // The 0.7 case checks rounding: 1 - 0.7 in binary floating point is 0.30000000000000004, and
    // the file must still say 0.3.
    const Case cases[] = {{1.0, "transparency 0"},
                          {0.75, "transparency 0.25"},
                          {0.7, "transparency 0.3"},
                          {0.0, "transparency 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ResourceStore store = SmallStore();
        store.settings.ColorSettings.Surface.Alpha = c.alpha;
        TempDir dir;
        const std::vector<std::string> lines =
            SplitCrLfLines(ExportAndCheckJob(VrmlWriter(false), store, dir / "cup.wrl"));
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end());
    }
}

TEST(ExportVrml, ModelWithoutVisibleTrianglesGivesEmptyLists)
{
    ResourceStore allHidden = SmallStore();
    // With every entry hidden, each list opens and closes with nothing between, including the
    // texture list.
    for (TriangleInfo& info : allHidden.model.TriangleInfos)
        info.Visible = 0;
    TempDir dir;
    const std::string text = ExportAndCheckJob(VrmlWriter(true), allHidden, dir / "cup.wrl");
    for (const char* empty :
         {"coordIndex\r\n[\r\n]\r\n", "point\r\n[\r\n]\r\n}\r\nnormal Normal",
          "vector\r\n[\r\n]\r\n}\r\ntexCoord", "point\r\n[\r\n]\r\n}\r\n}\r\n}\r\n"})
        EXPECT_NE(text.find(empty), std::string::npos) << empty;
}

TEST(ExportVrml, CreateFailuresShowTheBoxAndLeaveNoTrace)
{
    ExpectCreateFailuresLeaveNoTrace(VrmlWriter(true), SmallStore());
}

class VrmlCancelTest : public ::testing::TestWithParam<int> {};

TEST_P(VrmlCancelTest, LeavesTheOldFileAsItWas)
{
    ExpectCancelKeepsTarget(VrmlWriter(true), SmallStore(), GetParam());
}

// Before the job, after the header, and in a later step.
INSTANTIATE_TEST_SUITE_P(CancelPoints, VrmlCancelTest, ::testing::Values(0, 1, 4),
                         CaseNameOfNumber{"AfterProgressCall"});

TEST(ExportVrml, SameBytesOnOneAndEightThreadsAcrossSeveralChunks)
{
    constexpr int kTriangles = 3 * static_cast<int>(kExportChunkItems) + 1234;
    ResourceStore store;
    std::vector<FixtureTriangle> triangles = VariedTriangles(kTriangles, 5);
    // Each triangle's last texture value is its own index, so a triangle written out of place or
    // twice changes the bytes.
    for (std::size_t t = 0; t < triangles.size(); ++t)
        triangles[t] =
            WithTexCoords(triangles[t], {0.125, 0.25, 0.5, 0.75, 1, static_cast<double>(t)});
    SetModelTriangles(store, triangles);
    // Same file name in two folders: the name itself goes into the file.
    TempDir oneThread;
    TempDir eightThreads;
    const std::string one = ExportAndCheckJob(VrmlWriter(true), store, oneThread / "m.wrl", 1);
    const std::string eight = ExportAndCheckJob(VrmlWriter(true), store, eightThreads / "m.wrl", 8);
    // On a difference, mismatch reports the offset of the first byte that differs.
    EXPECT_TRUE(one == eight)
        << "first difference at byte "
        << std::mismatch(one.begin(), one.end(), eight.begin(), eight.end()).first - one.begin();
    // The last entry is visible: its items close the lists without a comma.
    EXPECT_NE(one.find("-1\r\n]\r\n"), std::string::npos);
}

// The name goes into a comment, which must stay one UTF-8 line, and into the texture's url, a
// URI inside a string, which is percent-encoded.
TEST(ExportVrml, FileNamesKeepTheFileWellFormed)
{
    struct NameCase {
        std::string stem;
        std::string comment; // the name as the comment shows it
        std::string url;
    };
    // The comment keeps quotes, backslash and UTF-8 as they are, but turns the line feed, the
    // carriage return and the invalid byte 0xFF into '?'. The url percent-encodes each of those
    // bytes.
    const NameCase cases[] = {
        {"my cup \"1\" & <co> #2 \\ caf\xC3\xA9", "my cup \"1\" & <co> #2 \\ caf\xC3\xA9.wrl",
         "my%20cup%20%221%22%20%26%20%3Cco%3E%20%232%20%5C%20caf%C3%A9.jpg"},
        {"two\nlines\r\xFFx", "two?lines??x.wrl", "two%0Alines%0D%FFx.jpg"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.url);
        TempDir dir;
        const std::vector<std::string> lines = SplitCrLfLines(
            ExportAndCheckJob(VrmlWriter(true), SmallStore(), dir / (c.stem + ".wrl")));
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], "# " + c.comment +
                                " Created with Pelmora 3D Circumference Scanner V2, " +
                                kMakerWebHost);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "{url \"" + c.url + "\"}"), lines.end());
        // After splitting on CRLF, no line may hold a lone CR or LF.
        for (const std::string& line : lines)
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
}

// The Castle Game Engine's converter reads the file as a VRML browser does; it reports
// problems as warnings and still exits with 0, so its messages are what counts.
TEST(ExportVrml, TovrmlxReadsTheFileWithoutComplaint)
{
    if (!RunTool({"tovrmlx3d", "--version"}).started)
        GTEST_SKIP() << "tovrmlx3d (package view3dscene) is not installed";
    ResourceStore store;
    std::vector<FixtureTriangle> box = ClosedBoxWithHiddenTriangles();
    // Every box face gets the same texture corners, so the texCoord list is filled.
    for (FixtureTriangle& t : box)
        t = WithTexCoords(t, {0, 0, 1, 0, 0, 1});
    SetModelTriangles(store, box);
    // Alpha 1 gives transparency 0, an opaque material.
    store.settings.ColorSettings.Surface = {0.8, 0.6, 0.4, 1, 0.3, 0};
    for (const bool withTexture : {false, true}) {
        SCOPED_TRACE(withTexture ? "with texture" : "without texture");
        TempDir dir;
        // No '#' here: the converter cuts its own argument at one, even percent-encoded.
        const fs::path target = dir / "my cup \"1\" & <co> \\ caf\xC3\xA9.wrl";
        ExportAndCheckJob(VrmlWriter(withTexture), store, target);
        // The converter takes a URL, in which '#' would start a fragment.
        std::string url = "file://";
        for (const fs::path& part : target.relative_path())
            url += "/" + PercentEncodeUriSegment(part.string());
        const ToolResult result = RunTool({"tovrmlx3d", url});
        ASSERT_TRUE(result.started);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(result.output.find("Warning"), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("Error"), std::string::npos) << result.output;
        // The converter writes the face set again: one ", -1" per face it read (numbers of
        // points and normals are separated by blanks only).
        std::size_t faces = 0;
        // Each match moves the search four bytes on, the length of ", -1", so matches are counted
        // without overlap.
        for (std::size_t at = result.output.find(", -1"); at != std::string::npos;
             at = result.output.find(", -1", at + 4))
            ++faces;
        // Twelve faces: the box's visible triangles and nothing else.
        EXPECT_EQ(faces, 12u) << result.output;
        if (withTexture) {
            // The converter writes the texture url back out; the expected form is the name
            // percent-encoded byte by byte.
            EXPECT_NE(
                result.output.find("my%20cup%20%221%22%20%26%20%3Cco%3E%20%5C%20caf%C3%A9.jpg"),
                std::string::npos)
                << result.output;
        }
    }
}

} // namespace
