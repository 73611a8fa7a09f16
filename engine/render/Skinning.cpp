/*
 * Runs at the engine's render step from construction to destruction, calling skin() on each
 * active, enabled skinned mesh, and does nothing while there is no scene.
 */
#include "engine/render/Skinning.h"

#include "engine/core/Scene.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

SkinningSystem::SkinningSystem(Engine& engine) : engine_(engine) {
  engine_.addSystem(FrameStep::Render, *this);
}

SkinningSystem::~SkinningSystem() {
  engine_.removeSystem(*this);
}

void SkinningSystem::runFrameStep() {
  const Scene* scene = engine_.scene();
  if (!scene) return;
  for (SkinnedMeshRenderer* mesh : scene->componentSet<SkinnedMeshRenderer>())
    if (mesh->isActiveAndEnabled()) mesh->skin();
}

}  // namespace engine
