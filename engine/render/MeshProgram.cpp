#include "engine/render/MeshProgram.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "engine/render/shaders/lit.frag.h"
#include "engine/render/shaders/lit.vert.h"

namespace engine {
namespace {

const Material kDefaultMaterial;

Vec3 rgb(Rgba c) {
  return {c.r, c.g, c.b};
}

}  // namespace

MeshProgram::MeshProgram() : program_("lit mesh", shaders::kLitVert, shaders::kLitFrag) {
  const GlProgram& p = program_;
  uniforms_ = {p.uniform("uModelViewProjection"),
               p.uniform("uModel"),
               p.uniform("uNormalMatrix"),
               p.uniform("uColor"),
               p.uniform("uToLight"),
               p.uniform("uLightColor"),
               p.uniform("uAmbient"),
               p.uniform("uEye"),
               p.uniform("uTime"),
               p.uniform("uRipple"),
               p.uniform("uTwoSided")};
}

void MeshProgram::setFrame(const RenderSettings& settings, float time) {
  glUseProgram(program_.id());
  const Vec3 toLight = -normalizeSafe(settings.lightDirection);
  const Vec3 lightColor = rgb(settings.lightColor), ambient = rgb(settings.ambientColor);
  glUniform3fv(uniforms_.toLight, 1, glm::value_ptr(toLight));
  glUniform3fv(uniforms_.lightColor, 1, glm::value_ptr(lightColor));
  glUniform3fv(uniforms_.ambient, 1, glm::value_ptr(ambient));
  glUniform1f(uniforms_.time, time);
}

void MeshProgram::begin(const CameraView& view) {
  glUseProgram(program_.id());
  glUniform3fv(uniforms_.eye, 1, glm::value_ptr(view.eye));
}

void MeshProgram::draw(const MeshRenderer& r, const CameraView& view, int64_t frame) {
  const GpuMesh* mesh = meshes_.meshFor(r, frame);
  if (!mesh) return;
  const Material& material = r.material ? *r.material : kDefaultMaterial;
  const Mat4& model = r.transform().localToWorldMatrix();
  const Mat4 mvp = view.viewProjection * model;
  // World-space normals: the inverse transpose keeps them perpendicular under uneven scale.
  const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
  glUniformMatrix4fv(uniforms_.modelViewProjection, 1, GL_FALSE, glm::value_ptr(mvp));
  glUniformMatrix4fv(uniforms_.model, 1, GL_FALSE, glm::value_ptr(model));
  glUniformMatrix3fv(uniforms_.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
  glUniform4f(uniforms_.color, r.color.r, r.color.g, r.color.b, r.color.a);
  glUniform1i(uniforms_.ripple, material.ripple);
  glUniform1i(uniforms_.twoSided, r.primitive == PrimitiveType::Mesh);
  glBindVertexArray(mesh->vertexArray);
  glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
}

}  // namespace engine
