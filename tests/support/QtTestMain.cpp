// main() for test programs that need the application object and an X display. Test discovery
// runs at build time without a display, so listing works without one; a run without a display
// skips (ctest's SKIP_RETURN_CODE 77). The suite's test command runs everything under xvfb-run.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "no X display; run under xvfb-run\n");
        return 77;
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
