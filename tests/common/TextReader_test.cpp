/*
 * Tests TextReader, which reads blank-separated integers and reals from a file or an in-memory
 * text and follows line ends and line numbers. At the end of the text a read gives zero instead of
 * failing. A malformed number throws TextReadError naming the file, the line and the offending
 * text. Ctrl-Z ends the text only when the option asks for it.
 */
#include "common/TextReader.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

using namespace common;

namespace {

// The name "test.rsd" is what the malformed-number errors must quote.
TextReader ReaderOf(const std::string& text, TextReaderOptions options = {})
{
    TextReader r;
    r.OpenText(text, "test.rsd", options);
    return r;
}

TEST(TextReader, EolnLooksAtTheCharacterRightAfterTheLastDigit)
{
    // A short scan header ends right after its sixth number; with a blank before the line end
    // the line does not end there.
    TextReader shortHeader = ReaderOf("2 480 640 0 30 320\r\n1.5 0 0\r\n");
    for (int i = 0; i < 6; ++i)
        shortHeader.ReadInt();
    EXPECT_TRUE(shortHeader.Eoln());

    TextReader trailingBlank = ReaderOf("2 480 640 0 30 320 \r\n1.5 0 0\r\n");
    for (int i = 0; i < 6; ++i)
        trailingBlank.ReadInt();
    EXPECT_FALSE(trailingBlank.Eoln());

    TextReader lfOnly = ReaderOf("7\n8");
    lfOnly.ReadInt();
    EXPECT_TRUE(lfOnly.Eoln());
    lfOnly.ReadInt();
    EXPECT_TRUE(lfOnly.Eoln()) << "the end of the file also ends the line";
}

TEST(TextReader, NumbersSkipBlanksTabsAndLineEnds)
{
    // Mixes tabs, a blank CRLF line, a bare LF, a leading '+' and an exponent written with four
    // digits.
    TextReader r = ReaderOf("  12\t-7\r\n\r\n   25.4\n\t 5.00000000000000E-0001   +3");
    EXPECT_EQ(r.ReadInt(), 12);
    EXPECT_EQ(r.ReadInt(), -7);
    EXPECT_DOUBLE_EQ(r.ReadReal(), 25.4);
    EXPECT_DOUBLE_EQ(r.ReadReal(), 0.5);
    EXPECT_DOUBLE_EQ(r.ReadReal(), 3.0);
    EXPECT_TRUE(r.Eof());
}

TEST(TextReader, AReadAtTheEndOfTheFileGivesZero)
{
    // Only blanks and a line end follow the 5, so both later reads find nothing and give 0 instead
    // of throwing.
    TextReader r = ReaderOf("5 \r\n  ");
    EXPECT_EQ(r.ReadInt(), 5);
    EXPECT_EQ(r.ReadInt(), 0);
    EXPECT_EQ(r.ReadReal(), 0.0);
    EXPECT_TRUE(r.Eof());

    TextReader empty = ReaderOf("");
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(empty.ReadInt(), 0);
}

TEST(TextReader, CtrlZEndsTheFileOnlyWhenAsked)
{
    // The text is split into two literals because "\x1A3" would read the '3' as part of the hex
    // escape.
    const std::string text = "1 2\r\n\x1A"
                             "3 4\r\n";
    TextReader withCtrlZ = ReaderOf(text, {.ctrlZEndsFile = true});
    EXPECT_EQ(withCtrlZ.ReadInt(), 1);
    EXPECT_EQ(withCtrlZ.ReadInt(), 2);
    // ReadLn passes the CRLF and stops on the Ctrl-Z, which the option turns into the end of the
    // file.
    withCtrlZ.ReadLn();
    EXPECT_TRUE(withCtrlZ.Eof());
    EXPECT_EQ(withCtrlZ.ReadInt(), 0);

    TextReader plain = ReaderOf(text);
    plain.ReadLn();
    EXPECT_FALSE(plain.Eof());
    EXPECT_EQ(plain.ReadInt(), 3) << "without the option Ctrl-Z is just a separator";
}

TEST(TextReader, ReadLnMovesPastEachKindOfLineEnd)
{
    // The three line ends are CRLF, LF and a lone CR. ReadLn skips "a b c" without parsing it as
    // numbers.
    TextReader r = ReaderOf("a b c\r\n1 x\n2 y\r3\r\n");
    r.ReadLn();
    EXPECT_EQ(r.ReadInt(), 1);
    r.ReadLn();
    EXPECT_EQ(r.ReadInt(), 2);
    r.ReadLn();
    EXPECT_EQ(r.ReadInt(), 3);
    EXPECT_EQ(r.LineNumber(), 4);
    r.ReadLn();
    EXPECT_TRUE(r.Eof());
    r.ReadLn(); // past the end: nothing happens
    EXPECT_TRUE(r.Eof());
}

TEST(TextReader, RestOfLineKeepsLeadingBlanksAndStaysOnTheLine)
{
    // ReadRestOfLine returns everything after the last number, including the blank before it, and
    // stops before the line end.
    TextReader r = ReaderOf("360 51234 Cam Two\r\n1\r\n2 3 \r\n");
    r.ReadInt();
    r.ReadInt();
    EXPECT_EQ(r.ReadRestOfLine(), " Cam Two");
    EXPECT_TRUE(r.Eoln());
    r.ReadLn();
    EXPECT_EQ(r.ReadInt(), 1);
    EXPECT_EQ(r.ReadRestOfLine(), "");
    r.ReadLn();
    r.ReadInt();
    r.ReadInt();
    EXPECT_EQ(r.ReadRestOfLine(), " ") << "an empty name after a trailing blank is one blank";
}

struct RealCase {
    const char* text;
    double value;
};

class ReadRealTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(ReadRealTest, AcceptsEveryRealText)
{
    TextReader r = ReaderOf(GetParam().text);
    EXPECT_DOUBLE_EQ(r.ReadReal(), GetParam().value);
}

// Accepted forms include a bare leading or trailing '.', an exponent in either case, and a signed,
// zero-padded exponent.
INSTANTIATE_TEST_SUITE_P(Table, ReadRealTest,
                         ::testing::Values(RealCase{"25.4", 25.4}, RealCase{"7", 7.0},
                                           RealCase{"-5.00000000000000E-0001", -0.5},
                                           RealCase{"+3", 3.0}, RealCase{".5", 0.5},
                                           RealCase{"5.", 5.0}, RealCase{"1E5", 1e5},
                                           RealCase{"1.5E-005", 1.5e-5},
                                           RealCase{"312.45679", 312.45679},
                                           RealCase{"-10000", -10000.0}, RealCase{"2e+3", 2000.0}));

struct MalformedCase {
    const char* text;
    bool asInteger;
};

class MalformedNumberTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedNumberTest, RaisesAnErrorNamingFileLineAndText)
{
    const MalformedCase c = GetParam();
    TextReader r = ReaderOf(std::string("1\r\n") + c.text + "\r\n");
    r.ReadInt();
    try {
        if (c.asInteger)
            r.ReadInt();
        else
            r.ReadReal();
        FAIL() << "no error for \"" << c.text << "\"";
    } catch (const TextReadError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("test.rsd"), std::string::npos) << what;
        EXPECT_NE(what.find("line 2"), std::string::npos) << what;
        EXPECT_NE(what.find(c.text), std::string::npos) << what;
    }
}

// ReadInt refuses a decimal point, an exponent, doubled signs, hex, and 2147483648, one past the
// int32 maximum. A number with trailing letters such as "12abc" is refused whole. ReadReal refuses
// inf, nan, hex floats, a decimal comma, a lone '.', a bare "1e", and 1e999, which overflows a
// double.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedNumberTest,
    ::testing::Values(
        MalformedCase{"abc", true}, MalformedCase{"12abc", true}, MalformedCase{"312.45", true},
        MalformedCase{"1e5", true}, MalformedCase{"--1", true}, MalformedCase{"+-1", true},
        MalformedCase{"-", true}, MalformedCase{"2147483648", true}, MalformedCase{"0x10", true},
        MalformedCase{"abc", false}, MalformedCase{"1.2.3", false}, MalformedCase{"inf", false},
        MalformedCase{"nan", false}, MalformedCase{"1e", false}, MalformedCase{".", false},
        MalformedCase{"0x1p3", false}, MalformedCase{"1,5", false}, MalformedCase{"1e999", false}));

TEST(TextReader, ReadsTheInt32Extremes)
{
    TextReader r = ReaderOf("-2147483648 2147483647 -10000");
    EXPECT_EQ(r.ReadInt(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(r.ReadInt(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(r.ReadInt(), -10000);
}

TEST(TextReader, OpenReadsAFileAndReportsWhatCannotBeOpened)
{
    TempDir dir;
    WriteFileBytes(dir / "dp", "2\r\n");
    TextReader r;
    ASSERT_TRUE(r.Open(dir / "dp").ok);
    EXPECT_EQ(r.ReadInt(), 2);

    // A failed Open names the path in its message and leaves the reader closed. A folder fails the
    // same way.
    const Status missing = r.Open(dir / "nothing");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message.find((dir / "nothing").string()), std::string::npos);
    EXPECT_FALSE(r.IsOpen());

    EXPECT_FALSE(r.Open(dir.Path()).ok) << "a folder is not a file";
}

} // namespace
