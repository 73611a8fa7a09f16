#pragma once
// A health pickup: a trigger volume that heals the player on entry, when there is health to
// gain, then hides (its renderers and colliders off) and comes back after `respawnAfter`
// seconds, or never when that is 0.

#include "engine/core/Component.h"

namespace engine {
struct ComponentType;
}

namespace Umbral::World {

class HealthPickup : public engine::Component {
 public:
  // --- Designer fields ---
  float heal = 25;
  float respawnAfter = 10;  // s; 0: taken for good

  bool available() const { return available_; }

  // --- Hooks ---
  void onTriggerEnter(engine::Collider& other) override;

 private:
  void show(bool visible);
  engine::Routine Respawn();

  bool available_ = true;

  static const engine::ComponentType* const kRegistration;
};

}  // namespace Umbral::World
