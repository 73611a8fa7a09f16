#pragma once
// A triangle mesh bound to a hierarchy of scene transforms (its bones): each vertex follows up
// to four bones by weight, from where it sits in the bind pose. Its layer decides which cameras
// draw it, and `castShadows` whether it shades the ground.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

class Transform;

class SkinnedMeshRenderer : public Component {
 public:
  // Up to four bones per vertex; weights are normalised when the mesh is bound.
  struct Influence {
    std::array<int32_t, 4> bones{0, 0, 0, 0};  // indices into `bones`
    Vec4 weights{1, 0, 0, 0};
  };

  // --- Designer fields ---
  std::vector<Ref<Transform>> bones;
  // Positions in this object's space in the bind pose (m), three indices per triangle, and one
  // influence per vertex.
  std::vector<Vec3> vertices;
  std::vector<int32_t> indices;
  std::vector<Influence> influences;
  Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
  bool castShadows = true;
};

}  // namespace engine
