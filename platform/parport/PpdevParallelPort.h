#pragma once

#include <filesystem>
#include <string>

#include "platform/parport/ParallelPort.h"

namespace platform {

struct PpdevParallelPortOptions {
    // Where the kernel's parport driver lists its ports (parportN/base-addr) and where their
    // ppdev nodes are; tests point these at a folder of their own.
    std::filesystem::path procFolder = "/proc/sys/dev/parport";
    std::filesystem::path deviceFolder = "/dev";
};

// The parallel port through Linux ppdev. LPTn is the parportN whose base address is the PC's
// address of LPTn; it counts as found only when its node /dev/parportN can be opened, so a port
// the user may not use reports an error instead of failing later in the middle of a scan.
// Open claims the port (PPCLAIM), WriteData sets the data register (PPWDATA) and Close releases
// it (PPRELEASE).
class PpdevParallelPort : public ParallelPort {
public:
    explicit PpdevParallelPort(PpdevParallelPortOptions options = {});
    ~PpdevParallelPort() override;
    PpdevParallelPort(const PpdevParallelPort&) = delete;
    PpdevParallelPort& operator=(const PpdevParallelPort&) = delete;

    LptLookup GetLptPortAddress(int lpt) override;
    common::Status Open(int address) override;
    common::Status WriteData(uint8_t value) override;
    void Close() override;

    // The ppdev node of the port at `address`, empty when the system lists none there.
    std::filesystem::path NodeForAddress(int address) const;

private:
    PpdevParallelPortOptions m_options;
    int m_fd = -1;
    std::filesystem::path m_node;
};

} // namespace platform
