/*
 * Handles the synth-rsd command: it checks the frames, rows and output options, derives the image
 * geometry from the row count, and writes a synthetic raw scan to the given file.
 */
#include "bench/ScanbenchCommands.h"
#include "bench/SyntheticScan.h"

using namespace common;

int RunSynthRsd(const BenchArguments& args)
{
    const std::string* frames = args.Option("frames");
    const std::string* rows = args.Option("rows");
    const std::string* out = args.Option("out");
    // All three options are required, and a missing one prints the usage.
    if (frames == nullptr || rows == nullptr || out == nullptr)
        return Fail("usage: scanbench synth-rsd --frames F --rows R --out FILE.rsd");
    SyntheticScanSettings settings;
    if (!ParseInt(*frames, 3, 2000, settings.frames))
        return Fail("--frames must be a whole number from 3 to 2000");
    if (!ParseInt(*rows, 32, 8192, settings.rows))
        return Fail("--rows must be a whole number from 32 to 8192");
    // For example, 800 rows give a width of 600, a centre mark of 300 and a radius of 120.
    settings.imageWidth = settings.rows * 3 / 4;
    settings.centerMark = settings.imageWidth / 2;
    settings.radius = settings.imageWidth * 0.2;
    const Status written = WriteSyntheticRawScan(settings, *out);
    if (!written.ok)
        return Fail(written.message);
    return 0;
}
