/*
 * Non-template helpers of the 3D build: the camera-angle test, the extended-precision camera sine
 * and the running-sum turntable angles, which the header's template steps call.
 */
#include "geometry/Build3DSteps.h"

namespace geometry {

bool CameraAngleUsable(int32_t cameraAngle)
{
    return cameraAngle % 180 != 0;
}

long double CameraSine(int32_t cameraAngle)
{
    assert(CameraAngleUsable(cameraAngle) && "a camera angle with sine 0 has no radius");
    const long double angle = cameraAngle;
    return std::sin(build3d_detail::kPiExtended / (180.0L / angle));
}

std::vector<double> AccumulatedFrameAngles(int32_t frameCount, double angleStep)
{
    // A zero or negative frame count gives an empty vector.
    std::vector<double> angles(static_cast<std::size_t>(frameCount > 0 ? frameCount : 0));
    double a = 0.0;
    for (double& angle : angles) {
        angle = a;
        a += angleStep;
    }
    return angles;
}

} // namespace geometry
