#pragma once
// A hazard: a trigger volume that hurts the player's health, once on entry, by the second
// while inside, or kills at once (a pit).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
struct ComponentType;
}

namespace Umbral::Player {
class HealthManager;
}

namespace Umbral::World {

class DamageZone : public engine::Component {
 public:
  // --- Designer fields ---
  int damageOnEntry = 0;
  float damagePerSecond = 0;
  bool kill = false;  // instant death on entry

  // --- Hooks ---
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
  void onUpdate() override;

 private:
  engine::Ref<Umbral::Player::HealthManager> victim;  // inside the volume
  float owed = 0;  // damage accumulated and not yet dealt (health takes whole points)

  static const engine::ComponentType* const kRegistration;
};

}  // namespace Umbral::World
