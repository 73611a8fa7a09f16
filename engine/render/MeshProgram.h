#pragma once
// Mesh renderers drawn lit: the lit shader program, the sun and ambient light it is given once a
// render, and the draw of one renderer with its colour and material. The world pass draws the
// opaque ones with it and the translucent pass the see-through ones. Needs the renderer's GL
// context current.

#include <cstdint>

#include "engine/math/Math.h"
#include "engine/render/GlResources.h"
#include "engine/render/MeshCache.h"

namespace engine {

struct CameraView;
struct RenderSettings;

class MeshProgram {
 public:
  MeshProgram();

  // The light and the time of this render, for every draw in it.
  void setFrame(const RenderSettings& settings, float time);
  // Uses the program for the draws of one camera.
  void begin(const CameraView& view);
  // Draws `renderer` in render number `frame` (after begin).
  void draw(const MeshRenderer& renderer, const CameraView& view, int64_t frame);

  MeshCache& meshes() { return meshes_; }

 private:
  GlProgram program_;
  struct {
    GLint modelViewProjection, model, normalMatrix, color, toLight, lightColor, ambient, eye, time,
        ripple, twoSided;
  } uniforms_{};
  MeshCache meshes_;
};

}  // namespace engine
