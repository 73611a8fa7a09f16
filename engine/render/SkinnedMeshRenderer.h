#pragma once
// A triangle mesh bound to a hierarchy of scene transforms (its bones): each vertex follows up
// to four bones by weight, from where it sat when the mesh was bound (its creation: the scene's
// pose). The skinning system (engine/render/Skinning.h) skins every enabled one once a frame,
// after the late updates, into `skinnedVertices()`, in this object's space like `vertices`.
// Its layer decides which cameras draw it, and `castShadows` whether it shades the ground.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

class Transform;

class SkinnedMeshRenderer : public Component {
 public:
  // --- Designer fields ---
  std::vector<Ref<Transform>> bones;
  // Positions in this object's space in the bind pose (m) and three indices per triangle.
  std::vector<Vec3> vertices;
  std::vector<int32_t> indices;
  // Four bone indices (into `bones`) and their four weights per vertex; the weights of a vertex
  // are scaled to add up to 1 when the mesh is bound.
  std::vector<int32_t> boneIndices;
  std::vector<Vec4> boneWeights;
  Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
  bool castShadows = true;

  void onCreate() override;

  // Binds the mesh to its bones where they stand now: what the mesh's own transform and each
  // bone's are now becomes the bind pose. Creation does it; call again after changing the
  // lists or the bones. A mesh whose lists do not fit each other is logged once and not
  // skinned until bound again with lists that do.
  void rebind();
  // Skins the mesh for the bones' poses now (the skinning system calls it once a frame).
  void skin();
  // The vertices as last skinned (the bind pose until then); empty while not bound.
  std::span<const Vec3> skinnedVertices() const { return skinned_; }
  bool bound() const { return bound_; }

  // What is wrong with the lists (the field, the problem), or a null problem; also the scene
  // data's check.
  struct Problem {
    const char* field = nullptr;
    const char* problem = nullptr;
  };
  static Problem problem(const SkinnedMeshRenderer& mesh);

 private:
  std::vector<Mat4> bindPoses_;  // this object's space to each bone's, at bind time
  std::vector<Mat4> skinning_;   // each bone's bind pose to now, in this object's space
  std::vector<Vec4> weights_;    // normalised
  std::vector<Vec3> skinned_;
  bool bound_ = false;
  bool problemReported_ = false;
};

// Skins `bind` into `out` (the same size): each vertex the weighted sum of its four bones'
// matrices applied to it. The indices must lie within `matrices`.
void skinVertices(std::span<const Vec3> bind, std::span<const int32_t> boneIndices,
                  std::span<const Vec4> weights, std::span<const Mat4> matrices,
                  std::span<Vec3> out);

}  // namespace engine
