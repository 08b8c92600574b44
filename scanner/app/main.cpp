#include <cstdio>
#include <cstring>
#include <string>

#include "common/Version.h"

using namespace common;

// Quillane, the scanner. Its windows come in a later build; for now it reports its version.
int main(int argc, char** argv)
{
    std::string major, minor, release, build;
    GetOwnVersionPart(1, major);
    GetOwnVersionPart(2, minor);
    GetOwnVersionPart(3, release);
    GetOwnVersionPart(4, build);
    std::printf("Quillane %s.%s.%s.%s\n", major.c_str(), minor.c_str(), release.c_str(),
                build.c_str());
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0)
        return 0;
    std::printf("Quillane (the scanner) has no window in this build yet.\n");
    return 0;
}
