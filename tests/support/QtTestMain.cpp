// main() for test programs that need the application object. ctest runs them on Qt's offscreen
// platform (QT_QPA_PLATFORM=offscreen), which needs no X server. Run by hand with neither that
// nor a display, the program skips (ctest's SKIP_RETURN_CODE 77) instead of failing in Qt.
// Test discovery only lists the tests and makes no application object.
#include <cstdio>
#include <cstdlib>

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
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
