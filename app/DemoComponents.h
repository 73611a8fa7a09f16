#pragma once
// Small components of the example scenes (assets/scenes/) and the built-in scene. They stand in
// for the game's systems where a scene needs something that moves or answers input before
// those systems exist: a body that falls and bounces until physics arrives, a template spawner,
// an input probe.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/input/Keys.h"
#include "engine/math/Math.h"

namespace app {

// Turns its object about the vertical axis.
class Spinner : public engine::Component {
 public:
  float degreesPerSecond = 90.0f;

  void onUpdate() override;
  void SetSpeed(float degreesPerSecondNow) { degreesPerSecond = degreesPerSecondNow; }
};

// Falls under gravity and bounces on a horizontal floor, integrated once per frame.
class Faller : public engine::Component {
 public:
  engine::Vec3 velocity{0.0f, 0.0f, 0.0f};  // m/s
  float gravity = -9.81f;                   // m/s², along y
  float floorHeight = 0.0f;                 // m
  float bounce = 0.5f;                      // share of the speed kept at a bounce, 0..1
  int bounces = 0;

  void onUpdate() override;
  // Throws the body upwards at `upSpeed` m/s.
  void Launch(float upSpeed);
};

// Makes copies of a template object at its own position.
class Spawner : public engine::Component {
 public:
  engine::Ref<engine::GameObject> prefab;
  engine::Vec3 offset{0.0f, 0.0f, 0.0f};  // m, from this object
  int spawned = 0;

  void Spawn();
};

// A pad of the camera-shake station: when something carrying a player controller steps onto
// its trigger, it starts its preset on the scene's shaker (the one created last).
class ShakePad : public engine::Component {
 public:
  enum class Preset : int32_t {
    Scare,
    Bump,
    Explosion,
    Earthquake,
    BadTrip,
    HandheldCamera,
    Vibration,
    RoughDriving
  };
  Preset preset = Preset::Bump;

  void onTriggerEnter(engine::Collider& other) override;
};

// Shows its target while something enters its trigger (the player at the ad station), and
// hides it when the last one has left.
class ShowWhileInside : public engine::Component {
 public:
  engine::Ref<engine::GameObject> target;

  void onStart() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

 private:
  int inside_ = 0;
};

// A key that shows and hides its target (the frame-rate overlay); `visible` sets it from data.
class ToggleWithKey : public engine::Component {
 public:
  engine::Ref<engine::GameObject> target;
  engine::Key key = engine::Key::F2;
  bool visible = false;

  void onStart() override;
  void onUpdate() override;
};

// Logs presses and releases of its keys, and touches that begin or end.
class InputProbe : public engine::Component {
 public:
  std::vector<engine::Key> keys;

  void onUpdate() override;
};

}  // namespace app
