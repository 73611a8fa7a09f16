#pragma once
// The sun's shadow map, drawn once a render before the cameras: the depth of the shadow
// casters seen from the sun, over a square that follows the view (the scene's DirectionalLight
// `shadowDistance` round the first camera, ahead of it more than behind), in one map of
// RenderSettings::shadowMapSize texels a side. The square moves in whole texels, so shadows do
// not crawl as the camera moves. Casters are the opaque mesh renderers and the skinned meshes
// (in their bones' last pose) on the light's `shadowMask` layers that cast shadows; mesh
// renderers whose box lies outside the map's volume are not drawn (they would leave nothing in
// it). Receivers look the map up with four filtered comparisons (shaders/lighting.glsl). Needs
// the renderer's GL context current.

#include <GLES3/gl3.h>

#include "engine/math/Math.h"
#include "engine/render/GlResources.h"

namespace engine {

class Camera;
class DirectionalLight;
class MeshCache;
class SkinnedMeshCache;
struct FrameLighting;
struct RenderFrame;

// The sun's view and projection for the shadow map: an orthographic box `2 x radius` wide round
// `centre`, looking along -toSun, deep enough for `depth` metres on either side, the centre
// moved to whole texels of a map `size` texels wide. OpenGL clip space.
Mat4 shadowViewProjection(Vec3 toSun, Vec3 centre, float radius, float depth, int size);

// Whether the box from `min` to `max` (an object's own space) reaches into the clip volume
// (-1..1 on every axis) under `transform`, which must be affine (an orthographic projection).
bool boxInClipVolume(const Mat4& transform, Vec3 min, Vec3 max);

class ShadowPass {
 public:
  // `size` texels a side; 0 draws no shadows.
  ShadowPass(MeshCache& meshes, SkinnedMeshCache& skinnedMeshes, int size);
  ~ShadowPass();
  ShadowPass(const ShadowPass&) = delete;
  ShadowPass& operator=(const ShadowPass&) = delete;

  // Draws the map for `viewer` and fills in the light's shadow fields, when the frame's sun
  // casts shadows; otherwise marks the light as without them. Expects the renderer's drawing
  // state (depth test and writes on, no blending) and leaves the map's framebuffer and
  // viewport bound: the caller binds its own after.
  void render(const RenderFrame& frame, const Camera& viewer, FrameLighting& light);

  int size() const { return size_; }
  // Casters drawn into the map by the last render (0 when it drew none).
  int castersDrawn() const { return castersDrawn_; }

 private:
  void drawSkinned(const RenderFrame& frame, const DirectionalLight& sun,
                   const Mat4& lightViewProjection);

  MeshCache& meshes_;
  SkinnedMeshCache& skinnedMeshes_;
  int size_;
  GLuint texture_ = 0, framebuffer_ = 0;
  GlProgram program_, skinnedProgram_;
  GLint lightModelViewProjection_ = -1, skinnedLightModelViewProjection_ = -1, skinnedBones_ = -1;
  int castersDrawn_ = 0;
};

}  // namespace engine
