/*
 * Turns a GLContextOutcome into a Status. Any stage short of Made fails with that step's text. A
 * made context fails only when SurfaceLacks finds it below what was asked. DescribeSurface builds
 * the bracketed facts each failure text carries.
 */
#include "shared/gtGLContextCheckPM.h"

#include <tuple>

using namespace common;

namespace shared {

namespace {

bool Lacks(int obtained, int asked)
{
    // A size of 0 or less was not asked for, so any obtained size passes. Asked 24 depth bits and
    // got 16: this lacks.
    return asked > 0 && obtained < asked;
}

// True when `obtained` cannot draw what a context of `asked` could.
bool SurfaceLacks(const GLSurfaceFacts& obtained, const GLSurfaceFacts& asked)
{
    // Versions compare as (major, minor) pairs, so 3.0 passes against an asked 2.1 and 2.0 fails.
    // A core profile fails only where compatibility was asked for.
    return obtained.api != asked.api ||
           std::tie(obtained.majorVersion, obtained.minorVersion) <
               std::tie(asked.majorVersion, asked.minorVersion) ||
           (obtained.coreProfile && !asked.coreProfile) || Lacks(obtained.redBits, asked.redBits) ||
           Lacks(obtained.greenBits, asked.greenBits) || Lacks(obtained.blueBits, asked.blueBits) ||
           Lacks(obtained.depthBits, asked.depthBits);
}

} // namespace

std::string DescribeSurface(const GLSurfaceFacts& facts)
{
    std::string text = facts.api + " " + std::to_string(facts.majorVersion) + "." +
                       std::to_string(facts.minorVersion) +
                       (facts.coreProfile ? " core profile" : " compatibility profile");
    // The colour part appears when any channel is positive, so 0/0/8 would still print all three
    // sizes.
    if (facts.redBits > 0 || facts.greenBits > 0 || facts.blueBits > 0)
        text += ", colour " + std::to_string(facts.redBits) + "/" +
                std::to_string(facts.greenBits) + "/" + std::to_string(facts.blueBits);
    if (facts.depthBits > 0)
        text += ", depth " + std::to_string(facts.depthBits);
    return text;
}

Status CheckGLContext(const GLContextOutcome& outcome)
{
    // The window system gives no error code of its own; the texts name the surface instead.
    const std::string asked = "(asked for " + DescribeSurface(outcome.asked);
    const std::string obtained = "; got " + DescribeSurface(outcome.obtained) + ")";
    switch (outcome.stage) {
    case GLContextStage::NoSurface:
        // NoSurface and NotCreated have no context, so only the asked facts follow, and the
        // closing bracket is added here.
        return Status::Fail(kSettingPfdFailedText + asked + ")");
    case GLContextStage::NotCreated:
        return Status::Fail(kContextCreationFailedText + asked + ")");
    case GLContextStage::NotCurrent:
        return Status::Fail(kLatchingContextFailedText + asked + obtained);
    case GLContextStage::Made:
        break;
    }
    if (SurfaceLacks(outcome.obtained, outcome.asked))
        return Status::Fail(kChoosePfdFailedText + asked + obtained);
    return Status::Ok();
}

} // namespace shared
