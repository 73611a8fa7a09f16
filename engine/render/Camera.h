#pragma once
// A camera: what a view draws. The renderer (engine/render/Renderer.h) draws every active camera
// from its object's world position and rotation, lowest depth first; each one clears depth, and
// the lowest one also clears colour to its background colour.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;                     // vertical, degrees
  float nearClip = 0.05f;                        // m
  float farClip = 1000.0f;                       // m
  uint32_t cullingMask = 0xffffffffu;            // layers it draws
  float depth = 0.0f;                            // draw order: lower first
  Rgba backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};  // used by the lowest-depth camera only

  // The view the player looks through: the first enabled camera on an active object tagged
  // "MainCamera" in the running scene (in the order cameras were added), or null when there is
  // none. It walks the scene's cameras: look it up once and keep it.
  static Camera* main();
};

}  // namespace engine
