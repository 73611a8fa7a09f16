#pragma once
// What one render draws: gathered once from the scene's component sets at the start of a
// render and read by every pass (the lists, the sun, the sky and the light they give), and the
// view of the camera a pass draws for.

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Lighting.h"

namespace engine {

class Camera;
class DirectionalLight;
class GameObject;
class MeshRenderer;
class ParticleSystem;
class Scene;
class SkinnedMeshRenderer;
class Sky;
class TextMesh;
struct RenderSettings;

// One camera's view of the world for the passes.
struct CameraView {
  const Camera* camera = nullptr;
  Mat4 viewProjection{1.0f};  // OpenGL clip space
  Vec3 eye{0.0f};             // the camera's world position
  bool background = false;    // the lowest camera, which draws the sky behind the world
  Mat4 inverseViewProjection{1.0f};

  // Whether the camera draws what is on the object's layer.
  bool sees(const GameObject& object) const;
};

struct RenderFrame {
  // Active and enabled, lowest depth first, ties in the order they were added.
  std::vector<const Camera*> cameras;
  std::vector<const MeshRenderer*> meshes;          // active and enabled
  std::vector<const SkinnedMeshRenderer*> skinned;  // active, enabled and bound
  std::vector<const TextMesh*> texts;               // active and enabled
  // Active, enabled and with live particles.
  std::vector<const ParticleSystem*> particles;
  // The first active, enabled sun and sky, or null; and the light of the render.
  const DirectionalLight* sun = nullptr;
  const Sky* sky = nullptr;
  FrameLighting light;
  int64_t number = 0;  // renders so far, this one included
  float time = 0.0f;   // s of scaled game time, wrapped so shaders keep their precision

  // Refills the lists from `scene` (none: empty lists) and works out the light, from the
  // scene's sun and sky or from `settings`. The lists only grow, so steady renders allocate
  // nothing.
  void gather(const Scene* scene, const RenderSettings& settings);
};

}  // namespace engine
