/*
 * Passes a clip's PlayFootstep event on to the FootstepsController beside the player, and does
 * nothing when either is absent.
 */
#include "feedback/FootstepEvents.h"

#include "engine/core/GameObject.h"
#include "engine/reflection/Registration.h"
#include "feedback/FootstepsController.h"
#include "player/PlayerController.h"

namespace Umbral::Player {

const engine::ComponentType* const FootstepEvents::kRegistration =
    engine::registerComponent<FootstepEvents>("FootstepEvents", [](auto& t) {
      t.doc(
          "On a body model's animator: hands its clips' PlayFootstep events to the player's "
          "footsteps.");
      t.operation("PlayFootstep", &FootstepEvents::PlayFootstep);
    });

void FootstepEvents::PlayFootstep() {
  // No player, or no footsteps beside it: nothing to step.
  if (!Singleton<PlayerController>::HasReference()) return;
  // Looked up anew for each event, so no pointer is kept here that could outlast the player it
  // came from.
  if (auto* steps = Singleton<PlayerController>::Instance().getComponent<FootstepsController>())
    steps->PlayFootstep();
}

}  // namespace Umbral::Player
