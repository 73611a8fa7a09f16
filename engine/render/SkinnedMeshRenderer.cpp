/*
 * Binds a triangle mesh to its bones and works out, for each pose, the matrices that carry the
 * bind pose to where the bones are now. rebind() checks the input, copies it from the model or the
 * lists into the bound arrays, stores each bone's bind matrix and raises the version. skin() then
 * refreshes only the matrices and marks the CPU vertices stale, and skinnedVertices() computes
 * those when asked. The drawing side reads the bound copies, so edits to the designer fields show
 * after a new binding.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/reflection/Registration.h"
#include "engine/render/ColorSpace.h"

namespace engine {

namespace {

[[maybe_unused]] const auto kRegistration =
    registerComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer", [](auto& t) {
      using S = SkinnedMeshRenderer;
      t.doc(
          "A triangle mesh, given as lists or a skinned model, whose vertices follow up to four "
          "bones (scene transforms) by weight.");
      t.field("model", &S::model);
      t.field("rootBone", &S::rootBone);
      t.field("bones", &S::bones);
      t.field("vertices", &S::vertices).unit("m");
      t.field("indices", &S::indices);
      t.field("boneIndices", &S::boneIndices);
      t.field("boneWeights", &S::boneWeights).range(0, 1e6);
      t.field("color", &S::color);
      t.field("material", &S::material);
      t.field("castShadows", &S::castShadows);
      t.check([](const S& s) -> std::optional<FieldProblem> {
        const S::Problem p = S::problem(s);
        if (!p.problem) return std::nullopt;
        return FieldProblem{p.field, p.problem};
      });
    });

}  // namespace

// With a model set the lists are not looked at. Otherwise the first problem found is returned: 4
// vertices and 2 bones need 16 bone indices, each 0 or 1, and 4 weight sets.
SkinnedMeshRenderer::Problem SkinnedMeshRenderer::problem(const SkinnedMeshRenderer& s) {
  if (s.model) {
    if (s.model->bones.empty()) return {"model", "the model has no bones to follow"};
    return {};
  }
  const size_t n = s.vertices.size();
  if (s.indices.size() % 3 != 0)
    return {"indices", "a triangle list needs three indices per triangle"};
  for (int32_t i : s.indices)
    if (i < 0 || static_cast<size_t>(i) >= n)
      return {"indices", "a triangle index points past the vertices"};
  if (s.boneIndices.size() != 4 * n)
    return {"boneIndices", "four bone indices are needed per vertex"};
  for (int32_t b : s.boneIndices)
    if (b < 0 || static_cast<size_t>(b) >= s.bones.size())
      return {"boneIndices", "a bone index points past the bones"};
  if (s.boneWeights.size() != n)
    return {"boneWeights", "one set of four weights is needed per vertex"};
  for (const Vec4& w : s.boneWeights) {
    const float sum = w.x + w.y + w.z + w.w;
    // The comparisons are negated so that a NaN weight fails them too, and the finite test catches
    // weights so large that their sum overflows.
    if (!(w.x >= 0 && w.y >= 0 && w.z >= 0 && w.w >= 0) || !(sum > 0) || !std::isfinite(sum))
      return {"boneWeights", "each vertex's weights need to be 0 or more with a positive sum"};
  }
  return {};
}

void SkinnedMeshRenderer::onCreate() {
  rebind();
}

// The flag stays set until a binding succeeds, so repeated failing calls to rebind() log one line
// between them.
void SkinnedMeshRenderer::fail(const std::string& problem) {
  if (!problemReported_)
    log().error("SkinnedMeshRenderer on '{}' is not drawn: {}", gameObject().path(), problem);
  problemReported_ = true;
  skinned_.clear();
}

void SkinnedMeshRenderer::rebind() {
  // Cleared first, so that each early return below leaves the mesh unbound and undrawn.
  bound_ = false;
  if (const char* wrong = problem(*this).problem) return fail(wrong);
  if (model) {
    if (!bindModel()) return;
  } else {
    bindLists();
  }
  problemReported_ = false;
  const Mat4& self = transform().localToWorldMatrix();
  bindPoses_.resize(bones_.size());
  skinning_.assign(bones_.size(), Mat4(1.0f));
  // The matrix takes a vertex from mesh space to the bone's space. With the mesh at the origin and
  // a bone at y = 1, a vertex at y = 1.5 is stored as 0.5 above the bone; if the bone rises to y =
  // 2, skin() puts the vertex at 2.5. An empty bone reference gets the identity.
  for (size_t i = 0; i < bones_.size(); ++i)
    bindPoses_[i] = bones_[i] ? glm::inverse(bones_[i]->localToWorldMatrix()) * self : Mat4(1.0f);
  // Scaled to a sum of 1, as the skinned position is a plain weighted sum: (2, 1, 1, 0) becomes
  // (0.5, 0.25, 0.25, 0).
  for (Vec4& w : weights_)
    w /= w.x + w.y + w.z + w.w;
  skinned_ = positions_;
  skinnedStale_ = false;
  bound_ = true;
  // The new version is what makes SkinnedMeshCache upload the vertices again.
  ++bindVersion_;
}

bool SkinnedMeshRenderer::bindModel() {
  const Model& m = *model;
  if (!rootBone) {
    fail("a model's bones are found below its rootBone, and none is set");
    return false;
  }
  // Bones are gathered in the model's order, because the model's bone indices are used unchanged
  // as positions in this array.
  bones_.clear();
  for (const std::string& path : m.bones) {
    Transform* bone = rootBone->find(path);
    if (!bone) {
      fail("the model's bone '" + path + "' is not below '" + rootBone->gameObject().path() + "'");
      return false;
    }
    bones_.emplace_back(bone);
  }
  positions_ = m.positions;
  normals_.resize(m.normals.size());
  for (size_t i = 0; i < m.normals.size(); ++i)
    normals_[i] = glm::normalize(m.normals[i]);
  colors_.resize(m.colors.size());
  for (size_t i = 0; i < m.colors.size(); ++i)
    colors_[i] = linearFromSrgb(m.colors[i]);
  boneIndices_ = m.boneIndices;
  weights_ = m.boneWeights;
  indices_.assign(m.indices.begin(), m.indices.end());
  return true;
}

// The lists carry no vertex colours, so each vertex gets one in all channels, which leaves a
// colour it is multiplied with unchanged.
void SkinnedMeshRenderer::bindLists() {
  bones_ = bones;
  positions_ = vertices;
  normals_.resize(vertices.size());
  smoothNormals(vertices, indices, normals_);
  colors_.assign(vertices.size(), kOne3);
  boneIndices_ = boneIndices;
  weights_ = boneWeights;
  indices_ = indices;
}

// Only list sizes are compared here, so an edit that keeps them takes effect through a call to
// rebind(). A binding made here takes the current pose as the bind pose.
void SkinnedMeshRenderer::skin() {
  if (!bound_) return;
  // Lists changed since binding (a script) are bound again, or refused when they do not fit.
  if (!model && (vertices.size() != positions_.size() ||
                 boneIndices.size() != 4 * positions_.size() || bones.size() != bones_.size())) {
    rebind();
    if (!bound_) return;
  }
  const Mat4 toSelf = glm::inverse(transform().localToWorldMatrix());
  for (size_t i = 0; i < bones_.size(); ++i)
    // A destroyed bone leaves its vertices where it last had them.
    if (const Transform* bone = bones_[i].get())
      skinning_[i] = toSelf * bone->localToWorldMatrix() * bindPoses_[i];
  // CPU skinning is put off until skinnedVertices() is called, so frames in which nobody asks do
  // not pay for it.
  skinnedStale_ = true;
}

std::span<const Vec3> SkinnedMeshRenderer::skinnedVertices() const {
  if (skinnedStale_) {
    skinVertices(positions_, boneIndices_, weights_, skinning_, skinned_);
    skinnedStale_ = false;
  }
  return skinned_;
}

// The first bone is applied whatever its weight, to start the sum; the others are skipped at
// weight 0. With weights (0.75, 0.25, 0, 0), a still first bone and a second one moved up by 2,
// the vertex rises by 0.5.
void skinVertices(std::span<const Vec3> bind, std::span<const int32_t> boneIndices,
                  std::span<const Vec4> weights, std::span<const Mat4> matrices,
                  std::span<Vec3> out) {
  for (size_t v = 0; v < bind.size(); ++v) {
    const Vec4 p(bind[v], 1.0f);
    const int32_t* b = &boneIndices[4 * v];
    const Vec4 w = weights[v];
    Vec4 sum = matrices[static_cast<size_t>(b[0])] * p * w.x;
    if (w.y > 0) sum += matrices[static_cast<size_t>(b[1])] * p * w.y;
    if (w.z > 0) sum += matrices[static_cast<size_t>(b[2])] * p * w.z;
    if (w.w > 0) sum += matrices[static_cast<size_t>(b[3])] * p * w.w;
    out[v] = Vec3(sum);
  }
}

void smoothNormals(std::span<const Vec3> positions, std::span<const int32_t> indices,
                   std::span<Vec3> out) {
  std::fill(out.begin(), out.end(), Vec3(0.0f));
  // An incomplete triangle at the end is left out: 7 indices give 2 triangles.
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const auto a = static_cast<size_t>(indices[t]), b = static_cast<size_t>(indices[t + 1]),
               c = static_cast<size_t>(indices[t + 2]);
    // The cross product's length is twice the area: larger faces count for more.
    const Vec3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    out[a] += face;
    out[b] += face;
    out[c] += face;
  }
  for (Vec3& n : out) {
    const float length = glm::length(n);
    // The threshold avoids dividing by almost nothing, which also happens when the faces round a
    // vertex cancel out.
    n = length > 1e-12f ? n / length : kUp;
  }
}

}  // namespace engine
