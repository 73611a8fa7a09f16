// The whole player rig of assets/scenes/player-rig.json with every subsystem: steady frames of
// walking and jumping (landing kicks, landing and walking footsteps, the bob clips) allocate
// nothing; a jump sound's object may, but a thousand of them leave nothing behind.

#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>

#include "alloc/AllocationCounter.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/particles/ParticleSystem.h"
#include "player/PlayerController.h"
#include "support/RuntimeFixture.h"

namespace {

class PlayerRigAllocation : public test::RuntimeFixture {
 protected:
  PlayerController* player = nullptr;

  void SetUp() override {
    // The clips drawn decide when a clip first needs one more of the mixer's voices than
    // before, the one time the mixer allocates for it: a fixed draw makes the run repeatable.
    engine::random().seed(14);
    engine::loadSceneFile(
        engine, std::filesystem::path(UMBRAL_SOURCE_DIR) / "assets/scenes/player-rig.json", assets);
    player = &PlayerController::Instance();
  }
  // Heap bytes in use.
  static size_t inUse() { return mallinfo2().uordblks; }
};

TEST_F(PlayerRigAllocation, WalkingAndJumpingFramesAllocateNothing) {
  player->controllerFeatures.enableJumpSounds = false;
  // Space held jumps at every landing, and every landing kicks the view and plays its two
  // steps; the joystick pulled fully back walks away from the slope meanwhile, with its steps.
  // The warm-up binds the clips and gives each sound the mixer's voices it needs, walking the
  // same 12 m again and again.
  engine.input().keyDown(engine::Key::Space);
  engine.input().touchBegan(0, {200, 80});
  for (int i = 0; i < 1200; ++i) {
    if (i % 240 == 0) player->transform().setPosition({0, 1.02f, 0});
    frames(1);
  }
  player->transform().setPosition({0, 1.02f, 0});
  frames(1);
  const engine::Vec3 start = player->transform().position();
  test::AllocationCounter counter;
  frames(360);
  EXPECT_EQ(counter.count(), 0u);
  EXPECT_LT(player->transform().position().z, start.z - 15) << "walked";
  EXPECT_TRUE(logged->errors().empty());
}

TEST_F(PlayerRigAllocation, AThousandJumpSoundsLeaveNothingBehind) {
  player->basicSettings.jumpHeight = 0.2f;  // short hops: about 0.3 s each
  engine.input().keyDown(engine::Key::Space);
  const size_t objects = engine.scene()->objectCount();
  auto jumps = [&](int n) {
    int count = 0;
    bool wasGrounded = true;
    while (count < n) {
      frames(1);
      const bool grounded = player->motionState().isGrounded;
      count += wasGrounded && !grounded;
      wasGrounded = grounded;
    }
  };
  jumps(50);
  engine.input().keyUp(engine::Key::Space);
  frames(120);  // the last sound's object gone
  const size_t before = inUse();
  engine.input().keyDown(engine::Key::Space);
  jumps(1000);
  engine.input().keyUp(engine::Key::Space);
  frames(120);
  EXPECT_EQ(engine.scene()->objectCount(), objects);
  EXPECT_LT(inUse(), before + 16 * 1024) << "bytes in use after a thousand jump sounds";
  EXPECT_TRUE(logged->errors().empty());
}

TEST_F(PlayerRigAllocation, WadingWithTheFoamAndClimbingAllocateNothing) {
  // Wading round the pool with the foam emitting behind, then climbing up and down the ladder.
  auto wade = [&](int frames_) {
    for (int i = 0; i < frames_; ++i) {
      if (i % 96 == 0) player->transform().setPosition({-10, 1.02f, 8});
      frames(1);
    }
  };
  engine.input().touchBegan(0, {200, 320});
  wade(192);
  ASSERT_TRUE(player->isInWater);
  {
    test::AllocationCounter counter;
    wade(384);
    EXPECT_EQ(counter.count(), 0u) << "wading";
  }
  int foaming = 0;
  for (engine::GameObject* o : engine.scene()->roots())
    if (o->name() == "WaterFoam" && o->activeInHierarchy())
      foaming += o->getComponent<engine::ParticleSystem>()->isEmitting();
  EXPECT_EQ(foaming, 1) << "the foam was live and emitting";
  engine.input().touchEnded(0);
  player->transform().setPosition({10, 3.02f, -2.5f});
  frames(4);
  player->movementState = PlayerController::MovementState::Ladder;
  player->SetOnLadder(true);
  auto climb = [&](int frames_) {
    for (int i = 0; i < frames_; ++i) {
      if (i % 64 == 0) engine.input().setAxisOverride("Vertical", (i / 64) % 2 == 0 ? 1.0f : -1.0f);
      frames(1);
    }
  };
  frames(60);  // the foam's removal after leaving the water
  climb(128);
  test::AllocationCounter counter;
  climb(384);
  EXPECT_EQ(counter.count(), 0u) << "climbing";
  EXPECT_TRUE(player->OnLadder());
  engine.input().setAxisOverride("Vertical", std::nullopt);
  EXPECT_TRUE(logged->errors().empty());
}

// A thousand entries and exits; every tenth waits for the foam to go, so a hundred foams are
// made and destroyed.
TEST_F(PlayerRigAllocation, AThousandVisitsToThePoolLeaveNoFoamBehind) {
  auto visit = [&] {
    player->transform().setPosition({-10, 1.02f, 10});
    frames(6);
    player->transform().setPosition({0, 1.02f, -10});
    frames(6);
  };
  for (int i = 0; i < 50; ++i)
    visit();
  frames(200);  // every foam removed
  const size_t objects = engine.scene()->objectCount();
  const size_t before = inUse();
  for (int i = 0; i < 1000; ++i) {
    visit();
    if (i % 10 == 9) frames(140);  // each 2 s wait passes, so new foam is made
  }
  frames(200);
  EXPECT_EQ(engine.scene()->objectCount(), objects);
  EXPECT_LT(inUse(), before + 16 * 1024) << "bytes in use after a thousand visits";
  EXPECT_TRUE(logged->errors().empty());
}

}  // namespace
