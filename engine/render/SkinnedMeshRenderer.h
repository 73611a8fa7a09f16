#pragma once
// A triangle mesh bound to a hierarchy of scene transforms (its bones): each vertex follows up
// to four bones by weight, from where it sat when the mesh was bound (its creation: the scene's
// pose). The mesh is either given as lists here or a skinned model (engine/render/Model.h: the
// player's body, made by tools/modeler), whose bones are found by path below `rootBone`.
//
// The skinning system (engine/render/Skinning.h) poses every enabled one once a frame, after
// the late updates: each bone's matrix from the bind pose to now, which the renderer skins with
// on the GPU, lit like a mesh renderer. `skinnedVertices()` skins the same on the CPU, when
// asked (tests). Its layer decides which cameras draw it, and `castShadows` whether it shades
// the ground.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Model.h"

namespace engine {

class Transform;

class SkinnedMeshRenderer : public Component {
 public:
  // --- Designer fields ---
  // A skinned model: its lists and bones in place of the five lists below, its bones the
  // objects at its paths below `rootBone`. Drawn smooth with the model's normals and colours.
  ModelPtr model;
  Ref<Transform> rootBone;
  // Without a model: the bones, the positions in this object's space in the bind pose (m) and
  // three indices per triangle, four bone indices (into `bones`) and their four weights per
  // vertex. Drawn smooth with normals worked out from the bind pose, lit on the side seen.
  std::vector<Ref<Transform>> bones;
  std::vector<Vec3> vertices;
  std::vector<int32_t> indices;
  std::vector<int32_t> boneIndices;
  std::vector<Vec4> boneWeights;
  Rgba color{1.0f, 1.0f, 1.0f, 1.0f};  // as picked (sRGB), times the material's colour
  MaterialPtr material;                // an asset path; none draws with the material's defaults
  bool castShadows = true;

  void onCreate() override;

  // Binds the mesh to its bones where they stand now: what the mesh's own transform and each
  // bone's are now becomes the bind pose. Creation does it; call again after changing the
  // lists or the bones. A mesh whose lists do not fit each other, or whose model's bones are
  // not all there, is logged once and not skinned until bound again with ones that do.
  void rebind();
  // Poses the mesh for its bones now (the skinning system calls it once a frame).
  void skin();
  // The vertices for the last pose (the bind pose until then), in this object's space, skinned
  // on the CPU when first asked after a pose; empty while not bound.
  std::span<const Vec3> skinnedVertices() const;
  bool bound() const { return bound_; }

  // What the renderer draws while bound, as bound (from the lists or the model): per bone, the
  // last pose's matrix from the bind pose to now in this object's space; per vertex, the bind
  // position, unit normal, colour (linear light), four bone indices and the weights scaled to a
  // sum of 1; three indices per triangle. `bindVersion()` changes with every binding.
  std::span<const Mat4> boneMatrices() const { return skinning_; }
  std::span<const Vec3> bindPositions() const { return positions_; }
  std::span<const Vec3> bindNormals() const { return normals_; }
  std::span<const Vec3> vertexColors() const { return colors_; }
  std::span<const int32_t> vertexBones() const { return boneIndices_; }
  std::span<const Vec4> weights() const { return weights_; }
  std::span<const int32_t> triangles() const { return indices_; }
  std::span<const Ref<Transform>> boundBones() const { return bones_; }
  uint32_t bindVersion() const { return bindVersion_; }
  // Whether the mesh is lit on its outer side only (a model), not on the side seen.
  bool outerSideOnly() const { return bound_ && model != nullptr; }

  // What is wrong with the lists (the field, the problem), or a null problem; also the scene
  // data's check.
  struct Problem {
    const char* field = nullptr;
    const char* problem = nullptr;
  };
  static Problem problem(const SkinnedMeshRenderer& mesh);

 private:
  void fail(const std::string& problem);
  bool bindModel();
  void bindLists();

  // As bound.
  std::vector<Ref<Transform>> bones_;
  std::vector<Vec3> positions_;
  std::vector<Vec3> normals_;
  std::vector<Vec3> colors_;
  std::vector<int32_t> boneIndices_;
  std::vector<Vec4> weights_;  // normalised
  std::vector<int32_t> indices_;
  std::vector<Mat4> bindPoses_;  // this object's space to each bone's, at bind time
  std::vector<Mat4> skinning_;   // each bone's bind pose to now, in this object's space
  mutable std::vector<Vec3> skinned_;
  mutable bool skinnedStale_ = false;  // posed since the vertices were last skinned
  bool bound_ = false;
  bool problemReported_ = false;
  uint32_t bindVersion_ = 0;
};

// Skins `bind` into `out` (the same size): each vertex the weighted sum of its four bones'
// matrices applied to it. The indices must lie within `matrices`.
void skinVertices(std::span<const Vec3> bind, std::span<const int32_t> boneIndices,
                  std::span<const Vec4> weights, std::span<const Mat4> matrices,
                  std::span<Vec3> out);

// Smooth unit normals of a triangle list into `out` (one per vertex): the sum of the faces
// round each vertex, weighted by their areas. A vertex on no triangle of any area gets +y.
void smoothNormals(std::span<const Vec3> positions, std::span<const int32_t> indices,
                   std::span<Vec3> out);

}  // namespace engine
