#pragma once
// The sun: light from one direction, the way its object faces (+z), on every lit surface, with
// one shadow map that follows the view. The renderer takes the first active, enabled one in the
// scene (in the order they were added); without one it lights with RenderSettings' light and
// casts no shadows. Low in the sky its light turns warmer and fades, so a sun at the horizon
// leaves the sky's ambient light.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class DirectionalLight : public Component {
 public:
  // --- Designer fields ---
  Rgba color{1.0f, 0.96f, 0.88f, 1.0f};  // as picked (sRGB)
  float intensity = 1.0f;
  bool shadows = true;
  // How far from the camera shadows reach (m); the map covers a square about twice this wide
  // round the view, so a smaller distance gives sharper shadows.
  float shadowDistance = 30.0f;
  // The layers whose mesh renderers cast shadows.
  uint32_t shadowMask = 0xffffffffu;
};

}  // namespace engine
