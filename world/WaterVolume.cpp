/*
 * Trigger callbacks remember the player inside and switch its `isInWater` flag, while the update
 * passes that player the surface height each frame.
 */
#include "world/WaterVolume.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflection/Registration.h"
#include "player/PlayerController.h"

namespace Umbral::World {

const engine::ComponentType* const WaterVolume::kRegistration =
    engine::registerComponent<WaterVolume>("WaterVolume", [](auto& t) {
      t.doc(
          "A body of water: a trigger volume the player swims in, its surface surfaceHeight above "
          "its object.");

      t.field("surfaceHeight", &WaterVolume::surfaceHeight).unit("m");
    });

void WaterVolume::onTriggerEnter(engine::Collider& other) {
  PlayerController* p = other.gameObject().getComponent<PlayerController>();
  if (!p) return;
  player = p;
  p->isInWater = true;
}

void WaterVolume::onTriggerExit(engine::Collider& other) {
  PlayerController* p = other.gameObject().getComponent<PlayerController>();
  // Another controller's exit changes nothing, so the remembered player stays in the water.
  if (!p || p != player.get()) return;
  p->isInWater = false;
  player.reset();
}

void WaterVolume::onUpdate() {
  // Reading the position every frame lets the surface follow a moved object: y = 2 with
  // surfaceHeight 1.5 gives 3.5.
  if (PlayerController* p = player.get())
    p->PlayerInWater(transform().position().y + surfaceHeight);
}

}  // namespace Umbral::World
