#pragma once
// The skinning system: at the render step, before anything is drawn, it skins every active and
// enabled SkinnedMeshRenderer of the running scene for its bones' poses after the late updates
// (where the body bends its spine). On the CPU, so headless runs and tests see the same
// vertices a renderer draws.

#include "engine/loop/Engine.h"

namespace engine {

class SkinningSystem final : public FrameSystem {
 public:
  // Registered at the render step; make it before the renderer, so it skins first.
  explicit SkinningSystem(Engine& engine);
  ~SkinningSystem() override;
  SkinningSystem(const SkinningSystem&) = delete;
  SkinningSystem& operator=(const SkinningSystem&) = delete;

  void runFrameStep() override;

 private:
  Engine& engine_;
};

}  // namespace engine
