/*
 * Table tests for the text escaping helpers that the exporters use for names placed in their
 * files. The helpers cover percent-encoding of a URI segment, XML text escaping, VRML and RIB
 * string escaping, and OneLineText, which keeps a name on one line and can also replace malformed
 * UTF-8. Each table pairs an input with the exact expected output and reports the input when they
 * differ.
 */
#include "builder/core/clsTextEscaping.h"

#include <string>

#include <gtest/gtest.h>

using namespace builder;

namespace {

struct EscapeCase {
    std::string in;
    std::string out;
};

TEST(PercentEncodeUriSegment, KeepsUnreservedAndEncodesEveryOtherByte)
{
    // Letters, digits and - _ . ~ stay as they are. Any other byte, each byte of a UTF-8 letter
    // included, becomes % and two upper-case hex digits: a space becomes %20 and 0xFF becomes %FF.
    // An empty input stays empty.
    const EscapeCase cases[] = {
        {"cup.jpg", "cup.jpg"},
        {"A-z_0~9.x", "A-z_0~9.x"},
        {"my cup#1.jpg", "my%20cup%231.jpg"},
        {"a/b\\c?d%e&f\"g'h<i>", "a%2Fb%5Cc%3Fd%25e%26f%22g%27h%3Ci%3E"},
        {"caf\xC3\xA9\n\r\x7F\xFF", "caf%C3%A9%0A%0D%7F%FF"},
        {"", ""},
    };
    for (const EscapeCase& c : cases)
        EXPECT_EQ(PercentEncodeUriSegment(c.in), c.out) << c.in;
}

TEST(EscapeXmlText, ReplacesTheFiveReservedCharacters)
{
    // Ampersands are escaped even when they already start an entity, so escaping twice is not the
    // same as once: &amp; becomes &amp;amp;.
    const EscapeCase cases[] = {
        {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
        {"&amp;", "&amp;amp;"},
        {"caf\xC3\xA9 %20", "caf\xC3\xA9 %20"},
    };
    for (const EscapeCase& c : cases)
        EXPECT_EQ(EscapeXmlText(c.in), c.out) << c.in;
}

TEST(EscapeVrmlString, EscapesQuoteAndBackslashAndDropsLineBreaks)
{
    // Line feeds and carriage returns each become '?'; other bytes, UTF-8 included, pass through.
    const EscapeCase cases[] = {
        {"say \"hi\"", "say \\\"hi\\\""},
        {"a\\b", "a\\\\b"},
        {"two\nlines\r", "two?lines?"},
        {"caf\xC3\xA9 #&<", "caf\xC3\xA9 #&<"},
    };
    for (const EscapeCase& c : cases)
        EXPECT_EQ(EscapeVrmlString(c.in), c.out) << c.in;
}

TEST(EscapeRibString, UsesCEscapesAndOctalForOtherControls)
{
    // Controls without a letter escape become three octal digits: 0x01 as \001, 0x1F as \037 and
    // 0x7F as \177.
    const EscapeCase cases[] = {
        {"/m/cup.rib.tif", "/m/cup.rib.tif"},
        {"a\"b\\c", "a\\\"b\\\\c"},
        {"n\nr\rt\tb\bf\f", "n\\nr\\rt\\tb\\bf\\f"},
        {std::string("x\x01y\x1F\x7Fz"), "x\\001y\\037\\177z"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const EscapeCase& c : cases)
        EXPECT_EQ(EscapeRibString(c.in), c.out) << c.in;
}

TEST(OneLineText, ReplacesControlsAndOptionallyMalformedUtf8)
{
    struct Case {
        std::string in;
        bool requireUtf8;
        std::string out;
    };
    // Without requireUtf8, only control bytes, DEL included, are replaced. With it, each byte of a
    // malformed sequence becomes one replacement: an overlong pair gives two, a surrogate three,
    // and a lone continuation byte one.
    const Case cases[] = {
        {"two\nlines\r\tend\x7F", false, "two_lines__end_"},
        {"caf\xC3\xA9 \xFF", false, "caf\xC3\xA9 \xFF"},
        {"caf\xC3\xA9 \xFF", true, "caf\xC3\xA9 _"},
        {"\xE2\x82\xAC \xF0\x9F\x98\x80", true, "\xE2\x82\xAC \xF0\x9F\x98\x80"}, // 3 and 4 bytes
        {"\xC3", true, "_"},                                                      // cut short
        {"\xC0\xAF", true, "__"},                                                 // overlong '/'
        {"\xED\xA0\x80", true, "___"},                                            // surrogate
        {"\xF4\x90\x80\x80", true, "____"},                                       // beyond U+10FFFF
        {"\x80x", true, "_x"}, // stray continuation byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(OneLineText(c.in, '_', c.requireUtf8), c.out) << c.in;
}

} // namespace
