/*
 * Keeps one simulator registered with the engine's render step; each run advances the current
 * scene's particle systems by the frame's delta time.
 */
#include "engine/particles/ParticleSimulator.h"

#include "engine/core/Errors.h"
#include "engine/core/Scene.h"
#include "engine/particles/ParticleSystem.h"

namespace engine {

namespace {
ParticleSimulator* gCurrent = nullptr;
}

ParticleSimulator::ParticleSimulator(Engine& engine) : engine_(engine) {
  // Throwing here leaves gCurrent on the existing simulator, since a constructor that throws never
  // runs its destructor.
  if (gCurrent) throw ArgumentError("Only one particle simulator may exist at a time");
  gCurrent = this;
  engine_.addSystem(FrameStep::Render, *this);
}

ParticleSimulator::~ParticleSimulator() {
  engine_.removeSystem(*this);
  gCurrent = nullptr;
}

ParticleSimulator* ParticleSimulator::current() {
  return gCurrent;
}

void ParticleSimulator::runFrameStep() {
  const Scene* scene = engine_.scene();
  if (!scene) return;
  const float dt = engine_.time().deltaTime();
  // Systems whose onCreate has not run are skipped, as their random numbers are not seeded yet.
  for (ParticleSystem* p : scene->componentSet<ParticleSystem>())
    if (p->created() && p->isActiveAndEnabled()) p->simulate(dt);
}

}  // namespace engine
