/*
 * Keeps one GL mesh per skinned renderer and hands the same one back until the renderer is bound
 * anew. meshFor() compares the stored owner and bind version with the renderer's, and upload()
 * runs only when either differs. sweep() drops the entries whose renderer has gone, and the
 * destructor releases whatever is left.
 */
#include "engine/render/SkinnedMeshCache.h"

#include <cstddef>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct SkinnedVertex {
  Vec3 position;
  Vec3 normal;
  Vec3 color;
  uint8_t bones[4];
  Vec4 weights;
};

void attribute(GLuint location, GLint size, GLenum type, size_t offset) {
  glEnableVertexAttribArray(location);
  const auto* at = reinterpret_cast<const void*>(offset);
  // Bone indices go through the integer call so the shader reads them as integers; the other call
  // would hand them over converted to floats.
  if (type == GL_UNSIGNED_BYTE)
    glVertexAttribIPointer(location, size, type, sizeof(SkinnedVertex), at);
  else
    glVertexAttribPointer(location, size, type, GL_FALSE, sizeof(SkinnedVertex), at);
}

}  // namespace

SkinnedMeshCache::~SkinnedMeshCache() {
  for (auto& [renderer, entry] : meshes_)
    release(entry.mesh);
}

const GpuMesh* SkinnedMeshCache::meshFor(const SkinnedMeshRenderer& r) {
  if (!r.bound() || r.triangles().empty()) return nullptr;
  // A renderer seen for the first time gets an empty entry here, whose null owner fails the test
  // below and so leads to the upload.
  Entry& entry = meshes_[&r];
  // A destroyed renderer's address may be taken by a new one before the sweep sees it go.
  if (entry.owner.get() != &r || entry.bindVersion != r.bindVersion()) {
    release(entry.mesh);
    // Owner and version are recorded before the bone count is checked, so a refused mesh matches
    // on the next call and returns null without logging again.
    entry.owner = Ref<SkinnedMeshRenderer>(const_cast<SkinnedMeshRenderer*>(&r));
    entry.bindVersion = r.bindVersion();
    if (r.boundBones().size() > static_cast<size_t>(kMaxBones))
      log().error("SkinnedMeshRenderer on '{}' is not drawn: it has {} bones, and {} can be drawn",
                  r.gameObject().path(), r.boundBones().size(), kMaxBones);
    else
      upload(r, entry);
  }
  return entry.mesh.vertexArray ? &entry.mesh : nullptr;
}

void SkinnedMeshCache::upload(const SkinnedMeshRenderer& r, Entry& entry) {
  const std::span<const Vec3> positions = r.bindPositions(), normals = r.bindNormals(),
                              colors = r.vertexColors();
  const std::span<const int32_t> bones = r.vertexBones(), indices = r.triangles();
  const std::span<const Vec4> weights = r.weights();
  std::vector<SkinnedVertex> vertices(positions.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    SkinnedVertex& v = vertices[i];
    v.position = positions[i];
    v.normal = normals[i];
    v.color = colors[i];
    // A byte is wide enough because meshFor() lets through at most kMaxBones bones, so a valid
    // index is 31 or less.
    for (size_t k = 0; k < 4; ++k)
      v.bones[k] = static_cast<uint8_t>(bones[4 * i + k]);
    v.weights = weights[i];
  }
  GpuMesh& m = entry.mesh;
  glGenVertexArrays(1, &m.vertexArray);
  glBindVertexArray(m.vertexArray);
  glGenBuffers(1, &m.vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(SkinnedVertex)),
               vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &m.indexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(int32_t)),
               indices.data(), GL_STATIC_DRAW);
  attribute(0, 3, GL_FLOAT, offsetof(SkinnedVertex, position));
  attribute(1, 3, GL_FLOAT, offsetof(SkinnedVertex, normal));
  attribute(2, 3, GL_FLOAT, offsetof(SkinnedVertex, color));
  attribute(3, 4, GL_UNSIGNED_BYTE, offsetof(SkinnedVertex, bones));
  attribute(4, 4, GL_FLOAT, offsetof(SkinnedVertex, weights));
  // The index buffer binding belongs to the vertex array, so the array is unbound before other
  // code can bind a different index buffer into it.
  glBindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(indices.size());
}

void SkinnedMeshCache::sweep() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    // The key is only compared, not followed, as the renderer it points at may be gone.
    if (it->second.owner.get() == it->first) {
      ++it;
      continue;
    }
    release(it->second.mesh);
    it = meshes_.erase(it);
  }
}

}  // namespace engine
