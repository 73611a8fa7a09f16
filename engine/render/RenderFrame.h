#pragma once
// What one render draws: gathered once from the scene's component sets at the start of a
// render and read by every pass, and the view of the camera a pass draws for.

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Camera;
class GameObject;
class MeshRenderer;
class ParticleSystem;
class Scene;
class TextMesh;

// One camera's view of the world for the passes.
struct CameraView {
  const Camera* camera = nullptr;
  Mat4 viewProjection{1.0f};  // OpenGL clip space
  Vec3 eye{0.0f};             // the camera's world position

  // Whether the camera draws what is on the object's layer.
  bool sees(const GameObject& object) const;
};

struct RenderFrame {
  // Active and enabled, lowest depth first, ties in the order they were added.
  std::vector<const Camera*> cameras;
  std::vector<const MeshRenderer*> meshes;  // active and enabled
  std::vector<const TextMesh*> texts;       // active and enabled
  // Active, enabled and with live particles.
  std::vector<const ParticleSystem*> particles;
  int64_t number = 0;  // renders so far, this one included
  float time = 0.0f;   // s of scaled game time, wrapped so shaders keep their precision

  // Refills the lists from `scene` (none: empty lists). The lists only grow, so steady renders
  // allocate nothing.
  void gather(const Scene* scene);
};

}  // namespace engine
