/*
 * Drives the PC parallel port through Linux ppdev. Ports are found by listing the kernel's
 * parportN folders and reading their base addresses; GetLptPortAddress matches the PC's LPT
 * address among them and test-opens the node, and Open resolves an address the same way before
 * claiming it. The claimed descriptor and node stay in m_fd and m_node until Close, which the
 * destructor and each Open call first.
 */
#include "platform/parport/PpdevParallelPort.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace common;

namespace platform {

namespace {

std::string Reason(int error)
{
    return std::strerror(error);
}

std::string HexAddress(int address)
{
    // Seven characters hold up to seven hex digits and the last byte stays zero; the digits are
    // then raised to upper case, so 0x3bc comes out as "0x3BC".
    char text[8] = {};
    const auto [ptr, ec] = std::to_chars(text, text + sizeof text - 1, address, 16);
    (void)ec;
    std::string hex(text, ptr);
    std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) {
        return static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
    });
    return "0x" + hex;
}

// The first number of parportN/base-addr (the data register; the second is the ECP block).
int ReadBaseAddress(const std::filesystem::path& file)
{
    std::ifstream in(file);
    long value = 0;
    // Reads the first number in decimal: a file starting "888" gives 888, which is 0x378, LPT1. A
    // missing, unreadable or non-positive value gives 0, which ListPorts skips.
    if (!(in >> value) || value <= 0)
        return 0;
    return static_cast<int>(value);
}

struct ListedPort {
    std::string name; // "parport0"
    int address = 0;
};

// The ports the kernel lists; `listed` is false when the folder is missing (no parport driver).
std::vector<ListedPort> ListPorts(const std::filesystem::path& procFolder, bool& listed)
{
    std::vector<ListedPort> ports;
    std::error_code ec;
    std::filesystem::directory_iterator it(procFolder, ec);
    // A folder that cannot be opened gives an empty list and listed false; an error while stepping
    // ends the loop with what was read so far.
    listed = !ec;
    for (std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Keeps only entries whose name begins with "parport".
        if (name.rfind("parport", 0) != 0)
            continue;
        const int address = ReadBaseAddress(it->path() / "base-addr");
        if (address > 0)
            ports.push_back({name, address});
    }
    // Sorting makes the first match for an address repeatable; the order is textual, so
    // "parport10" precedes "parport2".
    std::sort(ports.begin(), ports.end(),
              [](const ListedPort& a, const ListedPort& b) { return a.name < b.name; });
    return ports;
}

} // namespace

PpdevParallelPort::PpdevParallelPort(PpdevParallelPortOptions options)
    : m_options(std::move(options))
{
}

PpdevParallelPort::~PpdevParallelPort()
{
    Close();
}

std::filesystem::path PpdevParallelPort::NodeForAddress(int address) const
{
    bool listed = false;
    for (const ListedPort& port : ListPorts(m_options.procFolder, listed))
        if (port.address == address)
            return m_options.deviceFolder / port.name;
    return {};
}

LptLookup PpdevParallelPort::GetLptPortAddress(int lpt)
{
    if (lpt < 1 || lpt > static_cast<int>(kLptAddresses.size()))
        return {0, true, "There is no LPT" + std::to_string(lpt) + "."};
    const int wanted = kLptAddresses[static_cast<std::size_t>(lpt - 1)];
    bool listed = false;
    const std::vector<ListedPort> ports = ListPorts(m_options.procFolder, listed);
    if (!listed)
        return {0, true,
                "This system lists no parallel ports in " + m_options.procFolder.string() +
                    ": its parport driver is not loaded."};
    for (const ListedPort& port : ports) {
        if (port.address != wanted)
            continue;
        const std::filesystem::path node = m_options.deviceFolder / port.name;
        // Opened and closed at once only as a test; an open failure is reported with errno's text.
        const int fd = open(node.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return {0, true, "Cannot open " + node.string() + ": " + Reason(errno) + "."};
        close(fd);
        return {wanted, false, {}};
    }
    // A listed driver with no port at the wanted address gives address 0 without error: that port
    // is simply absent.
    return {};
}

Status PpdevParallelPort::Open(int address)
{
    // Releasing first means a failed Open leaves no port claimed, not the previous one.
    Close();
    const std::filesystem::path node = NodeForAddress(address);
    if (node.empty())
        return Status::Fail("This system has no parallel port at " + HexAddress(address) + ".");
    const int fd = open(node.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Status::Fail("Cannot open " + node.string() + ": " + Reason(errno) + ".");
    if (ioctl(fd, PPCLAIM) != 0) {
        // Saved before close(), which may overwrite errno.
        const int error = errno;
        close(fd);
        return Status::Fail("Cannot claim " + node.string() + ": " + Reason(error) + ".");
    }
    m_fd = fd;
    m_node = node;
    return Status::Ok();
}

Status PpdevParallelPort::WriteData(uint8_t value)
{
    if (m_fd < 0)
        return Status::Fail("No parallel port is claimed.");
    unsigned char data = value;
    if (ioctl(m_fd, PPWDATA, &data) != 0)
        return Status::Fail("Cannot write to " + m_node.string() + ": " + Reason(errno) + ".");
    return Status::Ok();
}

void PpdevParallelPort::Close()
{
    if (m_fd < 0)
        return;
    ioctl(m_fd, PPRELEASE); // closing releases a claimed port as well; nothing to report
    close(m_fd);
    // Resetting the descriptor makes a second Close, such as the destructor's, do nothing.
    m_fd = -1;
    m_node.clear();
}

} // namespace platform
