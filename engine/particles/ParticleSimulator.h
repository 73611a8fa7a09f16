#pragma once
// Simulates every playing particle system at the rendering step of the frame (step 11), after
// the late updates have placed the emitters; a renderer registered for the same step after
// it draws this frame's particles.

#include "engine/loop/Engine.h"

namespace engine {

class ParticleSimulator final : public FrameSystem {
 public:
  explicit ParticleSimulator(Engine& engine);
  ~ParticleSimulator() override;
  ParticleSimulator(const ParticleSimulator&) = delete;
  ParticleSimulator& operator=(const ParticleSimulator&) = delete;

  static ParticleSimulator* current();

  // Systems on active objects and enabled advance by the scaled frame time.
  void runFrameStep() override;

 private:
  Engine& engine_;
};

}  // namespace engine
