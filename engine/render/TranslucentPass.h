#pragma once
// The second pass of a camera, over the world pass: the see-through mesh renderers (colour
// alpha below 1), farthest first by their object's position, then the particles of particle
// systems as soft round sprites facing the camera, lit by the sky and the sun and fogged; all
// blended, none writing depth. Needs the renderer's GL context current.

#include <vector>

#include "engine/render/GlResources.h"
#include "engine/render/Lighting.h"

namespace engine {

class MeshProgram;
class MeshRenderer;
class ParticleSystem;
struct CameraView;
struct RenderFrame;

class TranslucentPass {
 public:
  explicit TranslucentPass(MeshProgram& meshes);
  ~TranslucentPass();
  TranslucentPass(const TranslucentPass&) = delete;
  TranslucentPass& operator=(const TranslucentPass&) = delete;

  // Once a render, before the cameras: hands every live particle to GL in one upload.
  void prepare(const RenderFrame& frame);
  void draw(const RenderFrame& frame, const CameraView& view);

 private:
  struct Translucent {
    float distance;
    const MeshRenderer* renderer;
  };
  // The particles of one system in the frame's upload.
  struct ParticleRun {
    const ParticleSystem* system;
    int first, count;
  };

  void drawMeshes(const RenderFrame& frame, const CameraView& view);
  void drawParticles(const RenderFrame& frame, const CameraView& view);

  MeshProgram& meshes_;
  GlProgram particleProgram_;
  LightingUniforms particleLighting_;
  struct {
    GLint viewProjection, model, right, up;
  } particleUniforms_{};
  StreamBuffer particleBuffer_;
  GLuint particleArray_ = 0, cornerBuffer_ = 0;
  // Refilled every render; they only grow.
  std::vector<Translucent> translucent_;
  std::vector<ParticleRun> particleRuns_;
};

}  // namespace engine
