#include "camera/CameraShakeInstance.h"

#include "engine/core/Random.h"
#include "engine/loop/Engine.h"
#include "engine/math/Noise.h"

namespace Umbral::Player {

namespace {

// Each shake starts somewhere else in the noise: a whole number from -100 to 99.
float randomTick() {
  return static_cast<float>(engine::random().range(-100, 100));
}

}  // namespace

CameraShakeInstance::CameraShakeInstance(float magnitude, float roughness, float fadeInTime,
                                         float fadeOutTime)
    : Magnitude(magnitude),
      Roughness(roughness),
      fadeOutDuration(fadeOutTime),
      fadeInDuration(fadeInTime),
      sustain(fadeInTime > 0),
      currentFadeTime(fadeInTime > 0 ? 0.0f : 1.0f),
      tick(randomTick()) {}

CameraShakeInstance::CameraShakeInstance(float magnitude, float roughness)
    : Magnitude(magnitude), Roughness(roughness), sustain(true), tick(randomTick()) {}

engine::Vec3 CameraShakeInstance::UpdateShake() {
  const float dt = engine::time().deltaTime();
  amt = {engine::perlinNoise(tick, 0) - 0.5f, engine::perlinNoise(0, tick) - 0.5f,
         engine::perlinNoise(tick, tick) - 0.5f};
  if (fadeInDuration > 0 && sustain) {
    if (currentFadeTime < 1)
      currentFadeTime += dt / fadeInDuration;
    else if (fadeOutDuration > 0)
      sustain = false;  // full level reached: the fade-out below starts in this same step
  }
  if (!sustain) {
    // A fade-out of no length ends at once, as StartFadeOut(0) does, rather than dividing by
    // zero into a level that is no number.
    if (fadeOutDuration > 0)
      currentFadeTime -= dt / fadeOutDuration;
    else
      currentFadeTime = 0;
  }
  // The noise slows down as the shake fades out.
  tick += dt * Roughness * roughMod * (sustain ? 1.0f : currentFadeTime);
  return amt * Magnitude * magnMod * currentFadeTime;
}

void CameraShakeInstance::StartFadeOut(float fadeOutTime) {
  if (fadeOutTime == 0) currentFadeTime = 0;
  fadeOutDuration = fadeOutTime;
  fadeInDuration = 0;
  sustain = false;
}

void CameraShakeInstance::StartFadeIn(float fadeInTime) {
  if (fadeInTime == 0) currentFadeTime = 1;
  fadeInDuration = fadeInTime;
  fadeOutDuration = 0;
  sustain = true;
}

CameraShakeState CameraShakeInstance::CurrentState() const {
  if (IsFadingIn()) return CameraShakeState::FadingIn;
  if (IsFadingOut()) return CameraShakeState::FadingOut;
  if (IsShaking()) return CameraShakeState::Sustained;
  return CameraShakeState::Inactive;
}

}  // namespace Umbral::Player
