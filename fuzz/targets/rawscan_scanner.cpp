// The scanner's raw scan reader and its preview road: a refused file leaves the store as it was,
// an accepted one keeps the header limits, and the preview of an accepted scan builds or fails
// with a message.

#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "scanner/acquisition/compute/msrRawScanFile.h"
#include "scanner/preview/msrPreviewBuild.h"

using namespace scanner;

namespace {

// Joins eight header fields with spaces, so one string compares a whole header before and after a
// call and also shows it in failure messages; fields not listed here are not compared.
std::string HeaderText(const ScannerHeader& h)
{
    return std::to_string(h.ScanType) + " " + std::to_string(h.ImageHeight) + " " +
           std::to_string(h.ImageWidth) + " " + std::to_string(h.CameraAngle) + " " +
           std::to_string(h.CenterMark) + " " + std::to_string(h.FrameCount) + " " +
           std::to_string(h.PointCount) + " " + std::to_string(h.RowCount);
}

// Nonzero header values (type 7, counts 3, 5 and 11), so a refused load that resets or overwrites
// any compared field changes HeaderText.
ScannerStore StoreBefore()
{
    ScannerStore store;
    store.header.ScanType = 7;
    store.header.FrameCount = 3;
    store.header.PointCount = 5;
    store.header.RowCount = 11;
    return store;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::filesystem::path file =
        fuzz::WriteScratchFile("scan.rsd", fuzz::BytesOf(data, size));

    ScannerStore store = StoreBefore();
    const std::string before = HeaderText(store.header);
    const common::Status loaded = LoadRawScan(store, file);
    // A refusal must leave the compared header as it was, allocate no grid and carry a message.
    if (!loaded.ok) {
        FUZZ_CHECK(HeaderText(store.header) == before, loaded.message);
        FUZZ_CHECK(!store.PointGridAllocated, loaded.message);
        FUZZ_CHECK(!loaded.message.empty(), "a refusal without the text of its box");
    } else {
        const ScannerHeader& h = store.header;
        FUZZ_CHECK(h.RowCount >= 1 && h.RowCount <= kMaxRsdImageSide, HeaderText(h));
        FUZZ_CHECK(h.FrameCount >= 1 && h.FrameCount <= kMaxScannerFrames, HeaderText(h));
        FUZZ_CHECK(store.PointGridAllocated, HeaderText(h));

        // The preview reads the same file into a separate store, so its outcome cannot alter the
        // store checked above; a failed preview must give both a reason and a box.
        ScannerStore preview;
        PreviewMeasures measures;
        const common::BoxStatus built = BuildFromScan(preview, file, {}, measures, 2);
        FUZZ_CHECK(built.ok() || (!built.status.message.empty() && !built.box.empty()),
                   "a failed preview without a reason or a box");
        FUZZ_CHECK(measures.ModelSizeX >= 0, std::to_string(measures.ModelSizeX));
    }

    // Runs for every input, accepted or refused, against a fresh store; only a refusal is checked,
    // and only for leaving the header unchanged.
    ScannerStore counted = StoreBefore();
    const common::Status info = ReadRawScanInfo(counted, file);
    if (!info.ok)
        FUZZ_CHECK(HeaderText(counted.header) == before, info.message);
    return 0;
}
