#pragma once
// A ladder: a trigger volume in front of a climbable face. Inside it the player is at the ladder
// (`ladderReady`); looking at the ladder and pushing forward (the stick or W: the same on every
// device) attaches the player and the controller climbs with the forward input. Climbing past
// the top steps the player off onto `topExit`; climbing down onto the ground lets go; leaving the
// volume lets go too.
//
// The ladder's object faces the climbable face: its +z points from the player into the ladder.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class PlayerController;

namespace engine {
struct ComponentType;
class Transform;
}  // namespace engine

namespace Umbral::World {

class Ladder : public engine::Component {
 public:
  // --- Designer fields ---
  engine::Ref<engine::Transform> topExit;  // where the feet step off at the top
  float grabAngle = 50;  // degrees: how far from facing the ladder the view may be to grab it

  // --- Hooks ---
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
  void onUpdate() override;

 private:
  bool facesLadder(const PlayerController& p) const;
  void attach(PlayerController& p);
  void letGo(PlayerController& p);
  void stepOffAtTop(PlayerController& p);

  engine::Ref<PlayerController> player;  // inside the volume

  static const engine::ComponentType* const kRegistration;
};

}  // namespace Umbral::World
