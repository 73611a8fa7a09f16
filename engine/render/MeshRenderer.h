#pragma once
// A built-in shape drawn in one flat colour, lit by the renderer's light. Its object's transform
// places, turns and scales it; its layer decides which cameras see it.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

enum class PrimitiveType : uint8_t { Box, Sphere, Capsule, Plane };

class MeshRenderer : public Component {
 public:
  PrimitiveType primitive = PrimitiveType::Box;
  Vec3 size{1.0f, 1.0f, 1.0f};  // m; Box: full extents, Plane: x and z extents (y unused)
  float radius = 0.5f;          // m; Sphere and Capsule
  float height = 2.0f;          // m; Capsule, end to end along y (at least 2 * radius)
  Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace engine
