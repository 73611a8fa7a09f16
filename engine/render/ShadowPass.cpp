/*
 * Draws the scene's depth as the sun sees it into a square depth texture, then writes into
 * FrameLighting what a lit pass needs to look shadows up in it. The constructor makes the texture
 * and its framebuffer once. Each render fits a box-shaped light view round the viewer, draws the
 * rigid casters that reach into it, then hands the same matrix to drawSkinned. Both loops add to
 * castersDrawn_. A size of 0, asked for or set after a failed framebuffer, turns every later
 * render into an early return.
 */
#include "engine/render/ShadowPass.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshCache.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/SkinnedMeshCache.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/shaders/shadow.frag.h"
#include "engine/render/shaders/shadow.vert.h"
#include "engine/render/shaders/skinned-shadow.vert.h"

namespace engine {
namespace {

// Room above and below the square for casters that stand out of it (m).
constexpr float kDepthMargin = 40.0f;

}  // namespace

Mat4 shadowViewProjection(Vec3 toSun, Vec3 centre, float radius, float depth, int size) {
  // The way the light travels. Within about 8 degrees of vertical (cosine 0.99) kUp is nearly
  // parallel to it, and lookAt's cross product would shrink towards zero, so kForward takes over.
  const Vec3 forward = -normalizeSafe(toSun);
  // Any up that is not along the light will do; the map's rows follow it.
  const Vec3 up = std::abs(forward.y) > 0.99f ? kForward : kUp;
  const Mat4 view = glm::lookAtRH(centre - forward * depth, centre, up);
  // Whole texels: the centre's place in the light's view, rounded to the texel grid.
  const float texel = 2.0f * radius / static_cast<float>(std::max(size, 1));
  const Vec3 seen = Vec3(view * Vec4(centre, 1.0f));
  const Vec2 snapped = glm::floor(Vec2(seen) / texel) * texel;
  const Mat4 snap = glm::translate(Mat4(1.0f), Vec3(snapped - Vec2(seen), 0.0f));
  // The light's eye sits `depth` behind the centre and the range runs to twice that, so casters
  // are kept equally far on both sides. With radius 60 and depth 100, the centre lies at 100 of
  // 0..200, which is clip depth 0.
  const Mat4 projection = glm::orthoRH_NO(-radius, radius, -radius, radius, 0.0f, 2.0f * depth);
  return projection * snap * view;
}

// Tests the box that encloses the transformed box, so a rotated one may pass while just outside,
// but none that reaches in is dropped. There is no divide by w: the transform must be affine, as
// the orthographic light matrix is.
bool boxInClipVolume(const Mat4& transform, Vec3 min, Vec3 max) {
  const Vec3 centre = Vec3(transform * Vec4(0.5f * (min + max), 1.0f));
  const Vec3 half = 0.5f * (max - min);
  for (int axis = 0; axis < 3; ++axis) {
    // Half the box's extent along this clip axis: absolute values add up the worst corner. A
    // centre at 1.2 with reach 0.3 starts at 0.9 and stays; with reach 0.1 it starts at 1.1 and
    // goes.
    const float reach = std::abs(transform[0][axis]) * half.x +
                        std::abs(transform[1][axis]) * half.y +
                        std::abs(transform[2][axis]) * half.z;
    if (std::abs(centre[axis]) - reach > 1.0f) return false;
  }
  return true;
}

ShadowPass::ShadowPass(MeshCache& meshes, SkinnedMeshCache& skinnedMeshes, int size)
    : meshes_(meshes),
      skinnedMeshes_(skinnedMeshes),
      size_(std::max(size, 0)),
      program_("shadow", shaders::kShadowVert, shaders::kShadowFrag),
      skinnedProgram_("skinned shadow", shaders::kSkinnedShadowVert, shaders::kShadowFrag) {
  lightModelViewProjection_ = program_.uniform("uLightModelViewProjection");
  skinnedLightModelViewProjection_ = skinnedProgram_.uniform("uLightModelViewProjection");
  skinnedBones_ = skinnedProgram_.uniform("uBones");
  if (size_ == 0) return;
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT16, size_, size_);
  // Filtered comparisons: each lookup already blends four texels' answers.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Lookups return the result of comparing a reference depth with the stored one, not the depth
  // itself. In ES 3.0 a depth texture with linear filters is incomplete without this mode.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
  // There is no colour attachment, so colour output and reads are switched off for this
  // framebuffer.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
    // Zeroed names keep the destructor from deleting them twice; GL ignores a delete of name 0.
    framebuffer_ = texture_ = 0;
    size_ = 0;  // no shadows rather than no picture
  }
}

ShadowPass::~ShadowPass() {
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &texture_);
}

void ShadowPass::render(const RenderFrame& frame, const Camera& viewer, FrameLighting& light) {
  // Cleared before any early return, so a frame without a map does not keep the last frame's
  // answer. A sun at or below the horizon casts none.
  light.shadows = false;
  castersDrawn_ = 0;
  const DirectionalLight* sun = frame.sun;
  if (size_ == 0 || !sun || !sun->shadows || light.toSun.y <= 0.0f) return;

  const Transform& eye = viewer.transform();
  const float radius = std::max(sun->shadowDistance, 1.0f);
  Vec3 ahead = eye.forward();
  ahead.y = 0.0f;
  // Half a radius ahead on the level, so more of the map covers what the viewer faces: with radius
  // 40 the centre is 20 m in front.
  const Vec3 centre = eye.position() + normalizeSafe(ahead) * (0.5f * radius);
  const float depth = radius + kDepthMargin;
  const Mat4 lightViewProjection = shadowViewProjection(light.toSun, centre, radius, depth, size_);

  // This framebuffer and viewport stay set on return; Renderer::render calls bindPicture next to
  // restore its own.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, size_, size_);
  // glClear leaves depth untouched while depth writes are off.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Pushed away from the sun a little, so lit surfaces do not shadow themselves.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(program_.id());
  for (const MeshRenderer* r : frame.meshes) {
    if (!r->castShadows || r->translucent() ||
        (sun->shadowMask & (1u << r->gameObject().layer())) == 0)
      continue;
    // Fetched before the box test because the bounds belong to the mesh.
    const GpuMesh* mesh = meshes_.meshFor(*r, frame.number);
    if (!mesh) continue;
    const Mat4 mvp = lightViewProjection * r->transform().localToWorldMatrix();
    if (!boxInClipVolume(mvp, mesh->boundsMin, mesh->boundsMax)) continue;
    ++castersDrawn_;
    glUniformMatrix4fv(lightModelViewProjection_, 1, GL_FALSE, glm::value_ptr(mvp));
    glBindVertexArray(mesh->vertexArray);
    glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
  }
  drawSkinned(frame, *sun, lightViewProjection);
  // Renderer::setDrawingState does not reset this, so left on it would shift the depth of the
  // camera passes too.
  glDisable(GL_POLYGON_OFFSET_FILL);

  // Clip space to map coordinates: x, y and depth from -1..1 to 0..1.
  const Mat4 toMap = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
  light.shadows = true;
  light.shadowMatrix = toMap * lightViewProjection;
  light.shadowTexel = 1.0f / static_cast<float>(size_);
  // One and a half texels in world units: radius 50 at size 2048 gives 1.5 * 100 / 2048, about
  // 0.07 m.
  light.shadowOffset = 1.5f * 2.0f * radius / static_cast<float>(size_);
  light.shadowMap = texture_;
}

// Runs inside render, relying on its bound framebuffer and polygon offset. Skinned casters get no
// box test, so each one with a mesh on the sun's layers is drawn and counted.
void ShadowPass::drawSkinned(const RenderFrame& frame, const DirectionalLight& sun,
                             const Mat4& lightViewProjection) {
  bool begun = false;
  for (const SkinnedMeshRenderer* s : frame.skinned) {
    if (!s->castShadows || (sun.shadowMask & (1u << s->gameObject().layer())) == 0) continue;
    const GpuMesh* mesh = skinnedMeshes_.meshFor(*s);
    if (!mesh) continue;
    // The program is switched at the first mesh drawn, so a frame without skinned casters skips
    // the change.
    if (!begun) glUseProgram(skinnedProgram_.id());
    begun = true;
    ++castersDrawn_;
    const Mat4 mvp = lightViewProjection * s->transform().localToWorldMatrix();
    glUniformMatrix4fv(skinnedLightModelViewProjection_, 1, GL_FALSE, glm::value_ptr(mvp));
    const std::span<const Mat4> bones = s->boneMatrices();
    glUniformMatrix4fv(skinnedBones_, static_cast<GLsizei>(bones.size()), GL_FALSE,
                       glm::value_ptr(bones.front()));
    glBindVertexArray(mesh->vertexArray);
    glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
  }
}

}  // namespace engine
