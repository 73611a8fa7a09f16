/*
 * Draws rigid and skinned meshes lit, through two programs that share a fragment shader and a set
 * of uniform names. A begin call makes one of them current, uploads what holds for the whole
 * camera and forgets the last material. A draw then gets its GPU mesh from a cache, uploads its
 * material if it differs from the one before, uploads its matrices and colour, and issues an
 * indexed draw. The draws do not select a program themselves, so begin must come before draw and
 * beginSkinned before drawSkinned, with no other program put in use between.
 */
#include "engine/render/MeshProgram.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Transform.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/render/shaders/lit.frag.h"
#include "engine/render/shaders/lit.vert.h"
#include "engine/render/shaders/skinned.vert.h"

namespace engine {
namespace {

// One lasting object, so renderers without a material all hand setMaterial the same address and
// the upload is skipped between them.
const Material kDefaultMaterial;

// The highlight's exponent: 2 for a matte surface up to 2048 for a polished one.
float shininess(float roughness) {
  // The clamp keeps the power between 1 and 11 whatever the material holds: roughness 0.5 gives
  // 2^(1 + 5) = 64, and 1.5 counts as 1.
  return std::exp2(1.0f + 10.0f * (1.0f - std::clamp(roughness, 0.0f, 1.0f)));
}

}  // namespace

// The program is declared first in the struct, so it exists before the lighting uniforms and the
// locations are looked up in it.
MeshProgram::Variant::Variant(const char* name, const char* vertexSource)
    : program(name, vertexSource, shaders::kLitFrag),
      lighting(program),
      modelViewProjection(program.uniform("uModelViewProjection")),
      model(program.uniform("uModel")),
      normalMatrix(program.uniform("uNormalMatrix")),
      objectScale(program.uniform("uObjectScale")),
      tiling(program.uniform("uTiling")),
      color(program.uniform("uColor")),
      textured(program.uniform("uTextured")),
      texture(program.uniform("uTexture")),
      specular(program.uniform("uSpecular")),
      shininess(program.uniform("uShininess")),
      emissive(program.uniform("uEmissive")),
      time(program.uniform("uTime")),
      ripple(program.uniform("uRipple")),
      twoSided(program.uniform("uTwoSided")),
      bones(program.uniform("uBones")) {}

MeshProgram::MeshProgram(TextureCache& textures)
    : textures_(textures),
      lit_("lit mesh", shaders::kLitVert),
      skinned_("skinned mesh", shaders::kSkinnedVert) {}

void MeshProgram::begin(const RenderFrame& frame, const CameraView& view) {
  use(lit_, frame, view);
}

void MeshProgram::beginSkinned(const RenderFrame& frame, const CameraView& view) {
  use(skinned_, frame, view);
}

void MeshProgram::use(Variant& v, const RenderFrame& frame, const CameraView& view) {
  current_ = &v;
  glUseProgram(v.program.id());
  v.lighting.set(frame.light, view.eye);
  glUniform1f(v.time, frame.time);
  glUniform1i(v.texture, 0);
  // Makes the first draw upload its material: uniform values belong to one program, so those set
  // in the other variant do not carry over.
  material_ = nullptr;
}

void MeshProgram::setMaterial(const Material& m, int64_t frame) {
  // Compares addresses, not contents: a material changed between two draws of one camera is not
  // uploaded again while it stays the current one.
  if (material_ == &m) return;
  material_ = &m;
  const Variant& v = *current_;
  glUniform1i(v.textured, m.texture != nullptr);
  // Binds to the active texture unit, which must be 0, the unit that use() gives the sampler.
  if (m.texture) glBindTexture(GL_TEXTURE_2D, textures_.textureFor(m.texture, frame));
  // The shader gets the reciprocal, so a tiling of 4 is sent as 0.25. The floor turns zero or a
  // negative into 1000 instead of dividing by zero.
  glUniform1f(v.tiling, 1.0f / std::max(m.tiling, 1e-3f));
  glUniform1f(v.specular, std::clamp(m.specular, 0.0f, 1.0f));
  glUniform1f(v.shininess, shininess(m.roughness));
  const Vec3 emissive = linearRgb(m.emissive);
  glUniform3fv(v.emissive, 1, glm::value_ptr(emissive));
  glUniform1i(v.ripple, m.ripple);
}

void MeshProgram::setObject(const Transform& t, const CameraView& view, Rgba color,
                            const Material& material, bool twoSided) {
  const Variant& v = *current_;
  const Mat4& model = t.localToWorldMatrix();
  const Mat4 mvp = view.viewProjection * model;
  // World-space normals: the inverse transpose keeps them perpendicular under uneven scale.
  const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
  const Vec3 scale = t.lossyScale();
  // The two colours are multiplied as picked and the product is then made linear; converting each
  // one first would give another shade.
  const Rgba linear = linearFromSrgb(Rgba::fromVec4(color.toVec4() * material.color.toVec4()));
  glUniformMatrix4fv(v.modelViewProjection, 1, GL_FALSE, glm::value_ptr(mvp));
  glUniformMatrix4fv(v.model, 1, GL_FALSE, glm::value_ptr(model));
  glUniformMatrix3fv(v.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
  glUniform3fv(v.objectScale, 1, glm::value_ptr(scale));
  glUniform4f(v.color, linear.r, linear.g, linear.b, linear.a);
  glUniform1i(v.twoSided, twoSided);
}

void MeshProgram::draw(const MeshRenderer& r, const CameraView& view, int64_t frame) {
  const GpuMesh* mesh = meshes_.meshFor(r, frame);
  if (!mesh) return;
  const Material& material = r.material ? *r.material : kDefaultMaterial;
  setMaterial(material, frame);
  setObject(r.transform(), view, r.color, material, r.primitive == PrimitiveType::Mesh);
  glBindVertexArray(mesh->vertexArray);
  // With a vertex array bound, the null pointer is an offset of 0 into the index buffer it
  // recorded.
  glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
}

void MeshProgram::drawSkinned(const SkinnedMeshRenderer& r, const CameraView& view, int64_t frame) {
  const GpuMesh* mesh = skinnedMeshes_.meshFor(r);
  if (!mesh) return;
  const Material& material = r.material ? *r.material : kDefaultMaterial;
  setMaterial(material, frame);
  // Lists given in scene data may be wound either way: lit on the side they are seen from.
  setObject(r.transform(), view, r.color, material, !r.outerSideOnly());
  const std::span<const Mat4> bones = r.boneMatrices();
  // One call fills the array from the first matrix on, so the span must hold at least one.
  glUniformMatrix4fv(current_->bones, static_cast<GLsizei>(bones.size()), GL_FALSE,
                     glm::value_ptr(bones.front()));
  glBindVertexArray(mesh->vertexArray);
  glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
}

}  // namespace engine
