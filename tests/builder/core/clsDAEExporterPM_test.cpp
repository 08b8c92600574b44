/*
 * Tests the COLLADA exporter by running it through a ModelWriter, which bundles the export
 * function, the file extension, the failure box and the status texts the job must report in order,
 * so that shared helpers can drive it like any other exporter. A small store is exported with and
 * without texture and compared byte for byte with an expected document that is assembled here and
 * converted to CR LF. Further tests cover the empty-visible case, the date-time formatter, the
 * clock stamp, create failure and cancellation, output that does not depend on the thread count,
 * count attributes checked against their data, and percent-encoding of the texture name. Where
 * xmllint or assimp is installed, each also reads the output.
 */
#include "builder/core/clsDAEExporterPM.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <regex>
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

// The clock is fixed so the created and modified stamps can be compared exactly. The last field is
// the zone offset in minutes, so 60 becomes "+01:00", as the FormatIsoDateTime cases show.
LocalDateTime FixedClock()
{
    return {2024, 3, 5, 14, 7, 9, 60};
}

// Adapters with the signature that ModelWriter::run takes. The bool passed on turns the texture
// output on or off, and both use the fixed clock.
Status ExportDaeWithTexture(const fs::path& target, const ResourceStore& store,
                            ExportContext& context)
{
    return ExportDaeWithClock(target, store, context, true, FixedClock);
}

Status ExportDaeWithoutTexture(const fs::path& target, const ResourceStore& store,
                               ExportContext& context)
{
    return ExportDaeWithClock(target, store, context, false, FixedClock);
}

// The status texts keep their trailing spaces. With a texture, "Texture Coords " goes between
// "Normals " and "Indices ", matching the extra map source in the document.
ModelWriter DaeWriter(bool withTexture)
{
    ModelWriter writer;
    writer.run = withTexture ? ExportDaeWithTexture : ExportDaeWithoutTexture;
    writer.extension = ".dae";
    writer.failureBox = "COLLADA File Saving Failed";
    writer.failureIcon = MessageIcon::Error;
    writer.statuses = {"Header ", "Materials ", "Vertices ", "Normals "};
    if (withTexture)
        writer.statuses.push_back("Texture Coords ");
    for (const char* text : {"Indices ", "Closure ", "COLLADA File Export Completed"})
        writer.statuses.push_back(text);
    return writer;
}

// Only the first six of the nine values come from uv, two per corner; the last three are set to 1.
// The expected map array holds only those six values per triangle (stride 2).
FixtureTriangle WithTexCoords(FixtureTriangle t, std::array<double, 6> uv)
{
    t.texCoords = {uv[0], uv[1], uv[2], uv[3], uv[4], uv[5], 1, 1, 1};
    return t;
}

// Two visible triangles around a hidden one, and a visible entry behind the end mark that no
// walk may reach.
ResourceStore SmallStore()
{
    FixtureTriangle first;
    first.corners = {0, 2, 0, 1, 2, 0, 0, 3, 1};
    first.normal = {0, 0, 1};
    FixtureTriangle hidden;
    // The hidden triangle's 9s must never appear in any array, which shows that hidden triangles
    // are skipped rather than written with a flag.
    hidden.corners = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    hidden.normal = {1, 0, 0};
    hidden.visible = false;
    FixtureTriangle second;
    // These corners test number formatting: 1.5e-5 is written as "1.5E-005" and 123456789 as
    // "1.2345679E008", as kPositionsAndNormals expects.
    second.corners = {1.5e-5, -0.0003, 7, 123456789, 2.5, -1, 0, 0, 0};
    second.normal = {0.6, -0.8, 0};
    ResourceStore store;
    SetModelTriangles(store, {WithTexCoords(first, {0, 0.5, 0.25, 0.5, 0, 1}),
                              WithTexCoords(hidden, {9, 9, 9, 9, 9, 9}),
                              WithTexCoords(second, {0.5, 0.25, 0.75, 0.25, 0.5, 0.125})});
    TriangleModel& model = store.model;
    // The expected document holds only six positions and two normals, so none of these 8s, nor the
    // normal {0, 1, 0}, may be written.
    model.ModelVertices.push_back({8, 8, 8, 8, 8, 8, 8, 8, 8});
    model.FaceNormals.push_back({0, 1, 0});
    model.TexCoords.push_back({8, 8, 8, 8, 8, 8, 1, 1, 1});
    model.TriangleInfos.push_back({5, 1});
    return store;
}

// Lines written with '\n' in the test, CR LF in the file.
std::string CrLf(const std::string& text)
{
    // A '\r' is inserted before every '\n' without checking what comes before it, so text that
    // already ends its lines in CR LF would get a doubled CR.
    std::string converted;
    for (const char c : text) {
        if (c == '\n')
            converted += '\r';
        converted += c;
    }
    return converted;
}

// This block is the same in both modes. Trailing spaces, as after "<library_effects>", count in
// the byte-for-byte comparison, and the raw string ends with a newline.
const char* const kMaterials = R"(<library_materials>
<material id="material0" name="material0">
<instance_effect url="#material0-fx"></instance_effect>
</material>
</library_materials>
<library_effects> 
<effect id="material0-fx">
<profile_COMMON>
<newparam sid="texture0-surface">
<surface type="2D">
<init_from>texture0</init_from>
<format>R8G8B8</format> 
</surface>
</newparam>
<newparam sid="texture0-sampler">
<sampler2D>
<source>texture0-surface</source>
<minfilter>LINEAR</minfilter>
<magfilter>LINEAR</magfilter>
</sampler2D>
</newparam>
<technique sid="common">
<blinn> 
<emission>
<color>1 0 0 1</color>
</emission>
<ambient> 
<color>1 0 0 1</color>
</ambient>
<diffuse>
<texture texture="texture0" texcoord="UVSET0"></texture>
</diffuse>
<specular>
<color>1 0 0 1</color>
</specular> 
<shininess> 
<float>0.3</float>
</shininess>
<reflective>
<color>1 0 0 1</color>
</reflective>
<reflectivity>
<float>0.5</float>
</reflectivity>
<transparent>
<color>1 0 0 1</color>
</transparent>
<transparency>
<float>0</float>
</transparency>
<index_of_refraction>
<float>0</float>
</index_of_refraction>
</blinn>
</technique>
</profile_COMMON>
</effect>
</library_effects>
)";

// The positions count of 18 is 2 visible triangles times 9 values, and the accessor count is 18 /
// 3 = 6. The normals hold 2 times 3 values with an accessor count of 2. The mesh is left open
// because the map, vertices and triangles follow in ExpectedDocument.
const char* const kPositionsAndNormals = R"(<library_geometries>
<geometry id="mesh0-lib" name="mesh0">
<mesh>
<source id="mesh0-lib-positions" name="position">
<float_array id="mesh0-lib-positions-array" count="18">
0 2 0 1 2 0 0 3 1 1.5E-005 -0.0003 7 1.2345679E008 2.5 -1 0 0 0 </float_array>
<technique_common>
<accessor count="6" source="#mesh0-lib-positions-array" stride="3">
<param name="X" type="float"/>
<param name="Y" type="float"/>
<param name="Z" type="float"/>
</accessor>
</technique_common>
</source>
<source id="mesh0-lib-normals" name="normal">
<float_array id="mesh0-lib-normals-array" count="6">
0 0 1 0.6 -0.8 0 </float_array>
<technique_common>
<accessor count="2" source="#mesh0-lib-normals-array" stride="3">
<param name="X" type="float"/>
<param name="Y" type="float"/>
<param name="Z" type="float"/>
</accessor>
</technique_common>
</source>
)";

std::string ExpectedDocument(bool withTexture)
{
    // The authoring-tool line embeds kMakerWebHost, so the expected text follows that constant.
    // Both stamps come from FixedClock.
    std::string text = std::string(R"(<COLLADA version="1.4.1">
<asset>
<contributor>
<author>Harbelt</author>
<authoring_tool>Harbelt | Pelmora 3D Builder v2 )") +
                       kMakerWebHost + R"(</authoring_tool>
</contributor>
<up_axis>Y_UP</up_axis>
<created>2024-03-05T14:07:09+01:00</created>
<modified>2024-03-05T14:07:09+01:00</modified>
</asset>
)";
    // Without a texture the images library is an empty element. With one, init_from is the
    // target's stem plus ".jpg", so "cup.dae" gives "cup.jpg".
    text += withTexture ? R"(<library_images>
<image id="texture0" name="texture0">
<init_from>cup.jpg</init_from>
</image>
</library_images>
)"
                        : "<library_images/>\n";
    text += kMaterials;
    text += kPositionsAndNormals;
    if (withTexture) {
        // The 12 map values are 2 triangles times 3 corners times 2, with the hidden triangle left
        // out.
        text += R"(<source id="mesh0-lib-map" name="map">
<float_array id="mesh0-lib-map-array" count="12">
0 0.5 0.25 0.5 0 1 0.5 0.25 0.75 0.25 0.5 0.125 </float_array>
<technique_common>
<accessor count="6" source="#mesh0-lib-map-array" stride="2">
<param name="U" type="float"></param>
<param name="V" type="float"></param>
</accessor>
</technique_common>
</source>
)";
    }
    text += R"(<vertices id="mesh0-lib-vertices">
<input semantic="POSITION" source="#mesh0-lib-positions"/>
</vertices>
)";
    // With a texture each corner writes its position index, normal index and texcoord index, so
    // corner k of visible triangle t gives "k t k". For example, the second triangle's first
    // corner is "3 1 3". Without a texture only the pairs remain. The inputs also differ in form:
    // explicit closing tags in one mode and self-closing in the other.
    text += withTexture ? R"(<triangles count="2" material="material0">
<input offset="0" semantic="VERTEX" source="#mesh0-lib-vertices"></input>
<input offset="1" semantic="NORMAL" source="#mesh0-lib-normals"></input>
<input offset="2" semantic="TEXCOORD" source="#mesh0-lib-map"></input>
<p>
0 0 0 1 0 1 2 0 2 3 1 3 4 1 4 5 1 5 </p>
)"
                        : R"(<triangles count="2">
<input offset="0" semantic="VERTEX" source="#mesh0-lib-vertices"/>
<input offset="1" semantic="NORMAL" source="#mesh0-lib-normals"/>
<p>
0 0 1 0 2 0 3 1 4 1 5 1 </p>
)";
    text += R"(</triangles>
</mesh>
</geometry>
</library_geometries>
<library_visual_scenes>
<visual_scene id="VisualSceneNode" name="VisualScene">
<node id="node" name="node">
<instance_geometry url="#mesh0-lib">
<bind_material>
<technique_common>
<instance_material symbol="material0" target="#material0">
)";
    if (withTexture)
        text +=
            R"(<bind_vertex_input semantic="UVSET0" input_semantic="TEXCOORD"></bind_vertex_input>
)";
    text += R"(</instance_material>
</technique_common>
</bind_material>
</instance_geometry>
</node>
</visual_scene>
</library_visual_scenes>
<scene>
<instance_visual_scene url="#VisualSceneNode"/>
</scene>
</COLLADA>
)";
    return CrLf(text);
}

class DaeLayoutTest : public ::testing::TestWithParam<bool> {};

// The text returned by ExportAndCheckJob must equal the whole expected document, including the CR
// LF endings.
TEST_P(DaeLayoutTest, WritesVisibleTrianglesByteForByte)
{
    const bool withTexture = GetParam();
    TempDir dir;
    EXPECT_EQ(ExportAndCheckJob(DaeWriter(withTexture), SmallStore(), dir / "cup.dae"),
              ExpectedDocument(withTexture));
}

INSTANTIATE_TEST_SUITE_P(TextureOnOff, DaeLayoutTest, ::testing::Bool(),
                         (CaseNameOfBool{"WithTexture", "WithoutTexture"}));

TEST(ExportDae, ModelWithoutVisibleTrianglesGivesZeroCountsAndEmptyDataLines)
{
    ResourceStore allHidden = SmallStore();
    // Clearing Visible on every entry, including the one past the end mark, leaves nothing to
    // write.
    for (TriangleInfo& info : allHidden.model.TriangleInfos)
        info.Visible = 0;
    TempDir dir;
    const std::vector<std::string> lines =
        SplitCrLfLines(ExportAndCheckJob(DaeWriter(true), allHidden, dir / "cup.dae"));
    for (const char* line : {R"(<float_array id="mesh0-lib-positions-array" count="0">)",
                             R"(<float_array id="mesh0-lib-normals-array" count="0">)",
                             R"(<float_array id="mesh0-lib-map-array" count="0">)",
                             R"(<triangles count="0" material="material0">)"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    // Three empty data lines (positions, normals and map) each consist of the closing tag alone.
    // The index data is the single "</p>" line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "</float_array>"), 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "</p>"), 1);
}

TEST(FormatIsoDateTime, WritesDateTimeWithZoneOffset)
{
    struct Case {
        LocalDateTime time;
        const char* text;
    };
    // The later cases cover a seconds value of 60 with a zero offset ("+00:00"), a negative offset
    // of -330 minutes ("-05:30"), a three-digit year padded to four digits, and an offset of 345
    // minutes ("+05:45").
    const Case cases[] = {
        {{2024, 3, 5, 14, 7, 9, 60}, "2024-03-05T14:07:09+01:00"},
        {{1999, 12, 31, 23, 59, 60, 0}, "1999-12-31T23:59:60+00:00"},
        {{2031, 1, 2, 3, 4, 5, -330}, "2031-01-02T03:04:05-05:30"},
        {{987, 6, 7, 8, 9, 10, 345}, "0987-06-07T08:09:10+05:45"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatIsoDateTime(c.time), c.text);
}

TEST(ExportDae, StampsTheCurrentTimeInTheDateTimeForm)
{
    TempDir dir;
    ExportRun run;
    ASSERT_TRUE(ExportDae(dir / "cup.dae", SmallStore(), run.context, false).ok);
    const std::string text = ReadFileBytes(dir / "cup.dae");
    // Only the form is checked here because the real clock is used. The \1 backreference makes the
    // closing tag match the opening one, and CR LF must follow.
    const std::regex stamp(
        R"(<(created|modified)>\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d</\1>\r\n)");
    EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), stamp),
                            std::sregex_iterator()),
              2);
}

TEST(ExportDae, CreateFailuresShowTheBoxAndLeaveNoTrace)
{
    ExpectCreateFailuresLeaveNoTrace(DaeWriter(true), SmallStore());
}

class DaeCancelTest : public ::testing::TestWithParam<int> {};

TEST_P(DaeCancelTest, LeavesTheOldFileAsItWas)
{
    // The parameter picks the point at which the job is cancelled.
    ExpectCancelKeepsTarget(DaeWriter(true), SmallStore(), GetParam());
}

// Before the job, after the header, and in a later step.
INSTANTIATE_TEST_SUITE_P(CancelPoints, DaeCancelTest, ::testing::Values(0, 1, 4),
                         CaseNameOfNumber{"AfterProgressCall"});

// The numbers of one data line, for checking counts against what follows them.
std::size_t CountItems(const std::string& line, const std::string& closing)
{
    // The closing suffix is cut off by length without checking its text, and then each maximal run
    // of non-space characters counts as one item. For example, "0 2 0 </float_array>" gives 3. An
    // empty line, such as lineAfter returns when a header is missing, gives 0.
    std::size_t items = 0;
    bool inItem = false;
    for (const char c : line.substr(0, line.size() - closing.size())) {
        if (c == ' ') {
            inItem = false;
        } else if (!inItem) {
            inItem = true;
            ++items;
        }
    }
    return items;
}

// A big model with hidden triangles: the same bytes on one and on eight threads, and every
// count attribute matches the data that follows it.
TEST(ExportDae, SameBytesOnOneAndEightThreadsAndCountsMatchTheData)
{
    // More than three times kExportChunkItems, so the export splits work across several chunks. A
    // mix-up between chunks would change the bytes.
    constexpr int kTriangles = 3 * static_cast<int>(kExportChunkItems) + 1234;
    constexpr int kHiddenEvery = 4;
    ResourceStore store;
    std::vector<FixtureTriangle> triangles = VariedTriangles(kTriangles, kHiddenEvery);
    for (std::size_t t = 0; t < triangles.size(); ++t)
        triangles[t] = WithTexCoords(triangles[t], {0, 0.25, 0.5, 0.75, 1, 0.125});
    SetModelTriangles(store, triangles);
    // Same file name in two folders: the texture's name goes into the file.
    TempDir oneThread;
    TempDir eightThreads;
    const std::string text = ExportAndCheckJob(DaeWriter(true), store, oneThread / "m.dae", 1);
    const std::string eight = ExportAndCheckJob(DaeWriter(true), store, eightThreads / "m.dae", 8);
    // Only the offset of the first differing byte is reported, not both large texts.
    EXPECT_TRUE(text == eight)
        << "first difference at byte "
        << std::mismatch(text.begin(), text.end(), eight.begin(), eight.end()).first - text.begin();

    // c is the number of visible triangles, assuming one in every kHiddenEvery is hidden, which
    // gives kTriangles / kHiddenEvery rounded down.
    const std::size_t c = kTriangles - kTriangles / kHiddenEvery;
    const std::vector<std::string> lines = SplitCrLfLines(text);
    const auto lineAfter = [&lines](const std::string& line) {
        const auto at = std::find(lines.begin(), lines.end(), line);
        // An empty string means the header is missing or is the last line, and CountItems then
        // yields 0, which fails the check.
        return at == lines.end() || at + 1 == lines.end() ? std::string() : *(at + 1);
    };
    const std::string cs = std::to_string(c);
    EXPECT_EQ(CountItems(lineAfter(R"(<float_array id="mesh0-lib-positions-array" count=")" +
                                   std::to_string(9 * c) + "\">"),
                         "</float_array>"),
              9 * c);
    EXPECT_EQ(CountItems(lineAfter(R"(<float_array id="mesh0-lib-normals-array" count=")" +
                                   std::to_string(3 * c) + "\">"),
                         "</float_array>"),
              3 * c);
    EXPECT_EQ(CountItems(lineAfter(R"(<float_array id="mesh0-lib-map-array" count=")" +
                                   std::to_string(6 * c) + "\">"),
                         "</float_array>"),
              6 * c);
    const std::string indices = lineAfter("<p>");
    // Nine numbers per visible triangle: three corners, each with a position, a normal and a
    // texcoord index.
    EXPECT_EQ(CountItems(indices, "</p>"), 9 * c);
    // The last written triangle has ordinal c - 1 and owns positions 3c - 3 .. 3c - 1.
    const std::string k = std::to_string(3 * c - 1);
    EXPECT_TRUE(indices.ends_with(" " + k + " " + std::to_string(c - 1) + " " + k + " </p>"))
        << indices.substr(indices.size() - 60);
    // The accessor counts are element counts, not value counts. Positions give 9c / 3 = 3c,
    // normals c, and map entries 6c / 2 = 3c.
    for (const std::string& accessor :
         {R"(<accessor count=")" + std::to_string(3 * c) +
              R"(" source="#mesh0-lib-positions-array" stride="3">)",
          R"(<accessor count=")" + cs + R"(" source="#mesh0-lib-normals-array" stride="3">)",
          R"(<accessor count=")" + std::to_string(3 * c) +
              R"(" source="#mesh0-lib-map-array" stride="2">)",
          R"(<triangles count=")" + cs + R"(" material="material0">)"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), accessor), lines.end()) << accessor;
}

// init_from is a URI in an XML element: any file name becomes a percent-encoded ASCII segment.
TEST(ExportDae, TextureReferenceIsAnEncodedUri)
{
    struct NameCase {
        std::string stem;
        std::string initFrom;
    };
    // The first case covers space, double quote, ampersand, angle brackets, hash and backslash,
    // plus a two-byte UTF-8 character encoded byte by byte. The second covers LF, CR, a lone 0xFF
    // byte and an apostrophe.
    const NameCase cases[] = {
        {"my cup \"1\" & <co> #2 \\ caf\xC3\xA9",
         "my%20cup%20%221%22%20%26%20%3Cco%3E%20%232%20%5C%20caf%C3%A9.jpg"},
        {"two\nlines\r\xFF'", "two%0Alines%0D%FF%27.jpg"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.initFrom);
        TempDir dir;
        const std::vector<std::string> lines = SplitCrLfLines(
            ExportAndCheckJob(DaeWriter(true), SmallStore(), dir / (c.stem + ".dae")));
        EXPECT_NE(
            std::find(lines.begin(), lines.end(), "<init_from>" + c.initFrom + "</init_from>"),
            lines.end());
    }
}

// The box model written both ways, under a name full of characters XML and URIs reserve.
fs::path WriteBox(const TempDir& dir, bool withTexture)
{
    ResourceStore store;
    // Every triangle gets the same unit UV triangle, and assimp later expects 12 faces, so only
    // the box's visible triangles are written.
    std::vector<FixtureTriangle> box = ClosedBoxWithHiddenTriangles();
    for (FixtureTriangle& t : box)
        t = WithTexCoords(t, {0, 0, 1, 0, 0, 1});
    SetModelTriangles(store, box);
    const fs::path target = dir / "my cup \"1\" & <co> #2 caf\xC3\xA9.dae";
    ExportAndCheckJob(DaeWriter(withTexture), store, target);
    return target;
}

// No copy of the COLLADA 1.4.1 schema is installed on our machines (and tests never download
// one), so xmllint checks that the document is well-formed XML.
TEST(ExportDae, XmllintFindsWellFormedXml)
{
    if (!RunTool({"xmllint", "--version"}).started)
        GTEST_SKIP() << "xmllint (package libxml2-utils) is not installed";
    for (const bool withTexture : {false, true}) {
        SCOPED_TRACE(withTexture ? "with texture" : "without texture");
        TempDir dir;
        const fs::path target = WriteBox(dir, withTexture);
        // --nonet keeps xmllint from fetching anything, and --noout suppresses the document, so
        // any output is a diagnostic.
        const ToolResult result = RunTool({"xmllint", "--noout", "--nonet", target.string()});
        ASSERT_TRUE(result.started);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(result.output, "");
    }
}

TEST(ExportDae, AssimpReadsTheVisibleFaces)
{
    if (!RunTool({"assimp", "version"}).started)
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    for (const bool withTexture : {false, true}) {
        SCOPED_TRACE(withTexture ? "with texture" : "without texture");
        TempDir dir;
        const fs::path target = WriteBox(dir, withTexture);
        const ToolResult info = RunTool({"assimp", "info", target.string()});
        ASSERT_TRUE(info.started);
        ASSERT_EQ(info.exitCode, 0) << info.output;
        // Twelve faces shows the hidden triangles stayed out of the file as read back.
        EXPECT_EQ(NumberAfterLabel(info.output, "Faces:"), 12) << info.output;
        if (withTexture) {
            // The reader decodes the URI back to the picture's file name.
            EXPECT_NE(info.output.find("my cup \"1\" & <co> #2 caf\xC3\xA9.jpg"), std::string::npos)
                << info.output;
        }
    }
}

} // namespace
