#include "world/HealthPickup.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflection/Registration.h"
#include "engine/render/MeshRenderer.h"
#include "feedback/HealthManager.h"

namespace Umbral::World {

const engine::ComponentType* const HealthPickup::kRegistration =
    engine::registerComponent<HealthPickup>("HealthPickup", [](auto& t) {
      t.doc(
          "A trigger volume that heals the player on entry, hides, and comes back after "
          "respawnAfter seconds (never when 0).");

      t.field("heal", &HealthPickup::heal);
      t.field("respawnAfter", &HealthPickup::respawnAfter).range(0, 1.0e6).unit("s");
    });

void HealthPickup::onTriggerEnter(engine::Collider& other) {
  auto* health = other.gameObject().getComponent<Umbral::Player::HealthManager>();
  // A dead player or one at the maximum takes nothing, and the pickup stays for later.
  if (!available_ || !health || !health->IsAlive() || health->isMaximum) return;
  health->ApplyHeal(heal);
  show(false);
  if (respawnAfter > 0) startRoutine(Respawn());
}

// Hidden rather than deactivated, so that its own routine brings it back.
void HealthPickup::show(bool visible) {
  available_ = visible;
  std::vector<engine::MeshRenderer*> meshes;
  gameObject().getComponentsInChildren(meshes, true);
  for (engine::MeshRenderer* m : meshes)
    m->setEnabled(visible);
}

engine::Routine HealthPickup::Respawn() {
  co_await engine::WaitSeconds{respawnAfter};
  show(true);
}

}  // namespace Umbral::World
