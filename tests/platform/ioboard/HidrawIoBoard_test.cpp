/*
 * Tests platform::HidrawIoBoard against a fake sysfs tree built in a temporary folder, with a FIFO
 * standing in for the device node in the I/O tests. HidrawTree makes class/hidrawN/device symlinks
 * to HID device folders that hold a uevent file, with USB descriptor files optionally placed two
 * levels up; its Options point the board's class and device folders into that tree. The tests
 * check which devices FindDevices picks and in what order, what it reports for each, the error
 * texts of InitPorts and ReadDevice, and the exact bytes of each report written and read.
 */
#include "platform/ioboard/HidrawIoBoard.h"

#include <array>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

using namespace common;

namespace {

using platform::BoardReport;
using platform::HidrawIoBoard;
using platform::HidrawIoBoardOptions;

// A sysfs-like tree: class/hidrawN/device links to a HID device under a USB interface under a
// USB device that carries the descriptor texts, as the kernel lays them out.
class HidrawTree {
public:
    HidrawTree()
    {
        std::filesystem::create_directories(dir / "class");
        std::filesystem::create_directories(dir / "dev");
    }

    // For N = 2 this makes devices/1-2/1-2:1.0/0003:DEV.2/uevent, with the optional descriptor
    // texts in devices/1-2 and the link class/hidraw2/device; no node is created under dev.
    void AddDevice(int number, const std::string& hidId, bool withUsbTexts)
    {
        const std::string n = std::to_string(number);
        const std::filesystem::path usb = dir / "devices" / ("1-" + n);
        const std::filesystem::path hid = usb / ("1-" + n + ":1.0") / ("0003:DEV." + n);
        std::filesystem::create_directories(hid);
        WriteFileBytes(hid / "uevent", "DRIVER=hid-generic\nHID_ID=" + hidId + "\nHID_NAME=Board " +
                                           n + "\nHID_UNIQ=U" + n + "\n");
        if (withUsbTexts) {
            WriteFileBytes(usb / "manufacturer", "Maker " + n + "\n");
            WriteFileBytes(usb / "product", "Rig Board\n");
            WriteFileBytes(usb / "serial", "S" + n + "\n");
            WriteFileBytes(usb / "bcdDevice", "0102\n");
        }
        const std::filesystem::path entry = dir / "class" / ("hidraw" + n);
        std::filesystem::create_directories(entry);
        // A symlink, as in sysfs, so the board has to follow it to reach the HID folder and the
        // USB folder above it.
        std::filesystem::create_directory_symlink(hid, entry / "device");
    }

    HidrawIoBoardOptions Options() const
    {
        HidrawIoBoardOptions options;
        options.classFolder = dir / "class";
        options.deviceFolder = dir / "dev";
        // With no reply time, a read that finds nothing waiting fails at once instead of waiting.
        options.replyTimeoutMs = 0; // the tests' replies are there before the read
        return options;
    }

    TempDir dir;
};

// hidraw2 comes before hidraw10, so the order is numeric and not textual (as strings "hidraw10"
// would sort first); hidraw3 carries other ids and is left out.
TEST(HidrawIoBoard, FindsOnlyBoardsWithItsIdsInHidrawOrder)
{
    HidrawTree tree;
    tree.AddDevice(10, "0003:00000DE7:000001A5", true);
    tree.AddDevice(2, "0003:00000DE7:000001A5", false);
    tree.AddDevice(3, "0003:0000046D:0000C077", true); // a mouse
    HidrawIoBoard board(tree.Options());
    EXPECT_EQ(board.NumberOfDevices(), 0);
    board.FindDevices();
    ASSERT_EQ(board.NumberOfDevices(), 2);
    EXPECT_EQ(board.DeviceNode(0), tree.dir / "dev" / "hidraw2");
    EXPECT_EQ(board.DeviceNode(1), tree.dir / "dev" / "hidraw10");
    // Without USB descriptor texts the HID name and unique id stand in.
    EXPECT_EQ(board.DeviceMfr(0), "");
    EXPECT_EQ(board.DeviceProd(0), "Board 2");
    EXPECT_EQ(board.DeviceSer(0), "U2");
    EXPECT_EQ(board.DeviceMfr(1), "Maker 10");
    EXPECT_EQ(board.DeviceProd(1), "Rig Board");
    EXPECT_EQ(board.DeviceSer(1), "S10");
    // The text "0102" is read as hexadecimal, giving 0x0102.
    EXPECT_EQ(board.DeviceDID(1), 0x0102);
    EXPECT_EQ(board.DeviceVID(1), 0x0DE7);
    EXPECT_EQ(board.DevicePID(1), 0x01A5);
    // An index past the last board answers 0 instead of failing.
    EXPECT_EQ(board.DeviceVID(2), 0) << "no third board";
}

TEST(HidrawIoBoard, TakesOtherIdsWhenAskedTo)
{
    HidrawTree tree;
    tree.AddDevice(0, "0003:00000DE7:000001A5", true);
    tree.AddDevice(1, "0003:00001234:0000ABCD", true);
    HidrawIoBoardOptions options = tree.Options();
    options.vendorId = 0x1234;
    options.productId = 0xABCD;
    HidrawIoBoard board(options);
    board.FindDevices();
    ASSERT_EQ(board.NumberOfDevices(), 1);
    EXPECT_EQ(board.DeviceNode(0), tree.dir / "dev" / "hidraw1");
}

TEST(HidrawIoBoard, AMissingClassFolderMeansNoBoards)
{
    HidrawIoBoardOptions options;
    TempDir dir;
    options.classFolder = dir / "none";
    HidrawIoBoard board(options);
    board.FindDevices();
    EXPECT_EQ(board.NumberOfDevices(), 0);
    // With no boards found, index 0 cannot be opened.
    EXPECT_FALSE(board.InitPorts(0).ok);
}

TEST(HidrawIoBoard, ANodeThatCannotBeOpenedNamesItInTheRecentError)
{
    HidrawTree tree;
    tree.AddDevice(4, "0003:00000DE7:000001A5", true); // no node under dev/
    HidrawIoBoard board(tree.Options());
    board.FindDevices();
    const Status opened = board.InitPorts(0);
    EXPECT_FALSE(opened.ok);
    const std::string node = (tree.dir / "dev" / "hidraw4").string();
    // The node path is followed by the system's error text for the failed open.
    EXPECT_EQ(opened.message, "Cannot open " + node + ": No such file or directory.");
    EXPECT_EQ(board.RecentError(), opened.message);
    board.ClearRecentError();
    // Clearing leaves a single space, not an empty string.
    EXPECT_EQ(board.RecentError(), " ");
}

// The device node is a FIFO here: what the board writes can be read back from it, and what the
// test writes into it is what the board reads.
class HidrawFifoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.AddDevice(0, "0003:00000DE7:000001A5", true);
        node = tree.dir / "dev" / "hidraw0";
        // The FIFO takes the place of the device node at the path the board opens.
        ASSERT_EQ(mkfifo(node.c_str(), 0600), 0);
        // Opened read-write, a FIFO needs no partner and never blocks the test.
        fifo = open(node.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(fifo, 0);
    }
    void TearDown() override
    {
        if (fifo >= 0)
            close(fifo);
    }

    HidrawTree tree;
    std::filesystem::path node;
    int fifo = -1;
};

TEST_F(HidrawFifoTest, WritesEachCommandAsAnUnnumberedOutputReport)
{
    HidrawIoBoard board(tree.Options());
    board.FindDevices();
    ASSERT_TRUE(board.InitPorts(0).ok);
    ASSERT_TRUE(board.WriteDevice(0, BoardReport{0x0B, 0x1B, 0x00, 0x01, 0xFF, 0, 0, 0}).ok);
    ASSERT_TRUE(board.DirectionA(0, 0xFF, 0x0F).ok);
    std::array<uint8_t, 32> out{};
    // Both writes wait in the FIFO, so one read returns all 18 bytes: two reports of nine, each an
    // 0x00 byte followed by the 8 report bytes; the second nine come from DirectionA.
    ASSERT_EQ(read(fifo, out.data(), out.size()), 18);
    const std::array<uint8_t, 18> expected{0x00, 0x0B, 0x1B, 0x00, 0x01, 0xFF, 0, 0, 0,
                                           0x00, 0x09, 0xFF, 0x0F, 0,    0,    0, 0, 0};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
}

TEST_F(HidrawFifoTest, ReadsAnEightByteInputReport)
{
    HidrawIoBoard board(tree.Options());
    board.FindDevices();
    const BoardReport sent{0x06, 0xF0, 1, 2, 3, 4, 5, 6};
    // Written before the read, so with a reply time of 0 the report is already waiting.
    ASSERT_EQ(write(fifo, sent.data(), sent.size()), 8);
    BoardReport reply{};
    ASSERT_TRUE(board.ReadDevice(0, reply).ok);
    EXPECT_EQ(reply, sent);
    // Nothing more waiting: the read gives up after the reply time.
    const Status late = board.ReadDevice(0, reply);
    EXPECT_FALSE(late.ok);
    EXPECT_EQ(late.message, "Cannot read from " + node.string() + ": the board did not answer.");
    EXPECT_EQ(board.RecentError(), late.message);
}

} // namespace
