// The probe the views ask before they make their OpenGL panel, on the test machine's OpenGL: the
// programs' format is given, and formats it cannot give fail with the text of the step that
// failed.
#include <QSurfaceFormat>
#include <gtest/gtest.h>

#include "shared/gtGLContextProbePM.h"

using namespace shared;

namespace {

TEST(ProbeGLContext, GivesTheProgramsFormat)
{
    const common::Status probed = ProbeGLContext(QSurfaceFormat::defaultFormat());
    EXPECT_TRUE(probed.ok) << probed.message;
}

TEST(ProbeGLContext, AFormatTheDisplayCannotGiveFailsWithWhatWasAskedFor)
{
    QSurfaceFormat openVG = QSurfaceFormat::defaultFormat();
    openVG.setRenderableType(QSurfaceFormat::OpenVG);
    const common::Status vg = ProbeGLContext(openVG);
    EXPECT_FALSE(vg.ok);
    EXPECT_EQ(vg.message,
              "Context Creation Failed (asked for OpenVG 2.1 compatibility profile, colour 8/8/8, "
              "depth 16)");

    // A version no driver has: refused, or made at a lower version, which the check refuses.
    QSurfaceFormat future = QSurfaceFormat::defaultFormat();
    future.setVersion(99, 0);
    const common::Status far = ProbeGLContext(future);
    EXPECT_FALSE(far.ok);
    EXPECT_NE(far.message.find("(asked for OpenGL 99.0 compatibility profile"), std::string::npos)
        << far.message;
}

} // namespace
