// The check of the views' OpenGL context: which set-up step a failure is named after, and
// which surfaces lack what the view asked for.
#include <gtest/gtest.h>

#include "shared/gtGLContextCheckPM.h"

using namespace shared;

namespace {

// What the programs ask for: OpenGL 2.1 with the fixed-function pipeline, 8 bits a colour
// channel, 16 depth bits.
GLSurfaceFacts Asked()
{
    // What the programs ask for; every other surface in these tests is built from it.
    GLSurfaceFacts facts;
    facts.majorVersion = 2;
    facts.minorVersion = 1;
    facts.redBits = facts.greenBits = facts.blueBits = 8;
    facts.depthBits = 16;
    return facts;
}

// A desktop driver's usual answer: a newer compatibility context with more depth bits.
GLSurfaceFacts Usual()
{
    // Starts from Asked, so the colour bits match. Only the version and the depth change, both to
    // more than asked, so a Made check with Asked against Usual passes, as the first test's last
    // step expects.
    GLSurfaceFacts facts = Asked();
    facts.majorVersion = 4;
    facts.minorVersion = 5;
    facts.depthBits = 24;
    return facts;
}

TEST(CheckGLContext, EachStageIsNamedAfterTheStepThatFailed)
{
    // Once a context exists, the text also says what it has.
    const struct {
        GLContextStage stage;
        const char* text;
    } cases[] = {
        {GLContextStage::NoSurface, "Setting PFD Failed (asked for OpenGL 2.1 compatibility "
                                    "profile, colour 8/8/8, depth 16)"},
        {GLContextStage::NotCreated, "Context Creation Failed (asked for OpenGL 2.1 "
                                     "compatibility profile, colour 8/8/8, depth 16)"},
        {GLContextStage::NotCurrent,
         "Latching Current Context Failed (asked for OpenGL 2.1 compatibility profile, colour "
         "8/8/8, depth 16; got OpenGL 4.5 compatibility profile, colour 8/8/8, depth 24)"},
    };
    // Each stage before Made fails even though Usual would satisfy the request. The first two
    // texts name only what was asked. NotCurrent also names what was got, worded as
    // DescribeSurface words it.
    for (const auto& c : cases) {
        const common::Status status = CheckGLContext({c.stage, Asked(), Usual()});
        // The expected text is streamed so that a failure shows which case it was.
        EXPECT_FALSE(status.ok) << c.text;
        EXPECT_EQ(status.message, c.text);
    }
    const common::Status made = CheckGLContext({GLContextStage::Made, Asked(), Usual()});
    EXPECT_TRUE(made.ok) << made.message;
}

TEST(CheckGLContext, AContextWithoutWhatWasAskedForFailsTheChoice)
{
    // Copies Asked and overwrites one int member through a pointer to member. For example,
    // with(&GLSurfaceFacts::depthBits, 0) gives depth 0 and everything else as asked.
    const auto with = [](int GLSurfaceFacts::*field, int value) {
        GLSurfaceFacts facts = Asked();
        facts.*field = value;
        return facts;
    };
    GLSurfaceFacts es = Asked();
    es.api = "OpenGL ES";
    GLSurfaceFacts core = Usual();
    core.coreProfile = true;
    // The table fixes the rule. A different api, a lower version (2.0, 1.1), a core profile, or
    // fewer colour or depth bits are lacks. A higher version (3.1) or more bits (10 blue, 32
    // depth) are not.
    const struct {
        const char* what;
        GLSurfaceFacts obtained;
        bool lacks;
    } cases[] = {
        {"the same", Asked(), false},
        {"OpenGL ES", es, true},
        {"OpenGL 2.0", with(&GLSurfaceFacts::minorVersion, 0), true},
        {"OpenGL 1.1", with(&GLSurfaceFacts::majorVersion, 1), true},
        {"OpenGL 3.1", with(&GLSurfaceFacts::majorVersion, 3), false},
        {"a core profile", core, true},
        {"5 green bits", with(&GLSurfaceFacts::greenBits, 5), true},
        {"10 blue bits", with(&GLSurfaceFacts::blueBits, 10), false},
        {"no depth buffer", with(&GLSurfaceFacts::depthBits, 0), true},
        {"32 depth bits", with(&GLSurfaceFacts::depthBits, 32), false},
    };
    for (const auto& c : cases) {
        const common::Status status = CheckGLContext({GLContextStage::Made, Asked(), c.obtained});
        EXPECT_EQ(status.ok, !c.lacks) << c.what << ": " << status.message;
        // Only refusals are compared by text. Both halves come from DescribeSurface, so the
        // check's message must use that function's wording.
        if (c.lacks) {
            EXPECT_EQ(status.message, "Choose PFD Failed (asked for " + DescribeSurface(Asked()) +
                                          "; got " + DescribeSurface(c.obtained) + ")");
        }
    }
    // The texts name every size asked for.
    EXPECT_EQ(DescribeSurface(core), "OpenGL 4.5 core profile, colour 8/8/8, depth 24");
}

TEST(CheckGLContext, SizesNotAskedForAreNeitherCheckedNorNamed)
{
    // -1 in a size means it was not asked for. The description then drops the colour and depth
    // parts.
    GLSurfaceFacts asked;
    asked.majorVersion = 3;
    asked.minorVersion = 2;
    asked.coreProfile = true;
    asked.redBits = asked.greenBits = asked.blueBits = asked.depthBits = -1;
    EXPECT_EQ(DescribeSurface(asked), "OpenGL 3.2 core profile");
    // Against Asked these 5-bit colours and zero depth would fail, as the table above shows. Here
    // they pass, because no size was asked for.
    GLSurfaceFacts obtained = asked;
    obtained.redBits = obtained.greenBits = obtained.blueBits = 5;
    obtained.depthBits = 0;
    EXPECT_TRUE(CheckGLContext({GLContextStage::Made, asked, obtained}).ok);
    // The obtained surface's set sizes are still named, but a zero depth is left out of the text.
    EXPECT_EQ(DescribeSurface(obtained), "OpenGL 3.2 core profile, colour 5/5/5");
}

} // namespace
