#include "scanner/acquisition/rig/clsMemorySizeRange.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

using namespace scanner;

namespace {

constexpr uint64_t kMB = 1048576;

struct MachineCase {
    const char* name;
    uint64_t physicalBytes;
    int maximumMB;
};

class MemorySizeRangeForTest : public ::testing::TestWithParam<MachineCase> {};

TEST_P(MemorySizeRangeForTest, KeepsAQuarterAndAtLeastTwoGigabytesForTheRest)
{
    const MachineCase c = GetParam();
    const MemorySizeRange range = MemorySizeRangeFor(c.physicalBytes);
    EXPECT_EQ(range.minimumMB, 256);
    EXPECT_EQ(range.maximumMB, c.maximumMB);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MemorySizeRangeForTest,
    ::testing::Values(MachineCase{"Unknown", 0, 256}, MachineCase{"OneGigabyte", 1024 * kMB, 256},
                      // 2048 MB kept leave less than the smallest buffer: that one alone.
                      MachineCase{"TwoAndAHalfGigabytes", 2200 * kMB, 256},
                      MachineCase{"FourGigabytes", 4096 * kMB, 2048},
                      MachineCase{"EightGigabytes", 8192 * kMB, 6144},
                      // A quarter is more than 2 GB from here on.
                      MachineCase{"TwentyFourGigabytes", 24576 * kMB, 18432},
                      // Odd bytes below a whole MB do not count.
                      MachineCase{"EightGigabytesAndABit", 8192 * kMB + kMB - 1, 6144}),
    CaseNameFrom<&MachineCase::name>());

} // namespace
