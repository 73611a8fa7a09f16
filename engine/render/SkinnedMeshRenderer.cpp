#include "engine/render/SkinnedMeshRenderer.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/reflection/Registration.h"

namespace engine {

namespace {

[[maybe_unused]] const auto kRegistration =
    registerComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer", [](auto& t) {
      using S = SkinnedMeshRenderer;
      t.doc("A triangle mesh whose vertices follow up to four bones (scene transforms) by weight.");
      t.field("bones", &S::bones);
      t.field("vertices", &S::vertices).unit("m");
      t.field("indices", &S::indices);
      t.field("boneIndices", &S::boneIndices);
      t.field("boneWeights", &S::boneWeights).range(0, 1e6);
      t.field("color", &S::color);
      t.field("castShadows", &S::castShadows);
      t.check([](const S& s) -> std::optional<FieldProblem> {
        const S::Problem p = S::problem(s);
        if (!p.problem) return std::nullopt;
        return FieldProblem{p.field, p.problem};
      });
    });

}  // namespace

SkinnedMeshRenderer::Problem SkinnedMeshRenderer::problem(const SkinnedMeshRenderer& s) {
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
    if (!(w.x >= 0 && w.y >= 0 && w.z >= 0 && w.w >= 0) || !(sum > 0) || !std::isfinite(sum))
      return {"boneWeights", "each vertex's weights need to be 0 or more with a positive sum"};
  }
  return {};
}

void SkinnedMeshRenderer::onCreate() {
  rebind();
}

void SkinnedMeshRenderer::rebind() {
  bound_ = false;
  if (const char* wrong = problem(*this).problem) {
    if (!problemReported_)
      log().error("SkinnedMeshRenderer on '{}' is not drawn: {}", gameObject().path(), wrong);
    problemReported_ = true;
    skinned_.clear();
    return;
  }
  problemReported_ = false;
  const Mat4& self = transform().localToWorldMatrix();
  bindPoses_.resize(bones.size());
  skinning_.assign(bones.size(), Mat4(1.0f));
  for (size_t i = 0; i < bones.size(); ++i)
    bindPoses_[i] = bones[i] ? glm::inverse(bones[i]->localToWorldMatrix()) * self : Mat4(1.0f);
  weights_.resize(boneWeights.size());
  for (size_t i = 0; i < boneWeights.size(); ++i) {
    const Vec4 w = boneWeights[i];
    weights_[i] = w / (w.x + w.y + w.z + w.w);
  }
  skinned_ = vertices;
  bound_ = true;
}

void SkinnedMeshRenderer::skin() {
  if (!bound_) return;
  // Lists changed since binding (a script) are refused rather than read out of bounds.
  if (vertices.size() != skinned_.size() || boneIndices.size() != 4 * skinned_.size() ||
      bones.size() != bindPoses_.size()) {
    rebind();
    if (!bound_) return;
  }
  const Mat4 toSelf = glm::inverse(transform().localToWorldMatrix());
  for (size_t i = 0; i < bones.size(); ++i)
    // A destroyed bone leaves its vertices where it last had them.
    if (const Transform* bone = bones[i].get())
      skinning_[i] = toSelf * bone->localToWorldMatrix() * bindPoses_[i];
  skinVertices(vertices, boneIndices, weights_, skinning_, skinned_);
}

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

}  // namespace engine
