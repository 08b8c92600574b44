#include "common/WholeFile.h"

#include <cerrno>
#include <fstream>
#include <string>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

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

TEST(ReadWholeFile, ReadsAPipeToItsEnd)
{
    TempDir dir;
    const std::filesystem::path fifo = dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string sent(100000, 'p');
    std::thread writer([&] { WriteFile(fifo, sent); });
    const Result<std::string> read = ReadWholeFile(fifo);
    writer.join();
    EXPECT_TRUE(read.status.ok) << read.status.message;
    EXPECT_EQ(read.value.size(), sent.size());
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
