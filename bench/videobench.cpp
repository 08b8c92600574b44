// videobench: measures the scanner's video layer, without any window.
//
//   videobench MODE [options]
//
// Each mode prints "name<TAB>value" lines, its headline number last. The modes live in files of
// their own, bench/videobench_<mode>.cpp.

#include <cstdio>
#include <string>

int RunVideoBenchRecord(int argc, char** argv);
int RunVideoBenchSeek(int argc, char** argv);
int RunVideoBenchLive(int argc, char** argv);

int main(int argc, char** argv)
{
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "record")
        return RunVideoBenchRecord(argc, argv);
    if (mode == "seek")
        return RunVideoBenchSeek(argc, argv);
    if (mode == "live")
        return RunVideoBenchLive(argc, argv);
    std::fprintf(stderr, "usage: videobench live|record|seek [options]\n");
    return 2;
}
