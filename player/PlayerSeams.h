#pragma once
// Seams where the player calls out to components of higher folders. The footsteps (feedback/)
// and the kickback stabilisers (camera/) read the player, so the player cannot include them:
// it names these small bases instead, and those components derive from them. Scene data still
// names the components themselves ({"object": ..., "component": "StabilizeKickback"}).

#include "engine/core/Component.h"
#include "engine/math/Math.h"

// The player's footstep sounds, beside the controller on the player object: the controller
// asks for the landing steps when it lands.
class LandingFootsteps : public engine::Component {
 public:
  virtual void OnJump() = 0;
};

// A holder in the camera rig whose local rotation carries short kicks of the view and eases
// back to rest by itself. The controller's landing kick turns the holder objects directly and
// leaves the return to rest to them.
class KickbackHolder : public engine::Component {
 public:
  // The holder's own kick: a turn by `offset` (Euler degrees) over `time` seconds, returning
  // to rest at `returnSpeed` per second from then on.
  virtual void ApplyKickback(engine::Vec3 offset, float time, float returnSpeed) = 0;
};
