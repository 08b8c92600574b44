/*
 * Checks the RIB exporter. Its scene has a fixed 16-line header whose Display request names the
 * target path plus .tif, then one Polygon line per visible triangle with its corners and face
 * normal, then four closing lines. Byte-exact tests use a small hand-built model. CheckRibSyntax,
 * a small tokenizer in this file, confirms that files with awkward names and large models still
 * parse as balanced RIB with correctly escaped strings. Further tests cover failed creation,
 * cancelling at several progress calls, and identical output from one and eight threads.
 */
#include "builder/core/clsRIBExporterPM.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

namespace {

namespace fs = std::filesystem;

// Builds the writer description field by field; unlike the RAW and STL writers, it expects an
// error icon on failure.
ModelWriter RibWriter()
{
    ModelWriter writer;
    writer.run = ExportRib;
    writer.extension = ".rib";
    writer.failureBox = "RIB File Export Failed";
    writer.failureIcon = MessageIcon::Error;
    writer.statuses = {"Header ", "Vertices ", "RIB File Export Completed"};
    return writer;
}

// Two visible triangles around a hidden one, and a visible entry behind the end mark that no
// walk may reach.
ResourceStore SmallStore()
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
    ResourceStore store;
    SetModelTriangles(store, {first, hidden, second});
    TriangleModel& model = store.model;
    // This entry is appended after the model's own entries. Its eights would show up in the output
    // if a walk went past the end mark, and no expected text contains them.
    model.ModelVertices.push_back({8, 8, 8, 8, 8, 8, 8, 8, 8});
    model.FaceNormals.push_back({0, 1, 0});
    model.TexCoords.push_back({});
    model.TriangleInfos.push_back({5, 1});
    // Only the first three components reach the file, printed in short form as the Color and
    // specularcolor values 0.25 0.5 1.
    store.settings.ColorSettings.Surface = {0.25, 0.5, 1, 0.5, 0.3, 0};
    return store;
}

// Returns sixteen lines. Only the Display name changes between tests; the light and transform
// values are fixed text.
std::vector<std::string> HeaderLines(const std::string& displayName)
{
    return {
        "FrameBegin 1",
        "Display \"" + displayName + "\" \"file\" \"rgba\"",
        "Declare \"bgcolor\" \"uniform color\"",
        "PixelSamples 2 2",
        "Projection \"perspective\" \"fov\" [30.000000]",
        "Identity",
        "Orientation \"rh\"",
        "WorldBegin",
        "LightSource \"ambientlight\" 1",
        "LightSource \"distantlight\" 2 \"intensity\" [1.000000] \"lightcolor\" [1.000000 "
        "1.000000 1.000000] \"from\" [-381.112739 353.483475 809.440991] \"to\" [0.094994 "
        "0.500000 0.035900]",
        "AttributeBegin",
        "TransformBegin",
        "Opacity [1.000000 1.000000 1.000000]",
        "Color [0.25 0.5 1]",
        "Surface \"plastic\" \"Ka\" [0.000000] \"Kd\" [1.000000] \"Ks\" [0.000000] \"roughness\" "
        "[1.000000] \"specularcolor\" [0.25 0.5 1]",
        "ConcatTransform [1.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 "
        "0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 0.000000 1.000000 ]",
    };
}

// Closes the blocks opened in the header, in reverse order: Transform, Attribute, World, Frame.
const std::vector<std::string> kClosingLines = {"TransformEnd", "AttributeEnd", "WorldEnd",
                                                "FrameEnd"};

// Takes the first list by value so appending the second does not touch the caller's vector. Every
// line, the last included, ends in CRLF.
std::string Join(std::vector<std::string> lines, const std::vector<std::string>& more)
{
    lines.insert(lines.end(), more.begin(), more.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

TEST(ExportRib, WritesVisibleTrianglesByteForByte)
{
    TempDir dir;
    const fs::path target = dir / "cup.rib";
    // The Display name is the full target path, not just the file name, with .tif appended.
    std::vector<std::string> expected = HeaderLines(target.string() + ".tif");
    // Each visible triangle becomes one line: nine corner numbers, then its face normal, with a
    // space before each closing bracket. The hidden entry between the two triangles writes
    // nothing.
    expected.push_back("Polygon \"P\" [0 2 0 1 2 0 0 3 1 ] \"N\" [0 0 1 ]");
    // Uses the same number format as the other exporters: 1.5e-5 as 1.5E-005 and 123456789 as
    // 1.2345679E008.
    expected.push_back(
        "Polygon \"P\" [1.5E-005 -0.0003 7 1.2345679E008 2.5 -1 0 0 0 ] \"N\" [0.6 -0.8 0 ]");
    EXPECT_EQ(ExportAndCheckJob(RibWriter(), SmallStore(), target), Join(expected, kClosingLines));
}

TEST(ExportRib, ModelWithoutVisibleTrianglesGivesHeaderAndClosingLines)
{
    ResourceStore allHidden = SmallStore();
    // Every entry is hidden, including the one beyond the end mark, so only the header and closing
    // lines remain.
    for (TriangleInfo& info : allHidden.model.TriangleInfos)
        info.Visible = 0;
    TempDir dir;
    const fs::path target = dir / "cup.rib";
    EXPECT_EQ(ExportAndCheckJob(RibWriter(), allHidden, target),
              Join(HeaderLines(target.string() + ".tif"), kClosingLines));
}

TEST(ExportRib, CreateFailuresShowTheBoxAndLeaveNoTrace)
{
    ExpectCreateFailuresLeaveNoTrace(RibWriter(), SmallStore());
}

class RibCancelTest : public ::testing::TestWithParam<int> {};

TEST_P(RibCancelTest, LeavesTheOldFileAsItWas)
{
    // Each parameter is the progress call after which the helper cancels; the target file must
    // come through unchanged.
    ExpectCancelKeepsTarget(RibWriter(), SmallStore(), GetParam());
}

// Before the job, after the header, and during the polygons.
INSTANTIATE_TEST_SUITE_P(CancelPoints, RibCancelTest, ::testing::Values(0, 1, 2),
                         CaseNameOfNumber{"AfterProgressCall"});

// What the syntax check found: the problem (empty when none) and the strings it decoded.
struct RibCheck {
    std::string problem;
    std::vector<std::string> strings;
    // Counts the Polygon requests met, so a test can compare it with the number of visible
    // triangles.
    std::size_t polygons = 0;
};

// A small RIB reader: every token is a known request name, a number, a '[' ... ']' array (not
// nested) or a string in double quotes with C escapes; Begin and End requests pair up in order.
RibCheck CheckRibSyntax(const std::string& text)
{
    // Only the requests the exporter writes are accepted, so any other word fails the check.
    static const std::set<std::string> kRequests = {
        "FrameBegin",  "FrameEnd",       "Display",      "Declare",         "PixelSamples",
        "Projection",  "Identity",       "Orientation",  "WorldBegin",      "WorldEnd",
        "LightSource", "AttributeBegin", "AttributeEnd", "TransformBegin",  "TransformEnd",
        "Opacity",     "Color",          "Surface",      "ConcatTransform", "Polygon"};
    RibCheck check;
    std::vector<std::string> blocks;
    bool inArray = false;
    std::size_t i = 0;
    // Records the byte offset where checking stopped and returns a copy of the check, so every
    // early return carries its problem text.
    const auto fail = [&check, &i](const std::string& what) {
        check.problem = what + " at byte " + std::to_string(i);
        return check;
    };
    while (i < text.size()) {
        const char c = text[i];
        // Blanks and both line-break bytes only separate tokens.
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') {
            ++i;
        } else if (c == '[') {
            // Arrays may not nest; the exporter writes only flat lists of numbers.
            if (inArray)
                return fail("nested '['");
            inArray = true;
            ++i;
        } else if (c == ']') {
            if (!inArray)
                return fail("']' without '['");
            inArray = false;
            ++i;
        } else if (c == '"') {
            std::string value;
            ++i;
            for (;;) {
                // A string must close on its own line; a raw CR or LF inside it means a line break
                // in a name was not escaped.
                if (i >= text.size() || text[i] == '\n' || text[i] == '\r')
                    return fail("string not closed on its line");
                if (text[i] == '"')
                    break;
                if (text[i] == '\\') {
                    ++i;
                    if (i >= text.size())
                        return fail("escape at the end");
                    const char e = text[i];
                    // An octal escape takes this digit and the next two. For example, \001 decodes
                    // to 0*64 + 0*8 + 1 = byte 1, and \177 decodes to 64 + 56 + 7 = byte 127.
                    if (e >= '0' && e <= '7') {
                        if (i + 2 >= text.size())
                            return fail("octal escape cut short");
                        value += static_cast<char>((e - '0') * 64 + (text[i + 1] - '0') * 8 +
                                                   (text[i + 2] - '0'));
                        i += 3;
                        continue;
                    }
                    // The position of the escape letter in known picks the byte at the same
                    // position in meant, so \n decodes to a line feed and \" to a quote.
                    const std::string known = "nrtbf\\\"";
                    const std::string meant = "\n\r\t\b\f\\\"";
                    const std::size_t k = known.find(e);
                    if (k == std::string::npos)
                        return fail("unknown escape");
                    value += meant[k];
                    ++i;
                    continue;
                }
                value += text[i++];
            }
            ++i;
            check.strings.push_back(value);
        } else if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            std::size_t end = i;
            while (end < text.size() &&
                   std::string_view("0123456789.-+E").find(text[end]) != std::string_view::npos)
                ++end;
            double value = 0;
            // from_chars must consume the whole run. 1E-005 parses to 1e-5, while 0.5.5 stops
            // after 0.5 and is reported as malformed.
            const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + end, value);
            if (ec != std::errc() || ptr != text.data() + end)
                return fail("malformed number");
            i = end;
        } else {
            // Anything else must be a request name outside an array. A character that is neither a
            // letter nor one of the cases above gives an empty name, which the set rejects.
            if (inArray)
                return fail("request inside an array");
            std::size_t end = i;
            while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])))
                ++end;
            const std::string name = text.substr(i, end - i);
            if (kRequests.count(name) == 0)
                return fail("unknown request '" + name + "'");
            if (name == "Polygon")
                ++check.polygons;
            // Begin and End requests pair up through a stack of block names with the suffix cut
            // off. WorldBegin pushes World, and WorldEnd must find World on top.
            if (name.ends_with("Begin")) {
                blocks.push_back(name.substr(0, name.size() - 5));
            } else if (name.ends_with("End")) {
                if (blocks.empty() || blocks.back() != name.substr(0, name.size() - 3))
                    return fail("'" + name + "' does not close the open block");
                blocks.pop_back();
            }
            i = end;
        }
    }
    // At the end of the text, every array and every block must be closed.
    if (inArray)
        return fail("array not closed");
    if (!blocks.empty())
        return fail("block " + blocks.back() + " not closed");
    return check;
}

TEST(CheckRibSyntax, FindsTheFaultsItLooksFor)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // Trace of the fifth case: FrameBegin pushes Frame and WorldBegin pushes World, so FrameEnd
    // meets World on top and fails.
    const Case cases[] = {
        {"FrameBegin 1\r\nColor [0.5 1 1E-005]\r\nFrameEnd\r\n", true},
        {"FrameBegin 1\r\nColor [0.5 1\r\nFrameEnd\r\n", false},
        {"FrameBegin 1\r\nDisplay \"a\r\n\" \"file\"\r\nFrameEnd\r\n", false},
        {"FrameBegin 1\r\nDisplay \"a\\\"b\" \"file\"\r\nFrameEnd\r\n", true},
        {"FrameBegin 1\r\nWorldBegin\r\nFrameEnd\r\nWorldEnd\r\n", false},
        {"FrameBegin 1\r\nPolygn \"P\" [0]\r\nFrameEnd\r\n", false},
        {"FrameBegin 1\r\nColor [0.5.5 1 1]\r\nFrameEnd\r\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckRibSyntax(c.text).problem.empty(), c.ok) << c.text;
}

// Any file name gives a well-formed scene: the Display string, escaped, reads back as the path
// with ".tif" appended.
TEST(ExportRib, FileNamesGiveWellFormedDisplayStrings)
{
    ResourceStore store;
    SetModelTriangles(store, ClosedBoxWithHiddenTriangles());
    // The stems carry a quote, a backslash and UTF-8 letters, then a line feed, a carriage return,
    // a tab and a byte below space. All of these must survive inside the Display string.
    for (const std::string& stem :
         {std::string("cup"), std::string("my cup \"1\" & <co> #2 \\ caf\xC3\xA9"),
          std::string("two\nlines\r\ttab\x01"
                      "end")}) {
        SCOPED_TRACE(stem);
        TempDir dir;
        const fs::path target = dir / (stem + ".rib");
        const std::string text = ExportAndCheckJob(RibWriter(), store, target);
        const RibCheck check = CheckRibSyntax(text);
        ASSERT_EQ(check.problem, "");
        ASSERT_GE(check.strings.size(), 1u);
        // The first decoded string is the Display name, so undoing its escapes must give back the
        // exact path with .tif.
        EXPECT_EQ(check.strings[0], target.string() + ".tif");
        // The closed box yields twelve visible triangles; its hidden ones write no Polygon.
        EXPECT_EQ(check.polygons, 12u);
        // 16 header lines, 12 polygons and 4 closing lines. A line break left unescaped in the
        // name would raise this count.
        EXPECT_EQ(SplitCrLfLines(text).size(), 16u + 12u + 4u);
    }
}

TEST(ExportRib, SameBytesOnOneAndEightThreadsAcrossSeveralChunks)
{
    // Three full chunks plus 1234 triangles, so the work spans more than three chunks and the last
    // one is partial.
    constexpr int kTriangles = 3 * static_cast<int>(kExportChunkItems) + 1234;
    constexpr int kHiddenEvery = 6;
    ResourceStore store;
    SetModelTriangles(store, VariedTriangles(kTriangles, kHiddenEvery));
    // Same file name in two folders: the path goes into the Display line.
    TempDir oneThread;
    TempDir eightThreads;
    const std::string one = ExportAndCheckJob(RibWriter(), store, oneThread / "m.rib", 1);
    const std::string eight = ExportAndCheckJob(RibWriter(), store, eightThreads / "m.rib", 8);
    const auto afterDisplay = [](const std::string& text) {
        // Drops the FrameBegin and Display lines. The inner find ends line one, the outer find
        // ends the Display line, and the kept text starts at that line break.
        return text.substr(text.find("\r\n", text.find("\r\n") + 2));
    };
    EXPECT_TRUE(afterDisplay(one) == afterDisplay(eight));
    const RibCheck check = CheckRibSyntax(one);
    EXPECT_EQ(check.problem, "");
    // The count assumes kTriangles / kHiddenEvery triangles are hidden; each of the rest becomes
    // one Polygon.
    EXPECT_EQ(check.polygons, static_cast<std::size_t>(kTriangles - kTriangles / kHiddenEvery));
}

} // namespace
