/*
 * Finds the USB I/O boards whose hidraw devices carry the configured vendor and product ids, and
 * exchanges fixed-size reports with them. FindDevices fills m_boards in hidraw-number order, so a
 * device index stays valid until the next scan, and the per-device calls check indices against
 * that list. ReadDevice and WriteDevice open a board's node on first use through OpenedBoard and
 * keep it open until CloseAll. Every failure goes through Fail, which also stores the sentence for
 * RecentError.
 */
#include "platform/ioboard/HidrawIoBoard.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace common;

namespace platform {

namespace {

constexpr int kLayerVersion = 1;
constexpr const char* kLayerDate = "2026-12-12";
constexpr uint8_t kDirectionCommand = 0x09;
// hidraw expects the report number in front of an output report; 0 for a device without
// numbered reports.
constexpr uint8_t kUnnumberedReport = 0x00;

// Callers pass errno straight after the failing system call.
std::string Reason(int error)
{
    return std::strerror(error);
}

// The first line of a small sysfs file, without its line end; empty when it cannot be read.
std::string ReadFirstLine(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    // getline has already dropped the '\n', so this loop removes a trailing '\r' and blanks. An
    // unreadable file leaves the line empty.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// The whole text must be hex: "01A5" gives 421, but "01A5x" fails because ptr stops before the x.
// An overflow also fails, with result_out_of_range.
bool ParseHex(std::string_view text, unsigned long& value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 16);
    return ec == std::errc() && ptr == end && !text.empty();
}

// The hidraw number of a name like "hidraw12", or -1 for any other name.
int HidrawNumber(const std::string& name)
{
    constexpr std::string_view kPrefix = "hidraw";
    // rfind at position 0 is a starts-with test, and a bare "hidraw" has no number. "hidraw12"
    // gives 12, and "hidraw1a" gives -1 because the digits end early. "hidraw-3" parses to -3,
    // which callers reject along with -1.
    if (name.rfind(kPrefix, 0) != 0 || name.size() == kPrefix.size())
        return -1;
    int number = 0;
    const char* first = name.data() + kPrefix.size();
    const char* last = name.data() + name.size();
    const auto [ptr, ec] = std::from_chars(first, last, number);
    return ec == std::errc() && ptr == last ? number : -1;
}

struct UeventInfo {
    unsigned long vendor = 0;
    unsigned long product = 0;
    bool hasId = false;
    std::string name;
    std::string uniq;
};

// Reads HID_ID ("0003:00000DE7:000001A5": bus, vendor, product), HID_NAME and HID_UNIQ.
UeventInfo ReadUevent(const std::filesystem::path& path)
{
    UeventInfo info;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // The vendor is the text between the first and second colons, and the product is the text
        // after the second. If either part fails to parse, hasId stays false, so the board is
        // skipped. A missing file yields the default info.
        if (line.rfind("HID_ID=", 0) == 0) {
            const std::string id = line.substr(7);
            const std::size_t first = id.find(':');
            const std::size_t second = first == std::string::npos ? first : id.find(':', first + 1);
            if (second != std::string::npos &&
                ParseHex(std::string_view(id).substr(first + 1, second - first - 1), info.vendor) &&
                ParseHex(std::string_view(id).substr(second + 1), info.product))
                info.hasId = true;
        } else if (line.rfind("HID_NAME=", 0) == 0) {
            info.name = line.substr(9);
        } else if (line.rfind("HID_UNIQ=", 0) == 0) {
            info.uniq = line.substr(9);
        }
    }
    return info;
}

} // namespace

HidrawIoBoard::HidrawIoBoard(HidrawIoBoardOptions options) : m_options(std::move(options)) {}

HidrawIoBoard::~HidrawIoBoard()
{
    CloseAll();
}

// Entries stay in m_boards with fd -1, so a later call, such as the destructor's, does not close a
// descriptor twice.
void HidrawIoBoard::CloseAll()
{
    for (Board& board : m_boards) {
        if (board.fd >= 0)
            close(board.fd);
        board.fd = -1;
    }
}

void HidrawIoBoard::FindDevices()
{
    // Descriptors live only in Board entries, so they are closed before the list is cleared or
    // they would leak. Indices from the earlier scan no longer apply.
    CloseAll();
    m_boards.clear();
    std::error_code ec;
    std::vector<std::pair<int, std::filesystem::path>> entries;
    // A folder that cannot be read ends the scan quietly and leaves no boards.
    for (std::filesystem::directory_iterator it(m_options.classFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const int number = HidrawNumber(it->path().filename().string());
        if (number >= 0)
            entries.emplace_back(number, it->path());
    }
    // Pairs sort by hidraw number first, so hidraw2 comes before hidraw10, which text order would
    // reverse.
    std::sort(entries.begin(), entries.end());
    for (const auto& [number, entry] : entries) {
        const std::filesystem::path hidDevice = entry / "device";
        const UeventInfo info = ReadUevent(hidDevice / "uevent");
        if (!info.hasId || info.vendor != m_options.vendorId || info.product != m_options.productId)
            continue;
        Board board;
        // The node keeps the class entry's name, such as hidraw3, under deviceFolder.
        board.node = m_options.deviceFolder / entry.filename();
        // The HID device sits on a USB interface, whose parent is the USB device with the
        // descriptor texts.
        std::error_code canonicalError;
        // canonical follows the "device" link to its real sysfs place. Two parent steps go from
        // the HID device to the USB interface and then to the USB device. On error, the texts stay
        // empty and fall back to the uevent values below.
        const std::filesystem::path usbDevice =
            std::filesystem::canonical(hidDevice, canonicalError).parent_path().parent_path();
        if (!canonicalError) {
            board.manufacturer = ReadFirstLine(usbDevice / "manufacturer");
            board.product = ReadFirstLine(usbDevice / "product");
            board.serial = ReadFirstLine(usbDevice / "serial");
            unsigned long release = 0;
            // bcdDevice is read as hex; text that does not parse leaves releaseNumber at its
            // default.
            if (ParseHex(ReadFirstLine(usbDevice / "bcdDevice"), release))
                board.releaseNumber = static_cast<int>(release);
        }
        if (board.product.empty())
            board.product = info.name;
        if (board.serial.empty())
            board.serial = info.uniq;
        m_boards.push_back(std::move(board));
    }
}

int HidrawIoBoard::NumberOfDevices()
{
    return static_cast<int>(m_boards.size());
}

HidrawIoBoard::Board* HidrawIoBoard::Find(int device)
{
    // The pointer goes into m_boards and stays valid only until the next FindDevices.
    if (device < 0 || device >= NumberOfDevices())
        return nullptr;
    return &m_boards[static_cast<std::size_t>(device)];
}

std::filesystem::path HidrawIoBoard::DeviceNode(int device) const
{
    if (device < 0 || device >= static_cast<int>(m_boards.size()))
        return {};
    return m_boards[static_cast<std::size_t>(device)].node;
}

Status HidrawIoBoard::Fail(std::string message)
{
    // The message stays in m_recentError until the next failure or ClearRecentError.
    m_recentError = message;
    return Status::Fail(std::move(message));
}

Status HidrawIoBoard::InitPorts(int device)
{
    Board* board = Find(device);
    if (board == nullptr)
        return Fail("There is no USB I/O board number " + std::to_string(device) + ".");
    // A node that is already open is not opened again.
    if (board->fd >= 0)
        return Status::Ok();
    // O_CLOEXEC keeps the descriptor from passing to programs started with exec. The node is
    // blocking; ReadDevice bounds its waits with poll.
    const int fd = open(board->node.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Fail("Cannot open " + board->node.string() + ": " + Reason(errno) + ".");
    board->fd = fd;
    return Status::Ok();
}

Status HidrawIoBoard::OpenedBoard(int device, Board*& board)
{
    board = Find(device);
    // When the node is already open, this skips InitPorts. Otherwise InitPorts both reports a bad
    // index and opens the node, and `board` already points at the entry found here.
    if (board != nullptr && board->fd >= 0)
        return Status::Ok();
    return InitPorts(device);
}

Status HidrawIoBoard::DirectionA(int device, uint8_t directionA, uint8_t directionB)
{
    // Builds a report of the direction command byte, the two direction bytes and zeros.
    return WriteDevice(device,
                       BoardReport{kDirectionCommand, directionA, directionB, 0, 0, 0, 0, 0});
}

Status HidrawIoBoard::WriteDevice(int device, const BoardReport& command)
{
    Board* board = nullptr;
    if (Status opened = OpenedBoard(device, board); !opened.ok)
        return opened;
    // One byte longer than BoardReport, so the report number can lead it.
    std::array<uint8_t, 1 + std::tuple_size_v<BoardReport>> report{};
    report[0] = kUnnumberedReport;
    std::copy(command.begin(), command.end(), report.begin() + 1);
    ssize_t written = -1;
    // A write interrupted by a signal is tried again.
    do {
        written = write(board->fd, report.data(), report.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0)
        return Fail("Cannot write to " + board->node.string() + ": " + Reason(errno) + ".");
    // The kernel counts the report number it took off in front or not, depending on the
    // transfer it used; only a report that did not go out whole is a failure.
    if (static_cast<std::size_t>(written) < command.size())
        return Fail("Cannot write to " + board->node.string() + ": the report was cut short.");
    return Status::Ok();
}

Status HidrawIoBoard::ReadDevice(int device, BoardReport& reply)
{
    Board* board = nullptr;
    if (Status opened = OpenedBoard(device, board); !opened.ok)
        return opened;
    pollfd waitFor{board->fd, POLLIN, 0};
    int ready = -1;
    do {
        // Each retry after EINTR waits the full replyTimeoutMs again.
        ready = poll(&waitFor, 1, m_options.replyTimeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return Fail("Cannot read from " + board->node.string() + ": " + Reason(errno) + ".");
    if (ready == 0)
        return Fail("Cannot read from " + board->node.string() + ": the board did not answer.");
    // The read goes into a local report, so `reply` is left untouched on every failure.
    BoardReport received{};
    ssize_t got = -1;
    do {
        got = read(board->fd, received.data(), received.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return Fail("Cannot read from " + board->node.string() + ": " + Reason(errno) + ".");
    if (static_cast<std::size_t>(got) != received.size())
        return Fail("Cannot read from " + board->node.string() + ": the reply was cut short.");
    reply = received;
    return Status::Ok();
}

std::string HidrawIoBoard::RecentError()
{
    return m_recentError;
}

void HidrawIoBoard::ClearRecentError()
{
    // Clearing sets kNoBoardError rather than an empty string.
    m_recentError = kNoBoardError;
}

// Both values are fixed constants of this layer.
int HidrawIoBoard::Version(std::string& issueDate)
{
    issueDate = kLayerDate;
    return kLayerVersion;
}

std::string HidrawIoBoard::DeviceMfr(int device)
{
    const Board* board = Find(device);
    return board != nullptr ? board->manufacturer : std::string();
}

std::string HidrawIoBoard::DeviceProd(int device)
{
    const Board* board = Find(device);
    return board != nullptr ? board->product : std::string();
}

std::string HidrawIoBoard::DeviceSer(int device)
{
    const Board* board = Find(device);
    return board != nullptr ? board->serial : std::string();
}

int HidrawIoBoard::DeviceVID(int device)
{
    // Every listed board matched the configured ids, so these return them; a bad index gives 0.
    return Find(device) != nullptr ? m_options.vendorId : 0;
}

int HidrawIoBoard::DevicePID(int device)
{
    return Find(device) != nullptr ? m_options.productId : 0;
}

int HidrawIoBoard::DeviceDID(int device)
{
    // The release number read from bcdDevice, or 0 for a bad index.
    const Board* board = Find(device);
    return board != nullptr ? board->releaseNumber : 0;
}

std::string HidrawIoBoard::About()
{
    return "USB I/O board access through Linux hidraw";
}

std::string HidrawIoBoard::Copyright()
{
    return "Pelmora";
}

} // namespace platform
