#pragma once
// Mesh renderers drawn lit: the lit shader programs (shaders/lit.*, and shaders/skinned.vert
// for skinned meshes, with the same fragment shader), the world's light they are given once a
// camera, and the draw of one renderer with its colour and material. The world pass draws the
// opaque ones with it and the translucent pass the see-through ones. Needs the renderer's GL
// context current.

#include <cstdint>

#include "engine/math/Math.h"
#include "engine/render/GlResources.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshCache.h"
#include "engine/render/SkinnedMeshCache.h"

namespace engine {

class TextureCache;
class Transform;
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
  // The same for skinned meshes, in their bones' last pose.
  void beginSkinned(const RenderFrame& frame, const CameraView& view);
  void drawSkinned(const SkinnedMeshRenderer& renderer, const CameraView& view, int64_t frame);

  MeshCache& meshes() { return meshes_; }
  SkinnedMeshCache& skinnedMeshes() { return skinnedMeshes_; }

 private:
  // One linked program and where its uniforms are.
  struct Variant {
    Variant(const char* name, const char* vertexSource);
    GlProgram program;
    LightingUniforms lighting;
    GLint modelViewProjection, model, normalMatrix, objectScale, tiling, color, textured, texture,
        specular, shininess, emissive, time, ripple, twoSided, bones;
  };

  void use(Variant& variant, const RenderFrame& frame, const CameraView& view);
  void setMaterial(const Material& material, int64_t frame);
  void setObject(const Transform& transform, const CameraView& view, Rgba color,
                 const Material& material, bool twoSided);

  TextureCache& textures_;
  Variant lit_, skinned_;
  Variant* current_ = &lit_;
  MeshCache meshes_;
  SkinnedMeshCache skinnedMeshes_;
  const Material* material_ = nullptr;  // whose values the program holds, within one camera
};

}  // namespace engine
