#pragma once
// The renderer's GL meshes of SkinnedMeshRenderers: each renderer's bind pose (position,
// normal, colour in linear light, four bone indices and four weights a vertex, at attribute
// locations 0 to 4), uploaded when first drawn and again when it is bound anew, and freed at
// the next render after the renderer is destroyed. The vertices stay as bound: the shaders
// skin them with the renderer's bone matrices each draw. Needs the renderer's GL context
// current.

#include <GLES3/gl3.h>

#include <cstdint>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/render/MeshCache.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

class SkinnedMeshCache {
 public:
  // Bones a mesh may have to be drawn: the shaders' matrix array (uBones).
  static constexpr int kMaxBones = 32;

  SkinnedMeshCache() = default;
  ~SkinnedMeshCache();
  SkinnedMeshCache(const SkinnedMeshCache&) = delete;
  SkinnedMeshCache& operator=(const SkinnedMeshCache&) = delete;

  // The mesh to draw `renderer` with, or null while it is not bound or when it has more than
  // kMaxBones bones (an error line, once per binding).
  const GpuMesh* meshFor(const SkinnedMeshRenderer& renderer);
  // Frees the meshes of renderers that are gone.
  void sweep();

  size_t meshCount() const { return meshes_.size(); }

 private:
  struct Entry {
    Ref<SkinnedMeshRenderer> owner;
    uint32_t bindVersion = 0;
    GpuMesh mesh;  // empty when refused
  };

  void upload(const SkinnedMeshRenderer& renderer, Entry& entry);

  std::unordered_map<const SkinnedMeshRenderer*, Entry> meshes_;
};

}  // namespace engine
