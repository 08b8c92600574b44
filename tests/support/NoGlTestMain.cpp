// main() for the window tests on a display without OpenGL: the builder's and the scanner's main
// windows on an X display whose toolkit has no OpenGL to offer, as on a remote display or with a
// broken driver. The toolkit is told so before the application object exists; the default surface
// format is set as the programs set it. Test discovery runs at build time without a display; a
// run without one skips (ctest's SKIP_RETURN_CODE 77).
#include <cstdio>
#include <cstdlib>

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
    // The X connection then offers neither GLX nor EGL: no OpenGL context can be made.
    ::setenv("QT_XCB_GL_INTEGRATION", "none", 1);
    shared::SetDefaultSurfaceFormat();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
