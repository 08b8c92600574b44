// The builder's raw scan reader: the text read by one reader and by the readers that share a
// large file between threads must give the same scan or the same refusal, and an accepted scan
// must keep the header limits and hold only values the build can carry.

#include <cmath>
#include <cstdint>
#include <limits>

#include "builder/core/RawScanParser.h"
#include "common/RawScanFormat.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/targets/FuzzHeaders.h"

using namespace builder;

namespace {

void CheckSameScan(const common::Result<RawScanContents>& one,
                   const common::Result<RawScanContents>& many)
{
    FUZZ_CHECK(one.status.ok == many.status.ok, one.status.message + " | " + many.status.message);
    FUZZ_CHECK(one.status.message == many.status.message,
               one.status.message + " | " + many.status.message);
    if (!one.status.ok)
        return;
    const std::string h1 = fuzz::HeaderText(one.value.header);
    FUZZ_CHECK(h1 == fuzz::HeaderText(many.value.header), h1);
    FUZZ_CHECK(one.value.pointsRead == many.value.pointsRead,
               std::to_string(one.value.pointsRead) + " | " +
                   std::to_string(many.value.pointsRead));
    const PointGrid& g1 = one.value.grid;
    const PointGrid& g2 = many.value.grid;
    FUZZ_CHECK(g1.frames == g2.frames && g1.rows == g2.rows && g1.points.size() == g2.points.size(),
               "grid sizes differ");
    for (std::size_t i = 0; i < g1.points.size(); ++i)
        FUZZ_CHECK(g1.points[i].X == g2.points[i].X, "point " + std::to_string(i) + " differs");
}

void CheckAccepted(const RawScanContents& scan)
{
    const ScanHeader& h = scan.header;
    FUZZ_CHECK(h.FrameCount >= 1 && h.FrameCount <= kMaxFrames, fuzz::HeaderText(h));
    FUZZ_CHECK(h.RowCount >= 1 && h.RowCount <= kMaxImageSize, fuzz::HeaderText(h));
    FUZZ_CHECK(scan.grid.frames >= h.FrameCount && scan.grid.rows >= h.RowCount,
               fuzz::HeaderText(h));
    FUZZ_CHECK(scan.pointsRead >= 0, fuzz::HeaderText(h));
    for (const ScanPoint& p : scan.grid.points)
        FUZZ_CHECK(p.X == kNothingValue || std::fabs(p.X) <= common::kMaxRawScanValue,
                   "value " + std::to_string(p.X));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzz::BytesOf(data, size);
    ScanHeader given;
    given.SourceName = " kept";
    const auto one =
        ParseRawScanText(text, "fuzz.rsd", given, std::numeric_limits<std::size_t>::max());
    const auto many = ParseRawScanText(text, "fuzz.rsd", given, 0);
    CheckSameScan(one, many);
    if (one.status.ok && one.value.header.ScanType == 2)
        CheckAccepted(one.value);
    (void)CountRawScanDataLines(text, "fuzz.rsd");
    return 0;
}
