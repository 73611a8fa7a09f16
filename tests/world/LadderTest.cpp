// Ladders: the controller's ladder branch (the climb by the forward input, no fall, no sideways
// motion, no stance change or jump, the fall from the last ladder height) and the ladder object
// that puts the player on and takes it off (looking at it and pushing forward, stepping off at
// the top, letting go at the bottom).

#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "support/PlayerFixture.h"
#include "world/Ladder.h"

namespace {

using Access = PlayerControllerTestAccess;
using engine::Key;
using engine::Vec3;
using Movement = PlayerController::MovementState;
using Stance = PlayerController::CharacterState;
using test::Player;
constexpr float kDt = 1.0f / 64;
constexpr int kTriggers = 6;

class Ladders : public Player {
 protected:
  void forward(float value) { engine.input().setAxisOverride("Vertical", value); }
  void TearDown() override {
    engine.input().setAxisOverride("Vertical", std::nullopt);
    engine.input().setAxisOverride("Horizontal", std::nullopt);
    Player::TearDown();
  }
  // The player put on a ladder by hand, as a ladder object would.
  void onLadder(Vec3 feet) {
    spawn(feet);
    rig();
    player->movementState = Movement::Ladder;
    player->SetOnLadder(true);
    player->ladderReady = true;
    settle();
  }
  // A 4 m wall at z 2..4 with a ladder in front of it: a trigger from the floor to 4.5 m, facing
  // +z, whose top exit is on the wall, 0.6 m in.
  Umbral::World::Ladder& ladderStation() {
    box("Wall", {0, 2, 3}, {4, 4, 2});
    auto& exit = scene().createObject("TopExit");
    exit.transform().setPosition({0, 4, 2.6f});
    auto& o = scene().createObject("Ladder");
    o.setLayer(kTriggers);
    o.transform().setPosition({0, 2.25f, 1.5f});
    auto& trigger = o.addComponent<engine::BoxCollider>();
    trigger.size = {1.2f, 4.5f, 1};
    trigger.isTrigger = true;
    auto& ladder = o.addComponent<Umbral::World::Ladder>();
    ladder.topExit = exit.transform();
    return ladder;
  }
  void ignoreTriggers() {
    player->surfaceCheckMask &= ~engine::layerBit(kTriggers);
    player->slidingMask &= ~engine::layerBit(kTriggers);
  }
};

TEST_F(Ladders, OnlyMoreThanATenthOfForwardInputClimbsAtTheClimbingSpeed) {
  struct Case {
    float input, speed;  // m/s up
  };
  for (Case c :
       {Case{0.1f, 0}, Case{-0.1f, 0}, Case{0.11f, 1.5f}, Case{1, 1.5f}, Case{-0.11f, -1.5f}}) {
    reset();
    onLadder({0, 3, 0});  // in the air: nothing holds the player but the ladder
    forward(c.input);
    frames(2);
    const float before = feet().y;
    frames(64);
    EXPECT_NEAR(feet().y - before, c.speed, 1e-3f) << "input " << c.input;
  }
}

TEST_F(Ladders, OnTheLadderNothingElseMovesThePlayerOrChangesItsStance) {
  onLadder({0, 3, 0});
  player->controllerFeatures.enableFly = true;
  engine.input().setAxisOverride("Horizontal", 1);  // sideways: no effect
  hold(Key::Space);
  tap(Key::LeftControl);
  frames(40);
  tap(Key::P);
  frames(40);
  release(Key::Space);
  EXPECT_NEAR(feet().x, 0, 1e-4f);
  EXPECT_NEAR(feet().y, 3, 1e-4f) << "no gravity, no jump";
  EXPECT_EQ(player->characterState, Stance::Stand);
  EXPECT_FALSE(Access::motion(*player).flyControl) << "no flight switch either";
  EXPECT_FALSE(player->isRunning);
  // In the ladder state but not attached, the player hangs still whatever the input.
  player->SetOnLadder(false);
  forward(1);
  frames(32);
  EXPECT_NEAR(feet().y, 3, 1e-4f);
}

TEST_F(Ladders, AFallAfterLeavingIsMeasuredFromTheLastLadderHeight) {
  onLadder({0, 2, 0});
  forward(1);
  frames(128);  // 3 m up
  const float top = player->transform().position().y;
  ASSERT_NEAR(feet().y, 5, 0.02f);
  player->movementState = Movement::Normal;
  player->SetOnLadder(false);
  player->ladderReady = false;
  forward(0);
  frames(96);
  EXPECT_NEAR(Access::motion(*player).fallDistance, top - 1.02f, 0.25f);
  EXPECT_EQ(footsteps->landings, 1) << "a 5 m fall standing lands softly";
}

TEST_F(Ladders, LookingAtTheLadderAndPushingForwardClimbsItToTheTop) {
  ladderStation();
  spawn({0, 0.02f, 0});
  ignoreTriggers();
  rig();
  settle();
  hold(Key::W);
  int frames_ = 0;
  while (!player->OnLadder() && frames_++ < 64)
    frames(1);
  ASSERT_TRUE(player->OnLadder()) << "walked into the ladder's volume, facing it";
  EXPECT_TRUE(player->ladderReady);
  EXPECT_EQ(player->movementState, Movement::Ladder);
  // 4 m at 1.5 m/s, then off at the top onto the wall.
  frames_ = 0;
  while (player->OnLadder() && frames_++ < 256)
    frames(1);
  EXPECT_NEAR(frames_ * kDt, 4 / 1.5f, 0.2f);
  EXPECT_EQ(player->movementState, Movement::Normal);
  release(Key::W);
  frames(32);
  EXPECT_NEAR(feet().y, 4.02f, 0.03f) << "standing on the wall";
  EXPECT_GT(feet().z, 2.3f);
  EXPECT_FALSE(player->ladderReady);
  EXPECT_EQ(footsteps->landings, 0) << "stepping off is not a fall";
}

TEST_F(Ladders, TurnedAwayItIsNotGrabbedAndClimbingDownToTheGroundLetsGo) {
  ladderStation();
  spawn({0, 0.02f, 2.5f}, 180);  // inside the volume, looking away from the ladder
  ignoreTriggers();
  rig();
  settle();
  ASSERT_TRUE(player->ladderReady) << "at the ladder";
  forward(1);
  frames(16);
  EXPECT_FALSE(player->OnLadder()) << "looking away, forward walks off";
  // Facing it: grab, climb a metre, come down again.
  reset();
  ladderStation();
  spawn({0, 0.02f, 1.4f});
  ignoreTriggers();
  rig();
  settle();
  forward(1);
  frames(48);
  ASSERT_TRUE(player->OnLadder());
  forward(-1);
  int frames_ = 0;
  while (player->OnLadder() && frames_++ < 200)
    frames(1);
  EXPECT_FALSE(player->OnLadder()) << "let go on the ground";
  EXPECT_EQ(player->movementState, Movement::Normal);
  EXPECT_NEAR(feet().y, 0.02f, 0.03f);
  // Pulling back walks away from the ladder, out of its volume.
  frames(64);
  EXPECT_FALSE(player->ladderReady);
}

}  // namespace
