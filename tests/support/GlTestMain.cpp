// main() for the window tests on real OpenGL (the builder's and the scanner's views): the default
// surface format is set as the programs set it, before the application object exists. Test
// discovery runs at build time without a display; a run without one skips (ctest's SKIP_RETURN_CODE
// 77).
#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

#include <QApplication>
#include <gtest/gtest.h>

#include "shared/gtSurfaceFormatPM.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "no X display; run under xvfb-run\n");
        return 77;
    }
    // Mesa unloads its driver at exit, and the leak checker then cannot name the driver's own
    // caches, which live until the process ends. Kept loaded, they match the suppressions.
    for (const char* driver :
         {"libGLX_mesa.so.0", "swrast_dri.so", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(driver, RTLD_NOW | RTLD_NODELETE);
    shared::SetDefaultSurfaceFormat();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
