#pragma once
// Two vector helpers of the camera rig.

#include "engine/math/Math.h"

namespace Umbral::Tools {

struct CameraUtilities {
  // The component-wise product.
  static engine::Vec3 MultiplyVectors(engine::Vec3 v, engine::Vec3 w) { return v * w; }
  // Each component towards the target the shortest way round by critically damped smoothing,
  // with its own velocity component, no speed limit and the scaled frame time.
  static engine::Vec3 SmoothDampEuler(engine::Vec3 current, engine::Vec3 target,
                                      engine::Vec3& velocity, float smoothTime);
};

}  // namespace Umbral::Tools
