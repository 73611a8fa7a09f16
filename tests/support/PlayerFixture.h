#pragma once
// The player on a small physics level, for scenario tests of the controller: a floor, the
// scene's script manager and device type (PC), and a player spawned standing at a point, with
// keys to press. `rig()` adds the camera rig's kickback holders and a footsteps stand-in that
// count what landings ask of them.

#include <vector>

#include "controls/First_Person_Controller_Manager.h"
#include "engine/core/Transform.h"
#include "player/PlayerController.h"
#include "player/PlayerSeams.h"
#include "shell/ScriptManager.h"
#include "support/PhysicsFixture.h"

// Reaches the controller's private state, as a debugger would.
struct PlayerControllerTestAccess {
  static engine::Vec3& moveDirection(PlayerController& p) { return p.motion.moveDirection; }
  static engine::Vec3 slideDirection(const PlayerController& p) { return p.motion.slideDirection; }
  static float gravity(const PlayerController& p) { return p.gravity; }
  static bool antiSpam(const PlayerController& p) { return p.antiSpam; }
  static float slideAngleLimit(const PlayerController& p) { return p.slideAngleLimit; }
  static bool grounded(const PlayerController& p) { return p.motion.isGrounded; }
  static PlayerMotion& motion(PlayerController& p) { return p.motion; }
};

namespace test {

// Counts the landing steps the controller asks for.
class CountingFootsteps : public LandingFootsteps {
 public:
  int landings = 0;
  void OnJump() override { ++landings; }
};

// A holder that keeps whatever rotation it is given, so a kick's full turn can be read.
class StillHolder : public KickbackHolder {
 public:
  void ApplyKickback(engine::Vec3, float, float) override {}
};

class Player : public PhysicsFixture {
 protected:
  PlayerController* player = nullptr;
  engine::Transform* cameraHolder = nullptr;
  CountingFootsteps* footsteps = nullptr;
  engine::Transform* baseHolder = nullptr;
  engine::Transform* weaponHolder = nullptr;

  // The rig: the player object sits at the capsule's centre, 1 m above its feet.
  void SetUp() override {
    PhysicsFixture::SetUp();
    buildLevel();
  }
  // The device type is process-wide: leave the default (Mobile) for the tests that follow.
  void TearDown() override {
    scene().createObject("Restore").addComponent<First_Person_Controller_Manager>();
    PhysicsFixture::TearDown();
  }
  // A fresh level for the next case of a table.
  void reset() {
    engine.unloadScene();
    emptyScene();
    buildLevel();
  }
  void buildLevel() {
    floor();
    auto& systems = scene().createObject("Systems");
    systems.addComponent<Umbral::Systems::ScriptManager>();
    auto& selector = systems.addComponent<First_Person_Controller_Manager>();
    selector.currentDeviceType = First_Person_Controller_Manager::DeviceType::PC;
    selector.onCreate();  // publishes PC (the scene was built before this test's objects)
  }

  PlayerController& spawn(engine::Vec3 feet, float yaw = 0) {
    auto& o = scene().createObject("Player");
    o.transform().setPosition(feet + engine::Vec3{0, 1, 0});
    o.transform().setEulerAngles({0, yaw, 0});
    // A radius of 0.3 fits the prone height of 0.6.
    o.addComponent<engine::CharacterControl>().setRadius(0.3f);
    auto& holder = scene().createObject("CameraHolder", &o);
    holder.transform().setLocalPosition({0, 0.9f, 0});
    cameraHolder = &holder.transform();
    player = &o.addComponent<PlayerController>();
    player->mouseLook = holder.transform();
    player->surfaceCheckMask = engine::kAllLayers & ~engine::layerBit(9);
    player->slidingMask = engine::kAllLayers & ~engine::layerBit(9);
    o.setLayer(9);  // the player's own layer: its probes do not see its capsule
    return *player;
  }
  // The kickback holders under the camera holder (of type H) and the footsteps stand-in.
  template <class H = StillHolder>
  void rig() {
    auto& base = scene().createObject("BaseKickback", &cameraHolder->gameObject());
    auto& weapon = scene().createObject("WeaponKickback", &base);
    player->baseKickback = &base.addComponent<H>();
    player->weaponKickback = &weapon.addComponent<H>();
    baseHolder = &base.transform();
    weaponHolder = &weapon.transform();
    footsteps = &player->gameObject().addComponent<CountingFootsteps>();
  }
  // A static block whose top is at `top`, spanning z from `z0` to `z1` over x -3..3.
  void ledge(float top, float z0, float z1) {
    box("Ledge", {0, top / 2, (z0 + z1) / 2}, {6, top, z1 - z0});
  }

  engine::Vec3 feet() { return player->transform().position() - engine::Vec3{0, 1, 0}; }
  void settle() { frames(16); }
  void hold(engine::Key k) { engine.input().keyDown(k); }
  void release(engine::Key k) { engine.input().keyUp(k); }
  void tap(engine::Key k) {
    hold(k);
    frames(1);
    release(k);
  }
};

}  // namespace test
