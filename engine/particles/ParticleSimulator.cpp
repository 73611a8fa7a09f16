#include "engine/particles/ParticleSimulator.h"

#include "engine/core/Errors.h"
#include "engine/particles/ParticleSystem.h"

namespace engine {

namespace {
ParticleSimulator* gCurrent = nullptr;
}

ParticleSimulator::ParticleSimulator(Engine& engine) : engine_(engine) {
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
  const float dt = engine_.time().deltaTime();
  const std::vector<ParticleSystem*>& systems = ParticleSystem::all();
  for (size_t i = 0; i < systems.size(); ++i) {
    ParticleSystem* p = systems[i];
    if (p->created() && p->isActiveAndEnabled()) p->simulate(dt);
  }
}

}  // namespace engine
