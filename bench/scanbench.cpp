// scanbench: measures the suite's computation on files, without any window.
//
//   scanbench synth-rsd --frames F --rows R --out FILE.rsd
//       writes a synthetic full scan (a vase-like surface of revolution with a few gaps).
//
//   scanbench open FILE.rsd|FILE.kmf [--threads N] [--export OUT]... [--save OUT.kmf]
//           [--data-root DIR]
//       runs the builder's open road on the file and prints one line per step,
//       "<step name>\t<milliseconds>", then "total_ms\t<ms>" and "peak_rss_kb\t<kB>".
//       A refused file prints the program's message to stderr. Exports take their colours
//       from the data root's "cs" file (the one beside the programs without --data-root).
//
//   scanbench compile FRAMES_DIR --angle A --center C --level T [--start S] [--stop E]
//           [--kind geometry|contour|texture] [--orientation none|cw|ccw]
//           [--aoi LEFT,TOP,RIGHT,BOTTOM] [--threads N] --out FILE
//       compiles the frames ("0.jpg", ... or the frame store's "0", ...) as the scanner does and
//       writes its raw scan file (the texture strip bitmap for --kind texture); T is the
//       isolation level 1..255. Prints "frames", "total_ms" and "fps", tab-separated.
//
//   scanbench preview FILE.rsd [--threads N]
//       runs the scanner's preview road on the raw scan file (load, patch, smooth, 3D build,
//       triangulate, centre, normals) and prints one line per step, "<status text>\t<ms>", then
//       "triangles" and "total_ms".
//
// Bad arguments print a message to stderr and exit with status 2.

#include <string>

#include "bench/BenchArguments.h"

int main(int argc, char** argv)
{
    BenchArguments args;
    std::string error;
    if (!ParseBenchArguments(argc, argv, args, error))
        return Fail(error);
    if (args.command == "synth-rsd")
        return RunSynthRsd(args);
    if (args.command == "open")
        return RunOpen(args);
    if (args.command == "compile")
        return RunCompile(args);
    if (args.command == "preview")
        return RunPreview(args);
    return Fail("unknown command " + args.command);
}
