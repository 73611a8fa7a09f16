/*
 * Turns rows of tuning constants into shakes. Every preset passes its magnitude, roughness, fade
 * times and two influence vectors to one helper, which allocates the instance and sets the
 * influences that the constructor does not take. Nothing is kept here, so a caller may alter the
 * shake it gets without changing the next one.
 */
#include "camera/CameraShakePresets.h"

namespace Umbral::Player {

namespace {

using engine::Vec3;

CameraShakePresets::Preset make(float magnitude, float roughness, float fadeIn, float fadeOut,
                                Vec3 position, Vec3 rotation) {
  auto shake = std::make_shared<CameraShakeInstance>(magnitude, roughness, fadeIn, fadeOut);
  shake->PositionInfluence = position;
  shake->RotationInfluence = rotation;
  return shake;
}

}  // namespace

CameraShakePresets::Preset CameraShakePresets::Scare() {
  return make(3, 3, 0.1f, 2, {0.15f, 0.15f, 0}, {1, 1, 1});
}
CameraShakePresets::Preset CameraShakePresets::Bump() {
  return make(2.5f, 4, 0.1f, 0.75f, {0.15f, 0.15f, 0.15f}, {1, 1, 1});
}
CameraShakePresets::Preset CameraShakePresets::Explosion() {
  return make(5, 10, 0, 1.5f, {0.25f, 0.25f, 0.25f}, {4, 1, 1});
}
CameraShakePresets::Preset CameraShakePresets::Earthquake() {
  return make(0.6f, 3.5f, 2, 10, {0.25f, 0.25f, 0.25f}, {1, 1, 4});
}
CameraShakePresets::Preset CameraShakePresets::BadTrip() {
  return make(10, 0.15f, 5, 10, {0, 0, 0.15f}, {2, 1, 4});
}
// Zero position influence cancels the position sample, so only the angles sway.
CameraShakePresets::Preset CameraShakePresets::HandheldCamera() {
  return make(1, 0.25f, 5, 10, {0, 0, 0}, {1, 0.5f, 0.5f});
}
CameraShakePresets::Preset CameraShakePresets::Vibration() {
  return make(0.4f, 20, 2, 2, {0, 0.15f, 0}, {1.25f, 0, 4});
}
CameraShakePresets::Preset CameraShakePresets::RoughDriving() {
  return make(1, 2, 1, 1, {0, 0, 0}, {1, 1, 1});
}

}  // namespace Umbral::Player
