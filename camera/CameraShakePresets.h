#pragma once
// Ready-made shakes: each call makes a new one, to hand to CameraShaker::Shake.

#include <memory>

#include "camera/CameraShakeInstance.h"

namespace Umbral::Player {

struct CameraShakePresets {
  using Preset = std::shared_ptr<CameraShakeInstance>;
  static Preset Scare();           // a short fright
  static Preset Bump();            // a knock
  static Preset Explosion();       // at full level at once, fading out
  static Preset Earthquake();      // long and rolling
  static Preset BadTrip();         // slow and heavy
  static Preset HandheldCamera();  // a gentle sway
  static Preset Vibration();       // fast and fine
  static Preset RoughDriving();    // a steady rattle
};

}  // namespace Umbral::Player
