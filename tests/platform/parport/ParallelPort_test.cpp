/*
 * Tests the ppdev parallel port and its simulated twin against a fake system tree. PortTree writes
 * parport folders, each with a base-addr file and, when asked, an empty device node, and hands
 * PpdevParallelPort options that point at them. LPT lookups, node choice and open errors therefore
 * run without real hardware. The simulated port's tests check its log of claims, writes and
 * closes, and that its lookup and open answers follow its setup.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/parport/PpdevParallelPort.h"
#include "platform/parport/SimulatedParallelPort.h"
#include "tests/support/TempDir.h"

using namespace common;

namespace {

using platform::LptLookup;
using platform::PpdevParallelPort;
using platform::PpdevParallelPortOptions;

// A /proc/sys/dev/parport-like folder and a /dev-like folder of the test's own.
class PortTree {
public:
    PortTree() { std::filesystem::create_directories(dir / "dev"); }

    // The base-addr text is written in the kernel's form, base address first and in decimal;
    // withNode decides whether a device file exists to open.
    void AddPort(int number, const std::string& baseAddr, bool withNode)
    {
        const std::string name = "parport" + std::to_string(number);
        std::filesystem::create_directories(dir / "proc" / name);
        WriteFileBytes(dir / "proc" / name / "base-addr", baseAddr);
        if (withNode)
            WriteFileBytes(dir / "dev" / name, "");
    }

    PpdevParallelPortOptions Options() const
    {
        PpdevParallelPortOptions options;
        options.procFolder = dir / "proc";
        options.deviceFolder = dir / "dev";
        return options;
    }

    // Everything the tree makes sits inside this TempDir and goes away with it.
    TempDir dir;
};

struct LookupCase {
    int lpt;
    int address;
    bool error;
};

class PpdevLookupTest : public ::testing::TestWithParam<LookupCase> {};

// parport0 is LPT2 (0x278), parport1 is LPT1 (0x378) without a node to open, and there is no
// LPT3: the kernel numbers ports in the order it found them, not by LPT.
TEST_P(PpdevLookupTest, FindsTheLptByItsBaseAddress)
{
    const LookupCase c = GetParam();
    PortTree tree;
    // 632 is 0x278 and 888 is 0x378.
    tree.AddPort(0, "632\t1656\n", true);
    tree.AddPort(1, "888\t1912\n", false);
    PpdevParallelPort port(tree.Options());
    const LptLookup found = port.GetLptPortAddress(c.lpt);
    EXPECT_EQ(found.address, c.address);
    EXPECT_EQ(found.error, c.error);
    EXPECT_EQ(found.reason.empty(), !c.error);
}

// LPT2 is found at 0x278. LPT1 is listed but has no node, which is an error. LPT3 is simply
// absent, which is not an error. LPT4 and LPT0 lie outside the range and fail.
INSTANTIATE_TEST_SUITE_P(Table, PpdevLookupTest,
                         ::testing::Values(LookupCase{2, 0x278, false}, LookupCase{1, 0, true},
                                           LookupCase{3, 0, false}, LookupCase{4, 0, true},
                                           LookupCase{0, 0, true}));

TEST(PpdevParallelPort, ASystemWithoutParportSupportIsAnError)
{
    TempDir dir;
    PpdevParallelPortOptions options;
    // Only the proc folder is redirected, to a path that does not exist, and the error must name
    // that path.
    options.procFolder = dir / "missing";
    PpdevParallelPort port(options);
    const LptLookup found = port.GetLptPortAddress(1);
    EXPECT_EQ(found.address, 0);
    EXPECT_TRUE(found.error);
    EXPECT_NE(found.reason.find((dir / "missing").string()), std::string::npos) << found.reason;
}

TEST(PpdevParallelPort, OpenNamesTheDeviceThatFailed)
{
    PortTree tree;
    tree.AddPort(0, "888\t1912\n", false);
    tree.AddPort(1, "632\t1656\n", true); // a plain file: it opens but is no ppdev device
    PpdevParallelPort port(tree.Options());
    // The node comes from the parport number whose base address matches, not from an LPT number.
    EXPECT_EQ(port.NodeForAddress(888), tree.dir / "dev" / "parport0");

    const Status missing = port.Open(888);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, "Cannot open " + (tree.dir / "dev" / "parport0").string() +
                                   ": No such file or directory.");
    const Status notPpdev = port.Open(632);
    EXPECT_FALSE(notPpdev.ok);
    // rfind at position 0 tests only the start of the message; the rest depends on the system's
    // error text.
    EXPECT_EQ(notPpdev.message.rfind("Cannot claim " + (tree.dir / "dev" / "parport1").string(), 0),
              0u)
        << notPpdev.message;
    // 956 is 0x3BC, which no parport folder in this tree lists.
    const Status none = port.Open(956);
    EXPECT_EQ(none.message, "This system has no parallel port at 0x3BC.");
    // Every open failed, so no port is claimed and writing is refused.
    EXPECT_FALSE(port.WriteData(1).ok) << "nothing is claimed";
}

TEST(SimulatedParallelPort, RecordsWritesBetweenClaimAndRelease)
{
    platform::SimulatedParallelPort port;
    EXPECT_FALSE(port.WriteData(1).ok) << "not claimed yet";
    ASSERT_TRUE(port.Open(0x378).ok);
    for (uint8_t value : {1, 3, 1, 3, 3, 1})
        ASSERT_TRUE(port.WriteData(value).ok);
    port.Close();
    // The second Close is not counted again, as CloseCount shows.
    port.Close();
    EXPECT_EQ(port.Written(), (std::vector<uint8_t>{1, 3, 1, 3, 3, 1}));
    // For writes 1,3,1,3,3,1, bit 0x02 goes 0,1,0,1,1,0 and rises twice. Bit 0x01 is set in every
    // value, so counted from a low start it rises only on the first write.
    EXPECT_EQ(port.RisingEdges(0x02), 2);
    EXPECT_EQ(port.RisingEdges(0x01), 1) << "line 0 rises once and stays high";
    EXPECT_EQ(port.CloseCount(), 1);
    EXPECT_EQ(port.OpenedAddresses(), std::vector<int>{0x378});
}

TEST(SimulatedParallelPort, AnswersLookupsAndOpenFailuresAsSetUp)
{
    platform::SimulatedParallelPortSetup setup;
    // Entry 0 is set to an error; LPT1 then reports one, while LPT3 still answers 0x3BC and LPT4
    // fails.
    setup.lookups[0] = LptLookup{0, true, "no permission"};
    setup.openFailure = "Cannot open /dev/parport0: Permission denied.";
    platform::SimulatedParallelPort port(setup);
    EXPECT_TRUE(port.GetLptPortAddress(1).error);
    EXPECT_EQ(port.GetLptPortAddress(3).address, 0x3BC);
    EXPECT_TRUE(port.GetLptPortAddress(4).error);
    EXPECT_EQ(port.Open(0x378).message, setup.openFailure);
    // A failed open leaves the port unclaimed.
    EXPECT_FALSE(port.Claimed());
}

} // namespace
