/*
 * Walks real player controllers over a physics floor and checks that their steady frames make no
 * heap allocation, first for one player that runs and turns, then for 64 in close contact. Both
 * tests build the floor and the shared systems before any player, hold W down, and drive the
 * frames through a lambda taking the frame number. That lambda runs uncounted first, through at
 * least one full cycle of its input, and then again under the counter.
 */
#include <gtest/gtest.h>

#include <vector>

#include "alloc/AllocationCounter.h"
#include "controls/First_Person_Controller_Manager.h"
#include "player/PlayerController.h"
#include "shell/ScriptManager.h"
#include "support/PhysicsFixture.h"

namespace {

class PlayerAllocation : public test::PhysicsFixture {
 protected:
  // A floor, the script manager and the device selector in the PC configuration.
  void floorAndSystems() {
    floor(200);
    auto& systems = scene().createObject("Systems");
    systems.addComponent<Umbral::Systems::ScriptManager>();
    auto& selector = systems.addComponent<First_Person_Controller_Manager>();
    // Chosen before onCreate is called, so that the call runs with PC already set.
    selector.currentDeviceType = First_Person_Controller_Manager::DeviceType::PC;
    selector.onCreate();
  }
};

// Walking, running and turning on a floor: the controller's steady frames allocate nothing.
TEST_F(PlayerAllocation, SteadyWalkingAndRunningAllocateNothing) {
  floorAndSystems();
  auto& player = scene().createObject("Player");
  player.transform().setPosition({0, 1.02f, 0});
  player.addComponent<engine::CharacterControl>().setRadius(0.3f);
  auto& controller = player.addComponent<PlayerController>();
  controller.slidingMask = engine::kAllLayers;
  controller.groundCheckRadius = 0.25f;
  engine.input().keyDown(engine::Key::W);
  auto frame = [&](int i) {
    // Shift is held for 64 frames and released for 64. The 256 warm-up frames hold two such
    // cycles, so the counted loop can start again from 0 in step with them.
    if (i % 128 == 0) engine.input().keyDown(engine::Key::LeftShift);
    if (i % 128 == 64) engine.input().keyUp(engine::Key::LeftShift);
    // One degree a frame bends the walk into a circle, which keeps the player on the floor.
    player.transform().setEulerAngles({0, static_cast<float>(i % 360), 0});
    frames(1);
    controller.IsGrounded();
  };
  for (int i = 0; i < 256; ++i)
    frame(i);
  test::AllocationCounter counter;
  for (int i = 0; i < 512; ++i)
    frame(i);
  EXPECT_EQ(counter.count(), 0u);
}

// A crowd of rigs walking shoulder to shoulder: their moves touch each other every frame, and
// still nothing is allocated once warm.
TEST_F(PlayerAllocation, ATouchingCrowdAllocatesNothing) {
  floorAndSystems();
  std::vector<engine::GameObject*> rigs;
  // An 8 by 8 grid with 0.6 between neighbours, twice the radius of 0.3, so they start out just
  // touching. Rig 10, for example, stands at x 1.2 and z 0.6.
  for (int i = 0; i < 64; ++i) {
    auto& player = scene().createObject("Player");
    player.transform().setPosition(
        {static_cast<float>(i % 8) * 0.6f, 1.02f, static_cast<float>(i / 8) * 0.6f});
    player.addComponent<engine::CharacterControl>().setRadius(0.3f);
    player.addComponent<PlayerController>().slidingMask = engine::kAllLayers;
    rigs.push_back(&player);
  }
  engine.input().keyDown(engine::Key::W);
  auto frame = [&](int i) {
    // The whole crowd turns about every 120 frames. The warm-up is one way out and back, and
    // frames 240 to 479 repeat it, since 240 / 120 is even again.
    if (i % 120 == 0)
      for (engine::GameObject* rig : rigs)
        rig->transform().setEulerAngles({0, (i / 120) % 2 == 0 ? 180.0f : 0.0f, 0});
    frames(1);
  };
  for (int i = 0; i < 240; ++i)
    frame(i);
  test::AllocationCounter counter;
  for (int i = 240; i < 480; ++i)
    frame(i);
  EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
