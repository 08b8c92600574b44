/*
 * Tests the system requirement checks. Pure Judge functions turn a measured value into a CheckRow
 * holding the displayed value, a verdict, a hint and an ok flag. DistributionName parses
 * os-release text, and MeasureCpuGhz derives a clock speed from injected counter, clock and pause
 * functions, which lets the arithmetic be checked without real hardware. The tables pin exact
 * strings and the values on each side of every limit, so any change in wording or threshold shows
 * up here. The last test runs the real probes and assumes a Linux host.
 */
#include "platform/system/SystemChecks.h"
#include "platform/system/SystemProbes.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace common;

namespace {

struct RowCase {
    const char* name;
    // A captureless lambda converts to this function pointer, so each table row carries its own
    // call with its own arguments.
    platform::CheckRow (*judge)();
    const char* value;
    const char* verdict;
    const char* hint;
    // ok is checked on its own because it does not follow from the verdict text; the missing video
    // layer, for example, gives the verdict "NA" with ok false.
    bool ok;
};

class JudgeRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(JudgeRow, GivesValueVerdictHintAndOutcome)
{
    const RowCase c = GetParam();
    const platform::CheckRow row = c.judge();
    EXPECT_EQ(row.value, c.value);
    EXPECT_EQ(row.verdict, c.verdict);
    EXPECT_EQ(row.hint, c.hint);
    EXPECT_EQ(row.ok, c.ok);
}

constexpr const char* kCpuHint = "Recommended CPU Speed > 800 MHz";
constexpr const char* kMemoryOk = "Recommended Memory > 512 MB";
// The memory hint wording differs when memory is below the limit, which is why two memory hints
// are kept.
constexpr const char* kMemoryLow = "Recommended System Memory Size> 512 MB";
constexpr const char* kDiskHint = "Recommended Free Disk Space > 1000 MB";
constexpr const char* kScreenHint = "Recommended Minimal Screen Resolution 1024x768";

INSTANTIATE_TEST_SUITE_P(
    Table, JudgeRow,
    ::testing::Values(
        RowCase{"Linux",
                [] { return platform::JudgeOs("Linux", "Debian GNU/Linux 12 (bookworm)"); },
                "Linux (Debian GNU/Linux 12 (bookworm))", "OK", "Recommended OS: Linux", true},
        RowCase{"LinuxUnnamed", [] { return platform::JudgeOs("Linux", ""); }, "Linux", "OK",
                "Recommended OS: Linux", true},
        RowCase{"OtherKernel", [] { return platform::JudgeOs("FreeBSD", ""); }, "FreeBSD",
                "Not Supported", "Recommended OS: Linux", false},
        RowCase{"CpuAtLimit", [] { return platform::JudgeCpu(0.8); }, "0.8 GHz", "OK", kCpuHint,
                true},
        RowCase{"CpuFast", [] { return platform::JudgeCpu(2.39412); }, "2.394 GHz", "OK", kCpuHint,
                true},
        RowCase{"CpuSlow", [] { return platform::JudgeCpu(0.7999); }, "0.7999 GHz",
                "Insufficiant Speed ", kCpuHint, false},
        RowCase{"CpuWhole", [] { return platform::JudgeCpu(3.0); }, "3 GHz", "OK", kCpuHint, true},
        RowCase{"Memory512", [] { return platform::JudgeMemory(512, false); }, "512 MB", "OK",
                kMemoryOk, true},
        RowCase{"Memory511", [] { return platform::JudgeMemory(511, false); }, "511 MB",
                "Insufficiant Capacity", kMemoryLow, false},
        RowCase{"MemoryAvailable", [] { return platform::JudgeMemory(4096, true); },
                "4096 MB Available", "OK", kMemoryOk, true},
        RowCase{"Disk1000", [] { return platform::JudgeDisk(1000); }, "1000 MB", "OK", kDiskHint,
                true},
        RowCase{"Disk999", [] { return platform::JudgeDisk(999); }, "999 MB",
                "Insufficiant Capacity", kDiskHint, false},
        RowCase{"Screen800x600", [] { return platform::JudgeScreen(800, 600); }, "800 x 600",
                "Not Supported", kScreenHint, false},
        RowCase{"Screen801x600", [] { return platform::JudgeScreen(801, 600); }, "801 x 600",
                "Not Supported", kScreenHint, false},
        RowCase{"Screen1024x768", [] { return platform::JudgeScreen(1024, 768); }, "1024 x 768",
                "OK", kScreenHint, true},
        RowCase{"VideoWorks", [] { return platform::JudgeVideoLayer(true); }, "NA", "OK",
                "DirectX 8 or Higher Required", true},
        RowCase{"VideoMissing", [] { return platform::JudgeVideoLayer(false); }, "NA", "NA",
                "DirectX 8 or Higher Required", false}),
    [](const ::testing::TestParamInfo<RowCase>& param) { return std::string(param.param.name); });

struct GLCase {
    const char* name;
    const char* vendor;
    const char* renderer;
    const char* verdict;
    const char* hint;
    bool ok;
};

class JudgeOpenGL : public ::testing::TestWithParam<GLCase> {};

TEST_P(JudgeOpenGL, SoftwareAndMissingRenderersFail)
{
    const GLCase c = GetParam();
    // The version is fixed because only the vendor row's verdict and hint are compared here.
    const platform::OpenGLRows rows = platform::JudgeOpenGL(c.vendor, c.renderer, "4.5");
    EXPECT_EQ(rows.ok, c.ok);
    EXPECT_EQ(rows.vendor.verdict, c.verdict);
    EXPECT_EQ(rows.vendor.hint, c.hint);
}

constexpr const char* kGraphicsHint = "OpenGL Supported Graphics Card Recommended";

// Renderer strings that denote software rasterizers, or a generic non-accelerated driver, fail
// even though a vendor is present. Hardware renderers pass, and empty strings give "NA".
INSTANTIATE_TEST_SUITE_P(
    Table, JudgeOpenGL,
    ::testing::Values(GLCase{"Nvidia", "NVIDIA Corporation", "NVIDIA GeForce GTX 1080/PCIe/SSE2",
                             "OK", "Hardware Rendered OpenGL Graphics Enabled", true},
                      GLCase{"MesaHardware", "AMD",
                             "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", "OK",
                             "Hardware Rendered OpenGL Graphics Enabled", true},
                      GLCase{"Llvmpipe", "Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)",
                             "Not Supported", kGraphicsHint, false},
                      GLCase{"Softpipe", "Mesa/X.org", "softpipe", "Not Supported", kGraphicsHint,
                             false},
                      GLCase{"Swrast", "Mesa Project", "Software Rasterizer (swrast)",
                             "Not Supported", kGraphicsHint, false},
                      GLCase{"Microsoft", "Microsoft Corporation", "GDI Generic", "Not Supported",
                             kGraphicsHint, false},
                      GLCase{"Missing", "", "", "NA", kGraphicsHint, false}),
    [](const ::testing::TestParamInfo<GLCase>& param) { return std::string(param.param.name); });

// An empty vendor marks the renderer and version rows as well, not only the vendor row.
TEST(JudgeOpenGL, MissingVendorMarksAllThreeRows)
{
    const platform::OpenGLRows rows = platform::JudgeOpenGL("", "", "");
    // The loop uses pointers so the three rows are checked in place, without copying them.
    for (const platform::CheckRow* row : {&rows.vendor, &rows.renderer, &rows.version}) {
        EXPECT_EQ(row->value, "NA");
        EXPECT_EQ(row->verdict, "NA");
        EXPECT_FALSE(row->ok);
    }
}

struct OsReleaseCase {
    const char* text;
    const char* name;
};

class DistributionName : public ::testing::TestWithParam<OsReleaseCase> {};

TEST_P(DistributionName, PrefersPrettyNameAndUndoesQuotes)
{
    EXPECT_EQ(platform::DistributionName(GetParam().text), GetParam().name);
}

// PRETTY_NAME wins when present. Without it, NAME and VERSION_ID are joined by a space. Single
// quotes and a trailing carriage return are stripped, comment lines are skipped, backslash escapes
// inside double quotes are undone, and text with no name gives an empty string.
INSTANTIATE_TEST_SUITE_P(
    Table, DistributionName,
    ::testing::Values(
        OsReleaseCase{"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n",
                      "Debian GNU/Linux 12 (bookworm)"},
        OsReleaseCase{"NAME=Fedora\nVERSION_ID=39\n", "Fedora 39"},
        OsReleaseCase{"NAME='Arch Linux'\r\n", "Arch Linux"},
        OsReleaseCase{"# comment\nPRETTY_NAME=\"Say \\\"hi\\\"\"\n", "Say \"hi\""},
        OsReleaseCase{"ID=debian\n", ""}, OsReleaseCase{"", ""}));

TEST(MeasureCpuGhz, DividesCyclesByTheTimeThatReallyPassed)
{
    // The counter advances 1,200,000,000 cycles while the clock advances 600,000,000 ns, giving
    // 2.0 cycles per ns, i.e. 2.0 GHz. Dividing by the requested 500 ms instead would give 2.4.
    std::vector<uint64_t> cycles = {1000, 1000 + 1'200'000'000ULL};
    std::vector<uint64_t> times = {5'000, 5'000 + 600'000'000ULL}; // the pause ran 100 ms long
    std::size_t c = 0, t = 0;
    int paused = 0;
    // Each vector holds two readings, consumed in order before and after the pause; the pause
    // lambda records the length it was asked for.
    const double ghz = platform::MeasureCpuGhz(
        [&] { return cycles[c++]; }, [&] { return times[t++]; }, [&](int ms) { paused = ms; }, 500);
    EXPECT_DOUBLE_EQ(ghz, 2.0);
    EXPECT_EQ(paused, 500);
}

TEST(MeasureCpuGhz, AdvanceBeyond32BitsIsKept)
{
    // 9 GHz over 500 ms: more than 2^32 cycles.
    std::vector<uint64_t> cycles = {0, 4'500'000'000ULL};
    std::vector<uint64_t> times = {0, 500'000'000ULL};
    std::size_t c = 0, t = 0;
    EXPECT_DOUBLE_EQ(platform::MeasureCpuGhz([&] { return cycles[c++]; },
                                             [&] { return times[t++]; }, [](int) {}, 500),
                     9.0);
}

TEST(MeasureCpuGhz, NoTimePassedGivesZero)
{
    // Both readings are constant, so no time passes; the result must be 0 rather than a division
    // by zero.
    EXPECT_EQ(platform::MeasureCpuGhz([] { return uint64_t{7}; }, [] { return uint64_t{3}; },
                                      [](int) {}, 500),
              0.0);
}

TEST(SystemProbes, ThisMachineAnswers)
{
    // This expects the test host to run Linux.
    EXPECT_EQ(platform::KernelName(), "Linux");
    const Result<uint64_t> total = platform::TotalMemoryBytes();
    ASSERT_TRUE(total.status.ok);
    const Result<uint64_t> available = platform::AvailableMemoryBytes();
    ASSERT_TRUE(available.status.ok);
    EXPECT_GT(total.value, 0u);
    // Available memory can never exceed the total.
    EXPECT_LE(available.value, total.value);
    EXPECT_TRUE(platform::FreeDiskBytes("/").status.ok);
    // A folder that does not exist must give a failure rather than zero free bytes.
    EXPECT_FALSE(platform::FreeDiskBytes("/no/such/folder/here").status.ok);
}

} // namespace
