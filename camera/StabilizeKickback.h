#pragma once
// A kickback holder of the camera rig: every frame, after all updates, it eases its object's
// local rotation back towards rest (the identity), so any kick written into the holder (the
// player's landing kick, the scene's, its own) fades out by itself. Its own kick turns away
// from the current rotation by negated Euler angles.

#include "engine/math/Math.h"
#include "player/PlayerSeams.h"

namespace engine {
struct ComponentType;
}

namespace Umbral::Player {

class StabilizeKickback : public KickbackHolder {
 public:
  // --- Designer fields ---
  float returnSpeed = 2;  // per second: the share of the way back to rest covered

  // --- Public operations ---
  // Stores `returnSpeed`, then starts the kick: a turn by -offset (Euler degrees) from the
  // current rotation over `time` seconds.
  void ApplyKickback(engine::Vec3 offset, float time, float returnSpeed) override;

  // --- Hooks ---
  void onLateUpdate() override;

 private:
  engine::Routine StartKickback(engine::Vec3 offset, float time);

  static const engine::ComponentType* const kRegistration;
};

}  // namespace Umbral::Player
