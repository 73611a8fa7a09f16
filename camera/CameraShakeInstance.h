#pragma once
// One camera shake: a smooth noise signal with a magnitude, a roughness (how fast the noise
// moves), a fade-in, a sustain and a fade-out, and weights for position and rotation. The
// shaker that runs it and whoever started it share it, so either may fade it out or rescale
// it while it runs.

#include <cstdint>

#include "engine/math/Math.h"

namespace Umbral::Player {

enum class CameraShakeState : int32_t { FadingIn = 0, FadingOut = 1, Sustained = 2, Inactive = 3 };

class CameraShakeInstance {
 public:
  // A shake that fades in over `fadeInTime` s (or starts at full level without one), holds,
  // then fades out over `fadeOutTime` s.
  CameraShakeInstance(float magnitude, float roughness, float fadeInTime, float fadeOutTime);
  // A sustained shake, silent until StartFadeIn; it holds until StartFadeOut.
  CameraShakeInstance(float magnitude, float roughness);

  float Magnitude = 0;
  float Roughness = 0;
  engine::Vec3 PositionInfluence{0, 0, 0};  // per-axis weight of the position offset
  engine::Vec3 RotationInfluence{0, 0, 0};  // per-axis weight of the rotation offset, degrees
  bool DeleteOnInactive = true;             // leave the shaker's list once inactive

  // Advances the shake by one step of the scaled frame time and returns its offset.
  engine::Vec3 UpdateShake();
  void StartFadeOut(float fadeOutTime);
  void StartFadeIn(float fadeInTime);

  float ScaleRoughness() const { return roughMod; }
  void ScaleRoughness(float scale) { roughMod = scale; }
  float ScaleMagnitude() const { return magnMod; }
  void ScaleMagnitude(float scale) { magnMod = scale; }
  // The fade level: 0 silent, 1 full (a last fade step may carry it a little past either).
  float NormalizedFadeTime() const { return currentFadeTime; }

  bool IsShaking() const { return currentFadeTime > 0 || sustain; }
  bool IsFadingOut() const { return !sustain && currentFadeTime > 0; }
  bool IsFadingIn() const { return currentFadeTime < 1 && sustain && fadeInDuration > 0; }
  CameraShakeState CurrentState() const;

 private:
  float roughMod = 1;
  float magnMod = 1;
  float fadeOutDuration = 0;  // s
  float fadeInDuration = 0;   // s
  bool sustain = false;
  float currentFadeTime = 0;
  float tick = 0;             // position in the noise
  engine::Vec3 amt{0, 0, 0};  // the last noise sample, each axis in about -0.5..0.5
};

}  // namespace Umbral::Player
