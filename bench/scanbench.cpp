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
//       A raw scan cut short (fewer data lines than its header's PointCount) is built from the
//       points it holds and measured, and prints the programs' warning "Scan File Incomplete:
//       N of M Points Read" to stderr; the exit status is then 2, as for a refused file.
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
//       "triangles" and "total_ms". A file cut short is built and measured as with open, with
//       the same warning on stderr and exit status 2.
//
//   scanbench scan --simulated --steps N [--width W --height H] [--kind geometry|texture]
//           [--memory MB] [--format 1|2|3] [--fps F] [--settle MS] [--threads N]
//           [--pc-control on|off] --out DIR
//       runs a whole scan session on the simulated rig into the data root DIR, through the
//       scanner's core as the main window holds it: Initialize (System Memory with a buffer of
//       MB megabytes, else Hard Disc), Start, a full turn of N steps filmed by the simulated
//       camera at F frames a second (0: each frame rendered when the handler wants it; default
//       30), Stop, markers on the whole turn, Compile. With --pc-control off the session runs
//       free: a hand turns the table a step for each stored frame, no step command is sent,
//       and the turn ends with Stop. Prints "frames_captured", "frames_lost", "frames_repeated",
//       "frames_misplaced", "step_commands", "capture_ms",
//       "store_write_ms", "compile_ms", "buffer_mb", "peak_rss_mb", "points" and, last,
//       "radius_error_px": the largest difference between the radius of the mesh the builder's
//       open road makes of "data/slm" and the simulated object's, in frame pixels (a texture
//       scan prints "strip_columns" and "n/a" there). A session that fails exits with 1.
//
//   scanbench make-frames --frames N [--width W --height H] [--format jpeg|bmp] --out DIR
//       writes N camera-like frames "0", "1", ... (JPEG of quality 100 as the frame store keeps
//       them, or bitmap files as a Hard Disc capture writes them; 640 x 480 unless told) into DIR,
//       for save-frames. Prints "frames" and "mb".
//
//   scanbench save-frames FRAMES_DIR --out DIR
//       runs the scanner's Save Scan Frames on the frame store FRAMES_DIR ("0", "1", ...) into
//       DIR, without the viewer program, and prints "frames", "mb" and "save_ms". A failed save
//       prints the program's message to stderr and exits with 1.
//
//   scanbench write-file --out FILE [--mb N] [--runs R] [--replace yes|no]
//       writes N MB (240 unless told) to FILE R times (8) through a TextWriter onto an
//       AtomicFile, as the exports do, and through a PendingFile made without a name and under a
//       recorded temporary name, in turns, and prints the medians of each road's steps (see
//       bench/scanbench_write.cpp).
//
// Like the programs' starts, every command first removes what programs killed in the middle of
// a write left (the journal of temporary names under the home folder) and records its own
// temporary names.
//
// Bad arguments print a message to stderr and exit with status 2.

#include <cstdio>
#include <string>

#include "bench/ScanbenchCommands.h"
#include "platform/system/StaleTemporaries.h"

int main(int argc, char** argv)
{
    BenchArguments args;
    std::string error;
    if (!ParseBenchArguments(argc, argv,
                             "usage: scanbench synth-rsd|open ... (see bench/scanbench.cpp)", args,
                             error))
        return Fail(error);
    if (const std::string unrecorded =
            platform::UnrecordedWritesNotice(platform::TakeOverUnfinishedWrites({}));
        !unrecorded.empty())
        std::fprintf(stderr, "%s\n", unrecorded.c_str());
    if (args.command == "synth-rsd")
        return RunSynthRsd(args);
    if (args.command == "open")
        return RunOpen(args);
    if (args.command == "compile")
        return RunCompile(args);
    if (args.command == "preview")
        return RunPreview(args);
    if (args.command == "scan")
        return RunScan(args);
    if (args.command == "make-frames")
        return RunMakeFrames(args);
    if (args.command == "save-frames")
        return RunSaveFrames(args);
    if (args.command == "write-file")
        return RunWriteFile(args);
    return Fail("unknown command " + args.command);
}
