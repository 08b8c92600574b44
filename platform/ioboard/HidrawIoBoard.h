#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ioboard/IoBoard.h"

namespace platform {

// USB ids of the I/O board the scanner looks for when nothing else is asked for.
inline constexpr uint16_t kDefaultBoardVendorId = 0x0DE7;
inline constexpr uint16_t kDefaultBoardProductId = 0x01A5;

struct HidrawIoBoardOptions {
    uint16_t vendorId = kDefaultBoardVendorId;
    uint16_t productId = kDefaultBoardProductId;
    // Where the kernel lists hidraw devices and where their nodes are; tests point these at a
    // folder of their own.
    std::filesystem::path classFolder = "/sys/class/hidraw";
    std::filesystem::path deviceFolder = "/dev";
    // How long ReadDevice waits for the board's reply, in milliseconds. A board answers within
    // a few USB frames; a second means it is gone.
    int replyTimeoutMs = 1000;
};

// The USB I/O board through Linux hidraw. Boards are the hidraw devices whose HID id carries
// the configured vendor and product, numbered from 0 in the order of their hidraw numbers.
// A command goes out as one 8-byte output report (written with a leading report number 0, as
// hidraw wants for devices without numbered reports); a reply is one 8-byte input report.
// DirectionA sends the board's port-direction command 09 A B 00 00 00 00 00.
// The identification texts come from the USB device's descriptors in sysfs.
class HidrawIoBoard : public IoBoard {
public:
    explicit HidrawIoBoard(HidrawIoBoardOptions options = {});
    ~HidrawIoBoard() override;
    HidrawIoBoard(const HidrawIoBoard&) = delete;
    HidrawIoBoard& operator=(const HidrawIoBoard&) = delete;

    void FindDevices() override;
    int NumberOfDevices() override;
    common::Status InitPorts(int device) override;
    common::Status DirectionA(int device, uint8_t directionA, uint8_t directionB) override;
    common::Status WriteDevice(int device, const BoardReport& command) override;
    common::Status ReadDevice(int device, BoardReport& reply) override;
    std::string RecentError() override;
    void ClearRecentError() override;
    int Version(std::string& issueDate) override;
    std::string DeviceMfr(int device) override;
    std::string DeviceProd(int device) override;
    std::string DeviceSer(int device) override;
    int DeviceVID(int device) override;
    int DevicePID(int device) override;
    int DeviceDID(int device) override;
    std::string About() override;
    std::string Copyright() override;

    // The device node of board `device` ("/dev/hidraw3"), empty when there is no such board.
    std::filesystem::path DeviceNode(int device) const;

    const HidrawIoBoardOptions& Options() const { return m_options; }

private:
    struct Board {
        std::filesystem::path node;
        std::string manufacturer;
        std::string product;
        std::string serial;
        int releaseNumber = 0;
        int fd = -1;
    };

    Board* Find(int device);
    common::Status Fail(std::string message);
    common::Status OpenedBoard(int device, Board*& board);
    void CloseAll();

    HidrawIoBoardOptions m_options;
    std::vector<Board> m_boards;
    std::string m_recentError = kNoBoardError;
};

} // namespace platform
