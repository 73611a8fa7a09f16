#pragma once
// A camera: what a view draws. The renderer gives it its drawing; until then it carries the
// values that game components read and set.

#include "engine/core/Component.h"

namespace engine {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;           // vertical, degrees
  float nearClip = 0.05f;              // m
  float farClip = 1000.0f;             // m
  uint32_t cullingMask = 0xffffffffu;  // layers it draws
  float depth = 0.0f;                  // draw order: lower first
};

}  // namespace engine
