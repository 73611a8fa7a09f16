/*
 * Puts a player on and off a ladder by setting the controller's state; it moves the player itself
 * only at the top exit. Entering the volume remembers the player, and each update then either
 * attaches or looks for an end to the climb. Leaving the volume, stepping off at the top and
 * reaching the ground all end in letGo, which undoes attach.
 */
#include "world/Ladder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflection/Registration.h"
#include "player/PlayerController.h"
#include "player/PlayerRules.h"

namespace Umbral::World {

namespace {
using Movement = PlayerController::MovementState;
constexpr float kSkin = 0.02f;  // m the feet are set above the exit, as the capsule stands
}  // namespace

const engine::ComponentType* const Ladder::kRegistration =
    engine::registerComponent<Ladder>("Ladder", [](auto& t) {
      t.doc(
          "A ladder: a trigger volume in front of a climbable face (its +z into the ladder); "
          "looking at it and pushing forward climbs.");

      t.field("topExit", &Ladder::topExit);
      t.field("grabAngle", &Ladder::grabAngle).range(0, 180).unit("degrees");
    });

void Ladder::onTriggerEnter(engine::Collider& other) {
  PlayerController* p = other.gameObject().getComponent<PlayerController>();
  if (!p) return;
  player = p;
  p->ladderReady = true;
}

void Ladder::onTriggerExit(engine::Collider& other) {
  PlayerController* p = other.gameObject().getComponent<PlayerController>();
  if (!p || p != player.get()) return;
  // Without this a player carried out of the volume would stay in the ladder state, with no ladder
  // left to end it.
  if (p->OnLadder()) letGo(*p);
  // letGo clears this too, but it runs only for a player who was climbing.
  p->ladderReady = false;
  player.reset();
}

void Ladder::onUpdate() {
  PlayerController* p = player.get();
  if (!p) return;
  const int climb = PlayerRules::climbDirection(p->GetMovementValue().y);
  if (!p->OnLadder()) {
    if (climb > 0 && p->isControllable && p->movementState == Movement::Normal && facesLadder(*p))
      attach(*p);
    return;
  }
  if (climb > 0 && topExit) {
    engine::CharacterControl& capsule = p->CharacterControl();
    // The capsule's lowest point: position 3, centre 0 and height 1.8 put the feet at 2.1.
    const float feet = p->transform().position().y + capsule.center.y - capsule.height() / 2;
    // Without a topExit this branch is not reached, and an upward climb ends on leaving the
    // volume.
    if (feet >= topExit->position().y) stepOffAtTop(*p);
  } else if (climb < 0 && p->motionState().isGrounded) {
    letGo(*p);  // down on the ground
  }
}

bool Ladder::facesLadder(const PlayerController& p) const {
  engine::Vec3 view = p.transform().forward(), ladder = transform().forward();
  // Flattened so that looking up or down the ladder does not count against grabAngle.
  view.y = ladder.y = 0;
  return engine::angleBetween(view, ladder) <= grabAngle;
}

void Ladder::attach(PlayerController& p) {
  // Set again because letGo clears it while the player may still be inside, where no new entry
  // would set it.
  p.ladderReady = true;
  p.movementState = Movement::Ladder;
  p.SetOnLadder(true);
}

void Ladder::letGo(PlayerController& p) {
  p.movementState = Movement::Normal;
  p.SetOnLadder(false);
  p.ladderReady = false;
}

// The feet go onto the exit, the capsule standing on it; the walk that brought the player to
// the ladder carries it on a little from there.
void Ladder::stepOffAtTop(PlayerController& p) {
  engine::CharacterControl& capsule = p.CharacterControl();
  // The feet formula of onUpdate solved for the position: exit 4, height 1.8 and centre 0 give
  // 4.92, with the feet at 4.02.
  p.transform().setPosition(topExit->position() +
                            engine::Vec3{0, capsule.height() / 2 - capsule.center.y + kSkin, 0});
  letGo(p);
}

}  // namespace Umbral::World
