/*
 * Supplies the frame's delta time to the engine's Euler-angle smoothing; callers must keep the
 * velocity between calls, one per smoothed value.
 */
#include "camera/CameraUtilities.h"

#include "engine/loop/Engine.h"

namespace Umbral::Tools {

engine::Vec3 CameraUtilities::SmoothDampEuler(engine::Vec3 current, engine::Vec3 target,
                                              engine::Vec3& velocity, float smoothTime) {
  return engine::smoothDampEulerAngles(current, target, velocity, smoothTime,
                                       engine::time().deltaTime());
}

}  // namespace Umbral::Tools
