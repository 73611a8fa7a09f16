#pragma once
// Where a body model's walk and run clips raise "PlayFootstep": clip events reach the components
// on the animator's own object, and the player's footsteps sit beside the player controller.
// Hands each event to the footsteps of the scene's player, which plays it when its event steps
// are on (`eventBasedFootsteps`).

#include "engine/core/Component.h"

namespace engine {
struct ComponentType;
}

namespace Umbral::Player {

class FootstepEvents : public engine::Component {
 public:
  // --- Public operations ---
  void PlayFootstep();

 private:
  static const engine::ComponentType* const kRegistration;
};

}  // namespace Umbral::Player
