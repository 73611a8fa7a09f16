#pragma once
// Mesh renderers drawn lit: the lit shader program (shaders/lit.*), the world's light it is
// given once a camera, and the draw of one renderer with its colour and material. The world
// pass draws the opaque ones with it and the translucent pass the see-through ones. Needs the
// renderer's GL context current.

#include <cstdint>

#include "engine/math/Math.h"
#include "engine/render/GlResources.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshCache.h"

namespace engine {

class TextureCache;
struct CameraView;
struct Material;
struct RenderFrame;

class MeshProgram {
 public:
  explicit MeshProgram(TextureCache& textures);

  // Uses the program for the draws of one camera in the frame's light.
  void begin(const RenderFrame& frame, const CameraView& view);
  // Draws `renderer` (after begin).
  void draw(const MeshRenderer& renderer, const CameraView& view, int64_t frame);

  MeshCache& meshes() { return meshes_; }

 private:
  void setMaterial(const Material& material, int64_t frame);

  TextureCache& textures_;
  GlProgram program_;
  LightingUniforms lighting_;
  struct {
    GLint modelViewProjection, model, normalMatrix, objectScale, tiling, shadowMatrix, shadowOffset,
        color, textured, texture, specular, shininess, emissive, time, ripple, twoSided;
  } uniforms_{};
  MeshCache meshes_;
  const Material* material_ = nullptr;  // whose values the program holds, within one camera
};

}  // namespace engine
