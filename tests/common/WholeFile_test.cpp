#include "common/WholeFile.h"

#include <cerrno>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "common/FileCopy.h"
#include "common/TextReader.h"
#include "tests/support/OutsideFiles.h"
#include "tests/support/TempDir.h"

using namespace common;

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ReadWholeFile, GivesEveryByteOfAFile)
{
    TempDir dir;
    // Longer than one read of a file whose size is unknown, with bytes a text reader would drop.
    std::string bytes(10000, 'x');
    bytes[17] = '\0';
    bytes[5000] = '\r';
    bytes.back() = '\xff';
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"empty", ""}, {"one", "1"}, {"long", bytes}};
    for (const auto& c : cases) {
        WriteFile(dir / c.name, c.bytes);
        WholeFileFailure why{WholeFileFailure::Step::Read, 5};
        const Result<std::string> read = ReadWholeFile(dir / c.name, &why);
        EXPECT_TRUE(read.status.ok) << c.name << ": " << read.status.message;
        EXPECT_EQ(read.value, c.bytes) << c.name;
        EXPECT_EQ(why.step, WholeFileFailure::Step::None) << c.name;
    }
}

// System files state no size (0): they are read to their end all the same.
TEST(ReadWholeFile, ReadsFilesThatStateNoSize)
{
    const Result<std::string> read = ReadWholeFile("/proc/self/status");
    ASSERT_TRUE(read.status.ok) << read.status.message;
    EXPECT_NE(read.value.find("Name:"), std::string::npos);
    EXPECT_NE(read.value.find("VmRSS:"), std::string::npos);
}

// The readers of outside files in common: each opens through InputFile, so each says the same.
struct CommonReader {
    const char* what;
    std::function<std::string(const std::filesystem::path&)> read; // the failure's message
};

const CommonReader kCommonReaders[] = {
    {"ReadWholeFile",
     [](const std::filesystem::path& p) { return ReadWholeFile(p).status.message; }},
    {"TextReader",
     [](const std::filesystem::path& p) {
         TextReader reader;
         return reader.Open(p).message;
     }},
    {"CopyFileReplacing",
     [](const std::filesystem::path& p) {
         return CopyFileReplacing(p, p.parent_path() / "copy").message;
     }},
    {"FileBatchAddCopy",
     [](const std::filesystem::path& p) {
         FileBatch batch;
         return batch.AddCopy(p, p.parent_path() / "copy").message;
     }},
};

class ReaderRefuses
    : public ::testing::TestWithParam<std::tuple<NotARegularFileCase, CommonReader>> {};

// A named pipe made a reader wait for a writer for ever, and /dev/zero under a file's name filled
// the memory; both are refused at once, with what they are. Each read runs in a child process,
// so a reader that waits or fills the memory fails instead of hanging the tests.
TEST_P(ReaderRefuses, WhatIsNotARegularFile)
{
    const auto& [c, reader] = GetParam();
    TempDir dir;
    const std::filesystem::path path = dir / "scan.rsd";
    MakeOutsideFile(c.kind, path);
    const ChildReading read = RunReaderInChild([&] { return reader.read(path); });
    ASSERT_TRUE(read.finished) << read.stopped;
    EXPECT_EQ(read.text, "Cannot read " + path.string() + ": " + c.reason + ".");
    EXPECT_FALSE(std::filesystem::exists(dir / "copy"));
}

INSTANTIATE_TEST_SUITE_P(Table, ReaderRefuses,
                         ::testing::Combine(::testing::ValuesIn(kNotARegularFileCases),
                                            ::testing::ValuesIn(kCommonReaders)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).name) +
                                    std::get<1>(param.param).what;
                         });

TEST(ReadWholeFile, TellsWhatIsNotARegularFileFromAFileThatDoesNotOpen)
{
    TempDir dir;
    MakeOutsideFile(OutsideFile::DeviceLink, dir / "zero");
    WholeFileFailure why;
    EXPECT_FALSE(ReadWholeFile(dir / "zero", &why).status.ok);
    EXPECT_EQ(why.step, WholeFileFailure::Step::NotRegular);
}

// A file larger than the reader takes is refused by its stated size, before a byte is read; one
// that fits exactly is read.
TEST(ReadWholeFile, RefusesAFileLargerThanTheReaderTakes)
{
    TempDir dir;
    MakeOutsideFile(OutsideFile::SparseGiant, dir / "giant", "text");
    WriteFile(dir / "fits", "12345");
    WholeFileFailure why;
    const Result<std::string> giant = ReadWholeFile(dir / "giant", &why, 1000);
    EXPECT_FALSE(giant.status.ok);
    EXPECT_EQ(giant.status.message,
              "Cannot read " + (dir / "giant").string() + ": it is larger than 1000 bytes.");
    EXPECT_EQ(why.step, WholeFileFailure::Step::TooLarge);
    EXPECT_TRUE(giant.value.empty());

    const Result<std::string> fits = ReadWholeFile(dir / "fits", &why, 5);
    EXPECT_TRUE(fits.status.ok) << fits.status.message;
    EXPECT_EQ(fits.value, "12345");
    EXPECT_FALSE(ReadWholeFile(dir / "fits", &why, 4).status.ok);
    EXPECT_EQ(why.step, WholeFileFailure::Step::TooLarge);
}

// A file whose size the system does not state is cut off as soon as it gives more than allowed.
TEST(ReadWholeFile, StopsAFileOfUnstatedSizeAtTheLimit)
{
    WholeFileFailure why;
    const Result<std::string> read = ReadWholeFile("/proc/self/status", &why, 10);
    EXPECT_FALSE(read.status.ok);
    EXPECT_EQ(why.step, WholeFileFailure::Step::TooLarge);
}

TEST(ReadWholeFile, NamesTheFileAndTheSystemsReason)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    const struct {
        const char* name;
        int error;
        const char* reason;
    } cases[] = {{"missing", ENOENT, "No such file or directory"},
                 {"folder", EISDIR, "Is a directory"}};
    for (const auto& c : cases) {
        WholeFileFailure why;
        const Result<std::string> read = ReadWholeFile(dir / c.name, &why);
        EXPECT_FALSE(read.status.ok) << c.name;
        EXPECT_TRUE(read.value.empty()) << c.name;
        EXPECT_EQ(read.status.message,
                  "Cannot read " + (dir / c.name).string() + ": " + c.reason + ".");
        EXPECT_EQ(why.step, WholeFileFailure::Step::Open) << c.name;
        EXPECT_EQ(why.error, c.error) << c.name;
    }
}

} // namespace
