#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "builder/core/ResourceStore.h"
#include "common/Status.h"

namespace builder {

// The text of a raw scan file (".rsd"), read into plain values. Nothing here touches a store or
// shows a message: LoadRawScan and ReadRawScanInfo decide what the user sees.

// What a raw scan text holds.
struct RawScanContents {
    // For type 2 the header line's values (ScanType to RowCount; SourceName as LoadRawScan
    // describes it); for any other type only ScanType was read, the rest is as given.
    ScanHeader header;
    PointGrid grid; // type 2 only: X of every listed point, every other point cleared
    // Type 2 only: the data lines read. A file cut short holds fewer than header.PointCount.
    int32_t pointsRead = 0;
};

// Data sections of at least this many bytes are read on all cores; below it starting the threads
// would cost more than they save.
inline constexpr std::size_t kParallelRawScanBytes = std::size_t{1} << 20;

// Reads the scan type of `text` and, for type 2, the whole scan. `header` gives the values the
// file does not hold (AngleStep, HeaderExtra, ...) and, for a full header, the SourceName kept
// when the header line ends after PointCount. Data sections of `parallelFromBytes` bytes or more
// are read on all cores; the result and the message of any file are what one reader going
// through the file gives.
// `name` stands for the file in messages. Fails, with a message fit to show as it is, when a
// field is not a number, a header value is out of range or a data line names a frame or row
// outside the scan or a value beyond common::kMaxRawScanValue (see LoadRawScan). Throws
// std::bad_alloc when memory runs out.
common::Result<RawScanContents>
ParseRawScanText(std::string_view text, const std::string& name, const ScanHeader& header,
                 std::size_t parallelFromBytes = kParallelRawScanBytes);

// The data lines of a raw scan text, as ReadRawScanInfo counts them.
struct RawScanLineCount {
    int32_t lines = 0;     // lines after the header line
    int32_t lastFrame = 0; // frame of the last line; 0 without data lines
};

// Counts the data lines after the header line of `text`. Fails, with the reason, when a field
// of a data line is not a number.
common::Result<RawScanLineCount> CountRawScanDataLines(std::string_view text,
                                                       const std::string& name);

} // namespace builder
