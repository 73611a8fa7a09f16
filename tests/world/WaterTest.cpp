// Water: the water volume that puts the player in water and places the foam, the foam that
// foams only while the player moves and goes 2 s after the player leaves, and what water does
// to the player (speed, stance, jump). A small scene as data, with every subsystem.

#include <gtest/gtest.h>

#include <string>

#include "controls/First_Person_Controller_Manager.h"
#include "engine/particles/ParticleSystem.h"
#include "player/PlayerController.h"
#include "support/RuntimeFixture.h"

namespace {

using engine::Key;
using engine::Vec3;
using Stance = PlayerController::CharacterState;

// A floor; a pool volume over x -5..5, z 5..15, its surface 0.5 m up; the foam's template.
constexpr const char* kScene = R"({"objects": [
  {"name": "Systems", "components": [{"type": "ScriptManager"},
    {"type": "First_Person_Controller_Manager", "fields": {"currentDeviceType": "PC"}}]},
  {"name": "Floor", "layer": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "fields": {"size": [100, 1, 100]}}]},
  {"name": "Pool", "layer": "Triggers", "position": [0, 0, 10], "components": [
    {"type": "BoxCollider", "fields": {"size": [10, 1, 10], "isTrigger": true}},
    {"type": "WaterVolume", "fields": {"surfaceHeight": 0.5}}]},
  {"name": "Foam", "template": true, "components": [
    {"type": "ParticleSystem", "fields": {"playOnAwake": false, "emissionRate": 40,
      "startLifetime": 0.5, "simulationSpace": "World"}}]},
  {"name": "Player", "layer": "Player", "position": [0, 1.02, 0], "components": [
    {"type": "CharacterControl", "fields": {"radius": 0.3}},
    {"type": "PlayerController", "fields": {"waterParticles": {"object": "Foam", "component": "ParticleSystem"},
      "surfaceCheckMask": ["Default", "Ground"], "slidingMask": ["Default", "Ground"],
      "basicSettings": {"jumpHeight": 1.2, "waterJumpHeight": 0.8}}}]}]})";

// Loads the scene above, moves the player in and out of the pool and watches the foam through the
// scene's root objects. The tests set the player down with `put`, drive it with held keys and let
// frames run, 64 to the second, before they look at the result. `foams` and `foam` search afresh
// at each call, because the foam object is made on entry and removed some time after the exit.
// Keys stay down until released, so movement lasts across calls to `frames` and `put`.
class Water : public test::RuntimeFixture {
 protected:
  PlayerController* player = nullptr;

  void SetUp() override {
    loadText(kScene);
    // Fetched after the load, because the player comes from the scene's data.
    player = &PlayerController::Instance();
    frames(16);
  }
  void TearDown() override {
    // The device type is process-wide: leave the default (Mobile) for the tests that follow.
    engine.scene()->createObject("Restore").addComponent<First_Person_Controller_Manager>();
    // Comes last, as the restoring object above still needs the engine's scene.
    RuntimeFixture::TearDown();
  }
  void hold(Key k) { engine.input().keyDown(k); }
  void release(Key k) { engine.input().keyUp(k); }
  void tap(Key k) {
    hold(k);
    frames(1);
    release(k);
  }
  void put(Vec3 feet) {
    // The transform sits 1 m above the feet: feet at 0.02 give 1.02, the player's height in the
    // scene. The two frames let the pool notice the move, and they count in the timings below.
    player->transform().setPosition(feet + Vec3{0, 1, 0});
    frames(2);
  }
  int foams() {
    int n = 0;
    // The template is called "Foam" too, so a match must also be active; the first test expects 0
    // before any entry.
    for (engine::GameObject* o : engine.scene()->roots())
      n += o->name() == "Foam" && o->activeInHierarchy();
    return n;
  }
  engine::ParticleSystem* foam() {
    for (engine::GameObject* o : engine.scene()->roots())
      if (o->name() == "Foam" && o->activeInHierarchy())
        return o->getComponent<engine::ParticleSystem>();
    // Null when no foam is active, so tests make sure that there is one before they use the
    // result.
    return nullptr;
  }
};

TEST_F(Water, TheFoamFoamsWhileThePlayerMovesAndGoesTwoSecondsAfterItLeaves) {
  EXPECT_FALSE(player->isInWater);
  EXPECT_EQ(foams(), 0);
  put({1, 0.02f, 8});
  ASSERT_TRUE(player->isInWater) << "in the pool's volume";
  ASSERT_EQ(foams(), 1);
  // x and z are the player's; y is the pool's 0 plus its `surfaceHeight` of 0.5.
  EXPECT_EQ(foam()->transform().position(), Vec3(1, 0.5f, 8)) << "on the surface, at the player";
  frames(16);
  EXPECT_FALSE(foam()->isEmitting()) << "still: placed, silent";
  hold(Key::W);
  frames(16);
  EXPECT_TRUE(foam()->isEmitting()) << "moving: it foams";
  const Vec3 at = player->transform().position();
  EXPECT_NEAR(foam()->transform().position().z, at.z, 0.1f) << "and follows";
  release(Key::W);
  frames(32);
  EXPECT_FALSE(foam()->isEmitting()) << "still again";
  // Out of the water: the emission stops at once, the object goes 2 s later.
  put({1, 0.02f, 20});
  EXPECT_FALSE(player->isInWater);
  EXPECT_TRUE(foam()->isStopped());
  // The two frames of `put` count as well: 126 / 64 = 1.97 s since leaving, and the four below
  // make it 130 / 64 = 2.03 s, just past the limit.
  frames(124);  // 1.97 s
  EXPECT_EQ(foams(), 1);
  frames(4);
  EXPECT_EQ(foams(), 0);
  // A new entry makes a new one.
  put({-2, 0.02f, 12});
  EXPECT_EQ(foams(), 1);
}

TEST_F(Water, ComingBackWithinTwoSecondsMovesTheDyingFoamWithoutRestartingIt) {
  put({0, 0.02f, 8});
  hold(Key::W);
  frames(16);
  release(Key::W);
  ASSERT_EQ(foams(), 1);
  engine::ParticleSystem* dying = foam();
  put({0, 0.02f, 20});
  // Half a second, well short of the two after which the foam goes.
  frames(32);
  put({3, 0.02f, 12});
  ASSERT_EQ(foam(), dying) << "the same object";
  EXPECT_EQ(dying->transform().position(), Vec3(3, 0.5f, 12));
  hold(Key::W);
  frames(16);
  EXPECT_FALSE(dying->isEmitting()) << "not restarted by moving";
  // Since the exit 2 + 32 + 2 + 16 + 96 = 148 frames have run, 2.3 s. `dying` is not read from
  // here on, as its object is expected to be gone.
  frames(96);
  EXPECT_EQ(foams(), 1) << "a new one, after the dying one went";
  EXPECT_NE(foam(), nullptr);
}

TEST_F(Water, AtALadderTheFoamStops) {
  put({0, 0.02f, 8});
  hold(Key::W);
  frames(8);
  ASSERT_TRUE(foam()->isEmitting());
  // Set by hand, as the scene has no ladder. W is still held, so the stop comes from this flag and
  // not from standing still.
  player->ladderReady = true;
  frames(1);
  EXPECT_TRUE(foam()->isStopped());
}

TEST_F(Water, InWaterThePlayerWadesAndCrouchedStandsUpOnlyByJumping) {
  put({0, 0.02f, 6});
  hold(Key::W);
  hold(Key::LeftShift);
  // One second at 2 m/s takes the player from z = 6 to about 8, still inside the pool, which ends
  // at 15.
  frames(64);
  EXPECT_FALSE(player->isRunning) << "no running in water";
  EXPECT_FLOAT_EQ(player->movementSpeed, 2) << "inWaterSpeed";
  release(Key::W);
  release(Key::LeftShift);
  put({0, 0.02f, 10});
  player->SetPlayerState(Stance::Crouch);
  frames(4);
  tap(Key::LeftControl);
  frames(40);
  EXPECT_EQ(player->characterState, Stance::Crouch) << "stance toggles are skipped in water";
  EXPECT_FLOAT_EQ(player->movementSpeed, 2) << "crouchSpeed";
  // Held over two frames: the first stands the player up, the second is for the jump. The start
  // height is read between them.
  hold(Key::Space);
  frames(1);
  EXPECT_EQ(player->characterState, Stance::Stand) << "the jump key stands up";
  const float start = player->transform().position().y;
  frames(1);
  release(Key::Space);
  float top = start;
  // Samples 0.75 s frame by frame and keeps the highest point. The 0.06 tolerance tells the water
  // jump of 0.8 from the ordinary one of 1.2.
  for (int i = 0; i < 48; ++i) {
    frames(1);
    top = std::max(top, player->transform().position().y);
  }
  EXPECT_NEAR(top - start, 0.8f, 0.06f) << "waterJumpHeight, less a step's rise";
}

TEST_F(Water, WithoutAFoamTemplateNothingFoams) {
  // Null is an allowed setting: the player still counts as in water, and no error is logged.
  player->waterParticles = nullptr;
  put({0, 0.02f, 10});
  frames(8);
  EXPECT_TRUE(player->isInWater);
  EXPECT_EQ(foams(), 0);
  EXPECT_TRUE(logged->errors().empty());
  // A live object is no template: told once.
  auto& live = engine.scene()->createObject("Live").addComponent<engine::ParticleSystem>();
  player->waterParticles = &live;
  // The player is still in the pool, so no new entry is needed; eight frames with one error show
  // that it is not repeated each frame.
  frames(8);
  ASSERT_EQ(logged->errors().size(), 1u);
  EXPECT_NE(logged->errors()[0].find("no water foam"), std::string::npos);
}

}  // namespace
