#include "common/PrintableText.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

using namespace common;

namespace {

struct TextCase {
    const char* name;
    std::string bytes;
    const char* escaped;
    bool binary;
};

std::ostream& operator<<(std::ostream& os, const TextCase& c)
{
    return os << c.name;
}

class PrintableText : public ::testing::TestWithParam<TextCase> {};

TEST_P(PrintableText, EscapesWhatIsNotPrintableAndTellsBinaryFromText)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(EscapeForMessage(c.bytes), c.escaped);
    EXPECT_EQ(LooksBinary(c.bytes), c.binary);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrintableText,
    ::testing::Values(
        TextCase{"RawScanHeader", "2 480 640 0 30 320 1 0 Cam\r\n",
                 "2 480 640 0 30 320 1 0 Cam\\x0d\\x0a", false},
        TextCase{"Empty", "", "", false},
        TextCase{"JpegStart", std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10),
                 "\\xff\\xd8\\xff\\xe0\\x00\\x10JFIF", true},
        TextCase{"Backslash", "a\\b", "a\\\\b", false},
        // A name in UTF-8 is text; one Latin-1 letter among many is text that is damaged.
        TextCase{"Utf8Name", "2 480 640 0 30 320 1 0 Caf\xc3\xa9\r\n",
                 "2 480 640 0 30 320 1 0 Caf\\xc3\\xa9\\x0d\\x0a", false},
        TextCase{"OneLatin1Letter", "2 480 640 0 30 320 1 0 Caf\xe9\r\n",
                 "2 480 640 0 30 320 1 0 Caf\\xe9\\x0d\\x0a", false},
        TextCase{"ControlBytes", "2 \x01\x02\x03\x04\x05\x06\x07\x08",
                 "2 \\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08", true}),
    [](const ::testing::TestParamInfo<TextCase>& p) { return std::string(p.param.name); });

// Only the start of a file is looked at: a NUL far into it does not make it binary.
TEST(PrintableText, LooksOnlyAtTheStartOfAFile)
{
    std::string text(kTextProbeLength, '7');
    EXPECT_FALSE(LooksBinary(text + std::string(1, '\0')));
    text[kTextProbeLength - 1] = '\0';
    EXPECT_TRUE(LooksBinary(text));
}

} // namespace
