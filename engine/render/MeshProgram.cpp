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

namespace engine {
namespace {

const Material kDefaultMaterial;

// The highlight's exponent: 2 for a matte surface up to 2048 for a polished one.
float shininess(float roughness) {
  return std::exp2(1.0f + 10.0f * (1.0f - std::clamp(roughness, 0.0f, 1.0f)));
}

}  // namespace

MeshProgram::MeshProgram(TextureCache& textures)
    : textures_(textures),
      program_("lit mesh", shaders::kLitVert, shaders::kLitFrag),
      lighting_(program_) {
  const GlProgram& p = program_;
  uniforms_ = {p.uniform("uModelViewProjection"),
               p.uniform("uModel"),
               p.uniform("uNormalMatrix"),
               p.uniform("uObjectScale"),
               p.uniform("uTiling"),
               p.uniform("uShadowMatrix"),
               p.uniform("uShadowOffset"),
               p.uniform("uColor"),
               p.uniform("uTextured"),
               p.uniform("uTexture"),
               p.uniform("uSpecular"),
               p.uniform("uShininess"),
               p.uniform("uEmissive"),
               p.uniform("uTime"),
               p.uniform("uRipple"),
               p.uniform("uTwoSided")};
}

void MeshProgram::begin(const RenderFrame& frame, const CameraView& view) {
  glUseProgram(program_.id());
  const FrameLighting& light = frame.light;
  lighting_.set(light, view.eye);
  glUniformMatrix4fv(uniforms_.shadowMatrix, 1, GL_FALSE, glm::value_ptr(light.shadowMatrix));
  glUniform1f(uniforms_.shadowOffset, light.shadowOffset);
  glUniform1f(uniforms_.time, frame.time);
  glUniform1i(uniforms_.texture, 0);
  material_ = nullptr;
}

void MeshProgram::setMaterial(const Material& m, int64_t frame) {
  if (material_ == &m) return;
  material_ = &m;
  glUniform1i(uniforms_.textured, m.texture != nullptr);
  if (m.texture) glBindTexture(GL_TEXTURE_2D, textures_.textureFor(m.texture, frame));
  glUniform1f(uniforms_.tiling, 1.0f / std::max(m.tiling, 1e-3f));
  glUniform1f(uniforms_.specular, std::clamp(m.specular, 0.0f, 1.0f));
  glUniform1f(uniforms_.shininess, shininess(m.roughness));
  const Vec3 emissive = linearRgb(m.emissive);
  glUniform3fv(uniforms_.emissive, 1, glm::value_ptr(emissive));
  glUniform1i(uniforms_.ripple, m.ripple);
}

void MeshProgram::draw(const MeshRenderer& r, const CameraView& view, int64_t frame) {
  const GpuMesh* mesh = meshes_.meshFor(r, frame);
  if (!mesh) return;
  const Material& material = r.material ? *r.material : kDefaultMaterial;
  setMaterial(material, frame);
  const Transform& t = r.transform();
  const Mat4& model = t.localToWorldMatrix();
  const Mat4 mvp = view.viewProjection * model;
  // World-space normals: the inverse transpose keeps them perpendicular under uneven scale.
  const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
  const Vec3 scale = t.lossyScale();
  const Rgba color = linearFromSrgb(Rgba::fromVec4(r.color.toVec4() * material.color.toVec4()));
  glUniformMatrix4fv(uniforms_.modelViewProjection, 1, GL_FALSE, glm::value_ptr(mvp));
  glUniformMatrix4fv(uniforms_.model, 1, GL_FALSE, glm::value_ptr(model));
  glUniformMatrix3fv(uniforms_.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
  glUniform3fv(uniforms_.objectScale, 1, glm::value_ptr(scale));
  glUniform4f(uniforms_.color, color.r, color.g, color.b, color.a);
  glUniform1i(uniforms_.twoSided, r.primitive == PrimitiveType::Mesh);
  glBindVertexArray(mesh->vertexArray);
  glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
}

}  // namespace engine
