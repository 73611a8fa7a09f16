/*
 * Collects what one render draws from the scene's component sets, with the sun, the sky and the
 * light worked out from them. The lists hold plain pointers to the scene's components, so they are
 * good only while those components live.
 */
#include "engine/render/RenderFrame.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Sky.h"
#include "engine/render/TextMesh.h"

namespace engine {
namespace {

template <class T>
void gatherActive(const Scene& scene, std::vector<const T*>& out) {
  for (const T* t : scene.componentSet<T>())
    if (t->isActiveAndEnabled()) out.push_back(t);
}

// The set's order decides: later active ones are ignored.
template <class T>
const T* firstActive(const Scene& scene) {
  for (const T* t : scene.componentSet<T>())
    if (t->isActiveAndEnabled()) return t;
  return nullptr;
}

}  // namespace

bool CameraView::sees(const GameObject& object) const {
  // The layer is a bit number: a mask of 9 (binary 1001) sees layers 0 and 3. The camera must be
  // set.
  return (camera->cullingMask & (1u << object.layer())) != 0;
}

void RenderFrame::gather(const Scene* scene, const RenderSettings& settings) {
  // Cleared before the scene is checked, so a render without one keeps no old pointers.
  cameras.clear();
  meshes.clear();
  skinned.clear();
  texts.clear();
  particles.clear();
  sun = scene ? firstActive<DirectionalLight>(*scene) : nullptr;
  sky = scene ? firstActive<Sky>(*scene) : nullptr;
  // Comes before the return below, so a render without a scene still has light.
  light = frameLighting(sun, sky, settings);
  if (!scene) return;
  // Gathered in the set's order, which the sort below keeps for equal depths as it swaps only on a
  // strictly lower one.
  gatherActive(*scene, cameras);
  gatherActive(*scene, meshes);
  gatherActive(*scene, texts);
  for (const SkinnedMeshRenderer* s : scene->componentSet<SkinnedMeshRenderer>())
    if (s->isActiveAndEnabled() && s->bound()) skinned.push_back(s);
  for (const ParticleSystem* p : scene->componentSet<ParticleSystem>())
    if (p->isActiveAndEnabled() && p->particleCount() > 0) particles.push_back(p);
  // Lowest depth first. An insertion sort: cameras are few, and std::stable_sort may take a
  // buffer from the heap.
  for (size_t i = 1; i < cameras.size(); ++i)
    for (size_t j = i; j > 0 && cameras[j]->depth < cameras[j - 1]->depth; --j)
      std::swap(cameras[j], cameras[j - 1]);
}

}  // namespace engine
