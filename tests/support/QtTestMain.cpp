// main() for test programs that need the application object. ctest runs them on Qt's offscreen
// platform (QT_QPA_PLATFORM=offscreen), which needs no X server. Run by hand with neither that
// nor a display, the program skips (ctest's SKIP_RETURN_CODE 77) instead of failing in Qt.
// Test discovery only lists the tests and makes no application object.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "no X display; run with QT_QPA_PLATFORM=offscreen\n");
        return 77;
    }
    // With a display at hand the offscreen platform would still open it and load the OpenGL
    // driver through GLX; the driver unloads at exit before the leak checker can name what its
    // caches hold, and the run fails on a leak that is not the suite's.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && std::string_view(platform) == "offscreen")
        setenv("QT_QPA_OFFSCREEN_NO_GLX", "1", 0);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
