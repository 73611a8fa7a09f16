/*
 * Builds vertex and index data for primitives, triangle lists and models, uploads it to GL and
 * keeps the result until a sweep or the destructor releases it. meshFor picks one of three maps:
 * shapes shared by type and size, models shared by address, and triangle lists owned by one
 * renderer. Shapes and models are stamped with the frame of their last use, which sweep compares
 * with the current one; triangle lists live as long as their renderer still draws one. The uploads
 * and deletions need the GL context current.
 */
#include "engine/render/MeshCache.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/ColorSpace.h"

namespace engine {
namespace {

// Positions in the object's own space; normals at unit length; colours in linear light (white
// but for models).
struct Vertex {
  Vec3 position;
  Vec3 normal;
  Vec3 color{1.0f, 1.0f, 1.0f};
};

// An indexed triangle list in main memory, three indices per triangle, needed only until upload
// has copied it.
struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<GLuint> indices;
};

// Each corner is stored three times, once per face that meets there, because each copy needs its
// own normal: 24 vertices and 36 indices. The winding relative to the normal differs between
// faces, so the normal, not the triangle order, tells which way a face looks.
MeshData boxMesh(Vec3 size) {
  MeshData m;
  const Vec3 half = size * 0.5f;
  // Each face: its normal and two axes spanning it.
  const Vec3 faces[6][3] = {{kRight, kUp, kForward}, {kLeft, kUp, kForward},
                            {kUp, kRight, kForward}, {kDown, kRight, kForward},
                            {kForward, kRight, kUp}, {kBack, kRight, kUp}};
  // n + u * su + v * sv has 1 or -1 in each component, and half scales it to a corner. For size
  // (2, 4, 6), the right face's first corner is (1, -1, -1) times (1, 2, 3), or (1, -2, -3).
  for (const auto& [n, u, v] : faces) {
    const auto base = static_cast<GLuint>(m.vertices.size());
    for (const auto& [su, sv] :
         {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
      m.vertices.push_back({(n + u * su + v * sv) * half, n, kOne3});
    for (GLuint i : {0u, 1u, 2u, 0u, 2u, 3u})
      m.indices.push_back(base + i);
  }
  return m;
}

MeshData planeMesh(float sizeX, float sizeZ) {
  const float x = sizeX * 0.5f, z = sizeZ * 0.5f;
  return {{{{-x, 0, -z}, kUp, kOne3},
           {{x, 0, -z}, kUp, kOne3},
           {{x, 0, z}, kUp, kOne3},
           {{-x, 0, z}, kUp, kOne3}},
          {0, 1, 2, 0, 2, 3}};
}

// A capsule along y: two hemispheres of `radius` whose centres are `height - 2 * radius` apart,
// joined by a cylinder. A sphere is a capsule with no cylinder.
MeshData capsuleMesh(float radius, float height) {
  constexpr int kSlices = 32;
  constexpr int kHalfStacks = 8;  // rings from a pole to the equator
  // A height below twice the radius gives a plain sphere instead of hemispheres that cross. Radius
  // 0.5 and height 2 give an offset of 0.5, so the top pole is at y = 1.
  const float offset = std::max(height * 0.5f - radius, 0.0f);
  MeshData m;
  int rings = 0;
  // The equator is made twice, once per half, at +offset and -offset. The band between these two
  // rings is the cylinder; for a sphere it has no height and its triangles no area.
  for (int half = 0; half < 2; ++half)
    for (int i = 0; i <= kHalfStacks; ++i, ++rings) {
      // theta runs from 0 at the top pole through a quarter turn at the equator to a half turn at
      // the bottom pole.
      const float theta = std::numbers::pi_v<float> * 0.5f *
                          static_cast<float>(half * kHalfStacks + i) /
                          static_cast<float>(kHalfStacks);
      const float y = std::cos(theta), r = std::sin(theta);
      // The last column repeats the first at a full turn to close the surface, so a row holds 33
      // vertices, not 32.
      for (int j = 0; j <= kSlices; ++j) {
        const float phi = 2.0f * std::numbers::pi_v<float> * static_cast<float>(j) / kSlices;
        const Vec3 n{r * std::cos(phi), y, r * std::sin(phi)};
        m.vertices.push_back({n * radius + Vec3{0, half == 0 ? offset : -offset, 0}, n, kOne3});
      }
    }
  constexpr GLuint kRow = kSlices + 1;
  for (GLuint ring = 0; ring + 1 < static_cast<GLuint>(rings); ++ring)
    for (GLuint j = 0; j < kSlices; ++j) {
      // b is directly below a in the next ring. At the poles a whole ring sits on one point, so
      // one triangle of each pair there has no area.
      const GLuint a = ring * kRow + j, b = a + kRow;
      for (GLuint i : {a, b, a + 1, a + 1, b, b + 1})
        m.indices.push_back(i);
    }
  return m;
}

// What is wrong with triangle lists, or empty when they can be drawn.
std::string meshProblem(const std::vector<Vec3>& vertices, const std::vector<int32_t>& indices) {
  // flatMesh reads vertices through the indices without checking them, so a list must pass these
  // tests first. Every vertex has to be finite, even one that no triangle uses.
  if (indices.empty() || indices.size() % 3 != 0)
    return "a mesh needs three indices per triangle and at least one triangle, it has " +
           std::to_string(indices.size()) + " indices";
  for (size_t i = 0; i < indices.size(); ++i)
    if (indices[i] < 0 || static_cast<size_t>(indices[i]) >= vertices.size())
      return "index " + std::to_string(indices[i]) + " (entry " + std::to_string(i) +
             ") is outside the " + std::to_string(vertices.size()) + " vertices";
  for (size_t i = 0; i < vertices.size(); ++i)
    if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y) ||
        !std::isfinite(vertices[i].z))
      return "vertex " + std::to_string(i) + " is not a finite position";
  return {};
}

// Each triangle gets its own three vertices with the face's normal, so faces stay flat. The
// normal is (b - a) x (c - a); the shader turns it towards the viewer.
MeshData flatMesh(const std::vector<Vec3>& vertices, const std::vector<int32_t>& indices) {
  // No vertex is shared, so the new indices simply count up: a square of 4 vertices and 6 indices
  // becomes 6 vertices.
  MeshData m;
  m.vertices.reserve(indices.size());
  m.indices.reserve(indices.size());
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const Vec3 a = vertices[static_cast<size_t>(indices[t])];
    const Vec3 b = vertices[static_cast<size_t>(indices[t + 1])];
    const Vec3 c = vertices[static_cast<size_t>(indices[t + 2])];
    const Vec3 n = normalizeSafe(glm::cross(b - a, c - a));
    for (const Vec3& p : {a, b, c}) {
      m.indices.push_back(static_cast<GLuint>(m.vertices.size()));
      m.vertices.push_back({p, n, kOne3});
    }
  }
  return m;
}

// Keeps the model's shared vertices and their own normals, unlike flatMesh. The normals and
// colours must be at least as many as the positions, and no normal may have zero length, as
// normalizing would divide by it.
MeshData modelMesh(const Model& model) {
  MeshData m;
  m.vertices.reserve(model.positions.size());
  for (size_t i = 0; i < model.positions.size(); ++i)
    m.vertices.push_back(
        {model.positions[i], glm::normalize(model.normals[i]), linearFromSrgb(model.colors[i])});
  m.indices.assign(model.indices.begin(), model.indices.end());
  return m;
}

GpuMesh upload(const MeshData& data) {
  GpuMesh m;
  glGenVertexArrays(1, &m.vertexArray);
  // The vertex array records the attribute layout and the index buffer bound while it is bound, so
  // it has to be bound before both are set.
  glBindVertexArray(m.vertexArray);
  glGenBuffers(1, &m.vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &m.indexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(data.indices.size() * sizeof(GLuint)), data.indices.data(),
               GL_STATIC_DRAW);
  // Locations 0, 1 and 2 are position, normal and colour, which the shaders' inputs have to match.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, color)));
  // Unbinding here keeps a later index buffer bind from replacing the one recorded in this vertex
  // array.
  glBindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(data.indices.size());
  // The bounds start at a real vertex, because starting at the origin would stretch the box of a
  // mesh that lies away from it.
  if (!data.vertices.empty()) m.boundsMin = m.boundsMax = data.vertices.front().position;
  for (const Vertex& v : data.vertices) {
    m.boundsMin = glm::min(m.boundsMin, v.position);
    m.boundsMax = glm::max(m.boundsMax, v.position);
  }
  return m;
}

}  // namespace

// Also called on entries just created, which works as long as a default GpuMesh holds zero names,
// since GL ignores those. The reset drops the deleted names so they cannot be deleted twice.
void release(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vertexArray);
  glDeleteBuffers(1, &m.vertexBuffer);
  glDeleteBuffers(1, &m.indexBuffer);
  m = GpuMesh{};
}

MeshCache::~MeshCache() {
  for (auto& [key, shape] : shapes_)
    release(shape.mesh);
  for (auto& [renderer, owned] : meshes_)
    release(owned.mesh);
  for (auto& [model, shared] : models_)
    release(shared.mesh);
}

// Null means there is nothing to draw. The pointer leads into the cache, and a later sweep may
// release its mesh, so ask again each frame instead of keeping it.
const GpuMesh* MeshCache::meshFor(const MeshRenderer& renderer, int64_t frame) {
  switch (renderer.primitive) {
    case PrimitiveType::Mesh:
      return triangleMeshFor(renderer);
    case PrimitiveType::Model:
      return modelFor(renderer, frame);
    default:
      return primitiveFor(renderer, frame);
  }
}

const GpuMesh* MeshCache::modelFor(const MeshRenderer& r, int64_t frame) {
  if (!r.model) return nullptr;
  // A first use creates an entry whose source locks to null, which differs from the model, so it
  // takes the same upload path as a reused address. The weak source does not keep the model alive.
  SharedModel& shared = models_[r.model.get()];
  // A model freed and another loaded at its address is a different model.
  if (shared.source.lock() != r.model) {
    release(shared.mesh);
    shared.source = r.model;
    shared.mesh = upload(modelMesh(*r.model));
  }
  shared.lastUsed = frame;
  return &shared.mesh;
}

const GpuMesh* MeshCache::primitiveFor(const MeshRenderer& r, int64_t frame) {
  const auto type = static_cast<float>(r.primitive);
  // The type comes first to keep different shapes with equal numbers apart. Only the sizes that
  // shape the mesh follow, so spheres of radius 0.5 share one mesh whatever their height field
  // says.
  ShapeKey key{type};
  switch (r.primitive) {
    case PrimitiveType::Box:
      key = {type, r.size.x, r.size.y, r.size.z};
      break;
    case PrimitiveType::Plane:
      key = {type, r.size.x, 0.0f, r.size.z};
      break;
    case PrimitiveType::Sphere:
      key = {type, r.radius};
      break;
    case PrimitiveType::Capsule:
      key = {type, r.radius, r.height};
      break;
    // meshFor sends these two types elsewhere; the cases complete the switch.
    case PrimitiveType::Mesh:
    case PrimitiveType::Model:
      break;
  }
  auto it = shapes_.find(key);
  if (it == shapes_.end()) {
    MeshData data;
    switch (r.primitive) {
      case PrimitiveType::Box:
        data = boxMesh(r.size);
        break;
      case PrimitiveType::Plane:
        data = planeMesh(r.size.x, r.size.z);
        break;
      case PrimitiveType::Sphere:
        // A height of twice the radius makes the offset zero, which leaves a sphere.
        data = capsuleMesh(r.radius, 2.0f * r.radius);
        break;
      case PrimitiveType::Capsule:
        data = capsuleMesh(r.radius, r.height);
        break;
      case PrimitiveType::Mesh:
      case PrimitiveType::Model:
        break;
    }
    it = shapes_.emplace(key, Shape{upload(data), frame}).first;
  }
  it->second.lastUsed = frame;
  return &it->second.mesh;
}

const GpuMesh* MeshCache::triangleMeshFor(const MeshRenderer& r) {
  const ShapeKey key = triangleListKey(r.vertices, r.indices.size());
  OwnedMesh& owned = meshes_[&r];
  // A destroyed renderer's address may be taken by a new one before the sweep sees it go.
  const bool current = owned.owner.get() == &r && owned.key == key;
  if (!current) {
    // The old mesh goes first, so a list that is then refused leaves no outdated shape behind.
    release(owned.mesh);
    owned.owner = Ref<MeshRenderer>(const_cast<MeshRenderer*>(&r));
    owned.key = key;
    const std::string problem = meshProblem(r.vertices, r.indices);
    // The refusal is stored with the key, so a bad list is logged once and not again each frame
    // until its key changes.
    owned.refused = !problem.empty();
    if (owned.refused)
      log().error("ArgumentError: The MeshRenderer on '{}' is not drawn: {}", r.gameObject().path(),
                  problem);
    else
      owned.mesh = upload(flatMesh(r.vertices, r.indices));
  }
  return owned.refused ? nullptr : &owned.mesh;
}

// Triangle lists are checked on every call, shapes and models only once at least 60 frames have
// passed since their last check.
void MeshCache::sweep(int64_t frame) {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    const MeshRenderer* owner = it->second.owner.get();
    // An entry goes when its renderer is destroyed or has switched to another primitive type.
    if (owner == it->first && owner->primitive == PrimitiveType::Mesh) {
      ++it;
      continue;
    }
    release(it->second.mesh);
    it = meshes_.erase(it);
  }
  // Primitive shapes are few; looking at them a few times a second is plenty.
  if (frame - lastSweep_ < 60) return;
  lastSweep_ = frame;
  for (auto it = shapes_.begin(); it != shapes_.end();) {
    // As checks are spaced out, a shape can outlast kUnusedFrames until the next one comes round.
    if (frame - it->second.lastUsed < kUnusedFrames) {
      ++it;
      continue;
    }
    release(it->second.mesh);
    it = shapes_.erase(it);
  }
  for (auto it = models_.begin(); it != models_.end();) {
    // A model that has been freed cannot be asked for again, so its mesh goes however recently it
    // was used.
    if (frame - it->second.lastUsed < kUnusedFrames && !it->second.source.expired()) {
      ++it;
      continue;
    }
    release(it->second.mesh);
    it = models_.erase(it);
  }
}

}  // namespace engine
