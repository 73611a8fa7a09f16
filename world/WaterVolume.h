#pragma once
// A body of water: a trigger volume whose surface lies `surfaceHeight` above its object. The
// player entering it is in water (slower, lower jumps, no running or stance changes) until it
// leaves, and every frame inside the controller places its foam on the surface.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class PlayerController;

namespace engine {
struct ComponentType;
}

namespace Umbral::World {

class WaterVolume : public engine::Component {
 public:
  // --- Designer fields ---
  float surfaceHeight = 0;  // m above the object's origin

  // --- Hooks ---
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
  void onUpdate() override;

 private:
  engine::Ref<PlayerController> player;  // inside the volume

  static const engine::ComponentType* const kRegistration;
};

}  // namespace Umbral::World
