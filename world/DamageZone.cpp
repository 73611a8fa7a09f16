/*
 * Deals damage to one remembered victim at a time. Entry stores the HealthManager and applies the
 * entry damage or the kill, updates then deal the damage by the second, and the exit forgets the
 * victim. A later entry by another takes its place.
 */
#include "world/DamageZone.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/loop/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/reflection/Registration.h"
#include "feedback/HealthManager.h"

namespace Umbral::World {

const engine::ComponentType* const DamageZone::kRegistration =
    engine::registerComponent<DamageZone>("DamageZone", [](auto& t) {
      t.doc(
          "A hazard: a trigger volume that hurts the player on entry, by the second inside, or "
          "kills at once.");

      t.field("damageOnEntry", &DamageZone::damageOnEntry);
      t.field("damagePerSecond", &DamageZone::damagePerSecond).unit("1/s");
      t.field("kill", &DamageZone::kill);
    });

void DamageZone::onTriggerEnter(engine::Collider& other) {
  auto* health = other.gameObject().getComponent<Umbral::Player::HealthManager>();
  if (!health) return;
  victim = health;
  // A fraction left from an earlier stay must not count towards this one.
  owed = 0;
  if (kill)
    health->InstantDeath();
  else if (damageOnEntry != 0)
    health->ApplyDamage(damageOnEntry);
}

void DamageZone::onTriggerExit(engine::Collider& other) {
  // Only the remembered victim's exit ends the damage, not that of another collider.
  if (other.gameObject().getComponent<Umbral::Player::HealthManager>() == victim.get())
    victim.reset();
}

void DamageZone::onUpdate() {
  Umbral::Player::HealthManager* health = victim.get();
  if (!health || damagePerSecond <= 0) return;
  owed += damagePerSecond * engine::time().deltaTime();
  // At 10 per second a frame of 0.25 s owes 2.5: 2 points are dealt and 0.5 is carried over.
  const float whole = std::floor(owed);
  if (whole < 1) return;
  owed -= whole;
  health->ApplyDamage(static_cast<int>(whole));
}

}  // namespace Umbral::World
