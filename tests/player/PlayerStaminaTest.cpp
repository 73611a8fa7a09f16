// Stamina through the controller with the defaults (a bar of 1 that running empties in 1 s,
// regeneration 2 s after the last drain at 1 a second): what running, holding the run key on an
// empty bar, jumping and the two public operations do to it.

#include <gtest/gtest.h>

#include "support/PlayerFixture.h"

namespace {

using Access = PlayerControllerTestAccess;
using engine::Key;
using test::Player;
constexpr float kDt = 1.0f / 64;

class Stamina : public Player {
 protected:
  void spawnTired(bool enabled = true) {
    floor(400);  // for long runs
    spawn({0, 0.02f, 0});
    player->controllerFeatures.enableStamina = enabled;
    settle();
  }
  float stamina() { return Access::motion(*player).currentStamina; }
  float wait() { return Access::motion(*player).staminaRegenWait; }
  // Frames until `done` holds, at most `limit`.
  template <class Done>
  int framesUntil(Done done, int limit = 1000) {
    int n = 0;
    while (!done() && n < limit) {
      frames(1);
      ++n;
    }
    return n;
  }
};

TEST_F(Stamina, AFullBarLastsASecondOfRunningAndRefillsTwoSecondsLater) {
  spawnTired();
  EXPECT_FLOAT_EQ(stamina(), 1) << "filled on the first frame";
  hold(Key::W);
  hold(Key::LeftShift);
  framesUntil([&] { return player->isRunning; });
  const int ran = framesUntil([&] { return !player->isRunning; });
  EXPECT_NEAR(ran * kDt, 1.0f, 2 * kDt) << "a full bar lasts 1 s";
  EXPECT_FLOAT_EQ(stamina(), 0);
  EXPECT_FLOAT_EQ(player->movementSpeed, 3) << "walking again";
  release(Key::LeftShift);
  const int waited = framesUntil([&] { return stamina() > 0; });
  EXPECT_NEAR(waited * kDt, 2.0f, 2 * kDt) << "2 s after the last drain";
  const int refilled = framesUntil([&] { return stamina() >= 1; });
  EXPECT_NEAR(refilled * kDt, 1.0f, 2 * kDt) << "and refilled in 1 s";
}

TEST_F(Stamina, HoldingTheRunKeyOnAnEmptyBarRunsInShortPulses) {
  spawnTired();
  hold(Key::W);
  hold(Key::LeftShift);
  framesUntil([&] { return player->isRunning; });
  framesUntil([&] { return !player->isRunning; });
  // Each pulse: the first regeneration frame lifts stamina above 0, the run starts, uses it up
  // within a frame or two and stops; the next comes 2 s later.
  std::vector<int> pulses;
  bool was = false;
  for (int i = 0; i < 64 * 7; ++i) {
    frames(1);
    if (player->isRunning && !was) pulses.push_back(i);
    was = player->isRunning;
  }
  ASSERT_GE(pulses.size(), 3u);
  for (size_t i = 1; i < pulses.size(); ++i)
    EXPECT_NEAR((pulses[i] - pulses[i - 1]) * kDt, 2.0f, 4 * kDt);
  EXPECT_LT(player->movementSpeed, 3.2f) << "the speed hardly rises in such pulses";
}

TEST_F(Stamina, JumpsRestartTheWaitAndHappenWithNoStaminaLeft) {
  spawnTired();
  player->basicSettings.jumpHeight = 0.5f;
  tap(Key::Space);
  EXPECT_FLOAT_EQ(stamina(), 0) << "a jump costs 1";
  EXPECT_FLOAT_EQ(wait(), 2 - 0.0f);
  frames(60);
  ASSERT_TRUE(Access::grounded(*player));
  EXPECT_LT(wait(), 1.2f);
  tap(Key::Space);
  EXPECT_GT(Access::moveDirection(*player).y, 3) << "jumped at 0";
  EXPECT_FLOAT_EQ(stamina(), 0);
  EXPECT_FLOAT_EQ(wait(), 2) << "the wait starts again";
  // In water the water's exhaustion is charged.
  frames(60);
  player->RestoreStamina(100);
  player->staminaSettings.waterJumpExhaustion = 0.25f;
  player->isInWater = true;
  tap(Key::Space);
  EXPECT_FLOAT_EQ(stamina(), 0.75f);
}

TEST_F(Stamina, SwitchedOffNothingDrainsAndJumpsCostNothing) {
  spawnTired(false);
  hold(Key::W);
  hold(Key::LeftShift);
  frames(64 * 4);
  EXPECT_TRUE(player->isRunning) << "running is unlimited";
  EXPECT_FLOAT_EQ(stamina(), 1);
  release(Key::LeftShift);
  release(Key::W);
  frames(32);
  tap(Key::Space);
  EXPECT_FLOAT_EQ(stamina(), 1);
  EXPECT_FLOAT_EQ(wait(), 0);
}

TEST_F(Stamina, RestoreAddsHundredthsAndANewMaximumFillsUp) {
  spawnTired();
  player->basicSettings.jumpHeight = 0.5f;
  tap(Key::Space);
  ASSERT_FLOAT_EQ(stamina(), 0);
  player->RestoreStamina(40);
  EXPECT_FLOAT_EQ(stamina(), 0.4f);
  EXPECT_FLOAT_EQ(wait(), 2) << "the wait is not changed";
  player->RestoreStamina(400);
  EXPECT_FLOAT_EQ(stamina(), 1) << "no further than the maximum";
  player->SetPlayerMaxStamina(3);
  EXPECT_FLOAT_EQ(stamina(), 3);
  EXPECT_FLOAT_EQ(player->staminaSettings.playerMaxStamina, 3);
}

TEST_F(Stamina, InWaterItRegeneratesEvenWhileStillRunningFromTheAir) {
  spawnTired();
  hold(Key::W);
  hold(Key::LeftShift);
  framesUntil([&] { return player->isRunning; });
  frames(32);  // half the bar used
  player->transform().setPosition({0, 40, player->transform().position().z});
  frames(4);
  ASSERT_FALSE(Access::grounded(*player));
  ASSERT_TRUE(player->isRunning) << "the air keeps the running flag";
  const float before = stamina();
  frames(4);
  EXPECT_LT(stamina(), before) << "drains in the air";
  player->isInWater = true;
  Access::motion(*player).staminaRegenWait = 0;
  const float wet = stamina();
  frames(4);
  EXPECT_GT(stamina(), wet) << "regenerates in water";
}

}  // namespace
