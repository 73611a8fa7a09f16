/*
 * Registers the example scenes' components and the shake preset enum with the engine, then defines
 * what the components do. The registrations are constants at namespace scope, so they run as the
 * program initialises, in the order written here. After that the engine drives the code through
 * its start, update and trigger callbacks, while operations such as Launch and Spawn act when
 * called. State lives in each component's own fields, and movement is scaled by the frame's delta
 * time.
 */
#include "app/DemoComponents.h"

#include "camera/CameraShakePresets.h"
#include "camera/CameraShaker.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/reflection/Registration.h"
#include "engine/scene/SceneLoader.h"
#include "player/PlayerController.h"

namespace app {
namespace {

[[maybe_unused]] const auto kSpinner = engine::registerComponent<Spinner>("Spinner", [](auto& t) {
  t.doc("Turns its object about the vertical axis.").exampleOnly();
  t.field("degreesPerSecond", &Spinner::degreesPerSecond).unit("deg/s");
  t.operation("SetSpeed", &Spinner::SetSpeed);
});

[[maybe_unused]] const auto kFaller = engine::registerComponent<Faller>("Faller", [](auto& t) {
  t.doc("Falls under gravity and bounces on a horizontal floor.").exampleOnly();
  t.field("velocity", &Faller::velocity).unit("m/s");
  t.field("gravity", &Faller::gravity).range(-100, 100).unit("m/s2");
  t.field("floorHeight", &Faller::floorHeight).unit("m");
  t.field("bounce", &Faller::bounce).range(0, 1);
  t.field("bounces", &Faller::bounces).runtimeOnly();
  t.operation("Launch", &Faller::Launch);
});

[[maybe_unused]] const auto kSpawner = engine::registerComponent<Spawner>("Spawner", [](auto& t) {
  t.doc("Makes copies of a template object at its own position.").exampleOnly();
  t.field("prefab", &Spawner::prefab);
  t.field("offset", &Spawner::offset).unit("m");
  t.field("spawned", &Spawner::spawned).runtimeOnly();
  t.operation("Spawn", &Spawner::Spawn);
});

// Stands before the ShakePad registration, so the enum is already known when that component's
// preset field is registered.
[[maybe_unused]] const bool kPresets = engine::registerEnum<ShakePad::Preset>(
    "ShakePreset", {{"Scare", ShakePad::Preset::Scare},
                    {"Bump", ShakePad::Preset::Bump},
                    {"Explosion", ShakePad::Preset::Explosion},
                    {"Earthquake", ShakePad::Preset::Earthquake},
                    {"BadTrip", ShakePad::Preset::BadTrip},
                    {"HandheldCamera", ShakePad::Preset::HandheldCamera},
                    {"Vibration", ShakePad::Preset::Vibration},
                    {"RoughDriving", ShakePad::Preset::RoughDriving}});

[[maybe_unused]] const auto kShakePad =
    engine::registerComponent<ShakePad>("ShakePad", [](auto& t) {
      t.doc(
           "The demo's shake pad: starts its preset on the scene's shaker when the player steps on "
           "its trigger.")
          .exampleOnly();
      t.field("preset", &ShakePad::preset);
    });

[[maybe_unused]] const auto kShowWhileInside =
    engine::registerComponent<ShowWhileInside>("ShowWhileInside", [](auto& t) {
      t.doc(
           "Shows its target while something is inside its trigger, and hides it when the last one "
           "leaves.")
          .exampleOnly();
      t.field("target", &ShowWhileInside::target);
    });

[[maybe_unused]] const auto kToggleWithKey =
    engine::registerComponent<ToggleWithKey>("ToggleWithKey", [](auto& t) {
      t.doc("Shows and hides its target with a key.").exampleOnly();
      t.field("target", &ToggleWithKey::target);
      t.field("key", &ToggleWithKey::key);
      t.field("visible", &ToggleWithKey::visible);
    });

[[maybe_unused]] const auto kInputProbe =
    engine::registerComponent<InputProbe>("InputProbe", [](auto& t) {
      t.doc("Logs presses and releases of its keys, and touches that begin or end.").exampleOnly();
      t.field("keys", &InputProbe::keys);
    });

}  // namespace

// With nothing inside yet the count is 0 and the target starts hidden; had something entered
// before this call, the target stays shown.
void ShowWhileInside::onStart() {
  if (target) target->setActive(inside_ > 0);
}

// Counts every arrival but shows the target only on the step from 0 to 1. With two bodies the
// count goes 1, 2, then 1, 0 as they leave, so the target is hidden only at the second exit.
void ShowWhileInside::onTriggerEnter(engine::Collider& /*other*/) {
  if (++inside_ == 1 && target) target->setActive(true);
}

void ShowWhileInside::onTriggerExit(engine::Collider& /*other*/) {
  // The first test keeps the count from going below zero on an exit without an enter. At -1, the
  // next arrival would only reach 0 and the target would stay hidden.
  if (inside_ > 0 && --inside_ == 0 && target) target->setActive(false);
}

void ToggleWithKey::onStart() {
  if (target) target->setActive(visible);
}

void ToggleWithKey::onUpdate() {
  if (engine::input().getKeyDown(key)) visible = !visible;
  // Compares with the target's own state each frame, so a change to `visible` made without the key
  // also takes effect, and setActive is called only on a difference.
  if (target && target->activeSelf() != visible) target->setActive(visible);
}

void Spinner::onUpdate() {
  const engine::Vec3 e = transform().localEulerAngles();
  // At 90 deg/s, a frame of 1/60 s adds 1.5 degrees; the x and z angles are written back as read.
  transform().setLocalEulerAngles({e.x, e.y + degreesPerSecond * engine::time().deltaTime(), e.z});
}

void Faller::onUpdate() {
  const float dt = engine::time().deltaTime();
  // The speed changes before the position, so this frame's move already uses the new speed.
  velocity.y += gravity * dt;
  engine::Vec3 p = transform().position() + velocity * dt;
  if (p.y < floorHeight) {
    p.y = floorHeight;
    // A body below the floor but moving up is only lifted to it, with no bounce counted. One
    // arriving at -4 m/s with a bounce of 0.5 leaves at 2 m/s.
    if (velocity.y < 0) {
      velocity.y = -velocity.y * bounce;
      ++bounces;
      engine::log().info("Faller: '{}' bounced ({}), rebounding at {:.3f} m/s", gameObject().name(),
                         bounces, velocity.y);
    }
  }
  transform().setPosition(p);
}

// Replaces the vertical speed instead of adding to it and leaves x and z alone; the body moves at
// its next onUpdate, after that frame's gravity is applied.
void Faller::Launch(float upSpeed) {
  velocity.y = upSpeed;
  engine::log().info("Faller: '{}' launched at {:.2f} m/s", gameObject().name(), upSpeed);
}

void Spawner::Spawn() {
  // Ref's arrow raises NullReferenceError when no prefab was set.
  engine::GameObject& copy =
      engine::instantiate(*prefab, transform().position() + offset, transform().rotation());
  // Reached only once the copy exists, so a spawn that throws leaves the count unchanged.
  ++spawned;
  engine::log().info("Spawner: made copy {} of '{}' at y {:.2f}", spawned, copy.name(),
                     copy.transform().position().y);
}

void InputProbe::onUpdate() {
  const engine::Input& in = engine::input();
  for (const engine::Key key : keys) {
    if (in.getKeyDown(key)) engine::log().info("InputProbe: {} down", engine::keyName(key));
    if (in.getKeyUp(key)) engine::log().info("InputProbe: {} up", engine::keyName(key));
  }
  for (int i = 0; i < in.touchCount(); ++i) {
    const engine::Touch& t = in.touch(i);
    // Touches in any phase other than Began or Ended log nothing.
    if (t.phase == engine::TouchPhase::Began)
      engine::log().info("InputProbe: finger {} down at ({:.0f}, {:.0f})", t.fingerId, t.position.x,
                         t.position.y);
    if (t.phase == engine::TouchPhase::Ended)
      engine::log().info("InputProbe: finger {} up", t.fingerId);
  }
}

void ShakePad::onTriggerEnter(engine::Collider& other) {
  // The controller must sit on the same object as the collider that entered; anything else leaves
  // the shaker alone.
  if (!other.gameObject().getComponent<PlayerController>()) return;
  using Presets = Umbral::Player::CameraShakePresets;
  using Make = Presets::Preset (*)();
  // Indexed by the enum's value, so the order must match ShakePad::Preset: Explosion is 2 and
  // picks the third entry. A preset added to the enum needs its entry here at the same place. The
  // table holds functions, so only the chosen preset is built, anew at each entry.
  static constexpr Make kMakers[] = {
      Presets::Scare,   Presets::Bump,           Presets::Explosion, Presets::Earthquake,
      Presets::BadTrip, Presets::HandheldCamera, Presets::Vibration, Presets::RoughDriving};
  Umbral::Player::CameraShaker& shaker = *Umbral::Player::CameraShaker::Instance;
  shaker.Shake(kMakers[static_cast<size_t>(preset)]());
}

}  // namespace app
