#pragma once
// A shape lit by the renderer's light: a built-in primitive, a static triangle mesh given as
// lists (the same lists a MeshCollider takes, so a level can hand both the same data), or a
// modelled mesh from an asset (engine/render/Model.h). Its object's transform places, turns and
// scales it; its layer decides which cameras see it. A colour with alpha below 1 is see-through:
// drawn after the opaque shapes, farthest first, blended over them. Its material
// (engine/render/Material.h) says how the surface looks beyond its colour, such as the ripple of
// water.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Model.h"

namespace engine {

enum class PrimitiveType : uint8_t { Box, Sphere, Capsule, Plane, Mesh, Model };

class MeshRenderer : public Component {
 public:
  PrimitiveType primitive = PrimitiveType::Box;
  Vec3 size{1.0f, 1.0f, 1.0f};  // m; Box: full extents, Plane: x and z extents (y unused)
  float radius = 0.5f;          // m; Sphere and Capsule
  float height = 2.0f;          // m; Capsule, end to end along y (at least 2 * radius)
  // Mesh: positions in the object's space (m) and three indices into them per triangle. Each
  // triangle is shaded flat and lit on the side it is seen from, so winding does not matter.
  // Read when first drawn and again when the list sizes or the end vertices change; an index
  // outside the vertices is refused (an error line, once) and the renderer is not drawn.
  std::vector<Vec3> vertices;
  std::vector<int32_t> indices;
  // Model: an asset path, "models/arm-right.model.json"; nothing is drawn without one.
  ModelPtr model;
  Rgba color{1.0f, 1.0f, 1.0f, 1.0f};  // as picked (sRGB), times the material's colour
  MaterialPtr material;                // an asset path; none draws with the material's defaults
  // Whether it casts a shadow in the sun's light (where the light casts them).
  bool castShadows = true;

  // See-through: its colour's alpha, times its material's, is below 1.
  bool translucent() const { return color.a * (material ? material->color.a : 1.0f) < 1.0f; }
};

}  // namespace engine
