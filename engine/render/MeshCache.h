#pragma once
// The renderer's GL meshes of MeshRenderers.
//
// Primitives are shared by shape (the primitive and its sizes): a hundred 1 m boxes use one
// mesh. A shape no renderer has drawn for kUnusedFrames renders is freed, so a size that
// changes over time (better done with the transform's scale) does not pile up meshes.
// A triangle mesh belongs to its renderer: it is built when first drawn, rebuilt when its lists
// change (their sizes or end vertices, as MeshCollider tells), and freed at the next render
// after the renderer is destroyed or stops being a mesh. A model is shared by every renderer
// drawing it and freed like a primitive shape, or once the asset itself is gone.
//
// Vertices hold a position, a normal and a colour in linear light (white but for models), at
// attribute locations 0, 1 and 2.
//
// Everything here needs the renderer's GL context current.

#include <GLES3/gl3.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

struct GpuMesh {
  GLuint vertexArray = 0;
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  GLsizei indexCount = 0;
  // The box round its vertices, in the object's own space.
  Vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

// Deletes the mesh's GL objects and empties it.
void release(GpuMesh& mesh);

class MeshCache {
 public:
  // Renders a primitive shape may go undrawn before its mesh is freed.
  static constexpr int64_t kUnusedFrames = 300;

  MeshCache() = default;
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // The mesh to draw `renderer` with in render number `frame`, or null when its triangle lists
  // are refused (one error line per version of the lists).
  const GpuMesh* meshFor(const MeshRenderer& renderer, int64_t frame);
  // Frees the meshes of renderers that are gone and the shapes unused for kUnusedFrames.
  void sweep(int64_t frame);

  size_t primitiveCount() const { return shapes_.size(); }
  size_t meshCount() const { return meshes_.size(); }
  size_t modelCount() const { return models_.size(); }

 private:
  // Shape of a primitive: the type and three sizes. Of a triangle mesh: the list sizes and the
  // first and last vertex.
  using ShapeKey = std::array<float, 8>;

  struct Shape {
    GpuMesh mesh;
    int64_t lastUsed = 0;
  };
  struct SharedModel {
    std::weak_ptr<const Model> source;
    GpuMesh mesh;
    int64_t lastUsed = 0;
  };
  struct OwnedMesh {
    Ref<MeshRenderer> owner;
    ShapeKey key{};
    GpuMesh mesh;  // empty when refused
    bool refused = false;
  };

  const GpuMesh* primitiveFor(const MeshRenderer& renderer, int64_t frame);
  const GpuMesh* triangleMeshFor(const MeshRenderer& renderer);
  const GpuMesh* modelFor(const MeshRenderer& renderer, int64_t frame);

  std::map<ShapeKey, Shape> shapes_;
  std::unordered_map<const MeshRenderer*, OwnedMesh> meshes_;
  std::unordered_map<const Model*, SharedModel> models_;
  int64_t lastSweep_ = 0;
};

}  // namespace engine
