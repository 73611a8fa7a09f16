// The demo level's stations for ladders, water and health, each visited on its own: the
// player put in front of it, the joystick pushed forward (Mobile, as the demo plays).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/animation/Animator.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/scene/InputScript.h"
#include "engine/ui/Label.h"
#include "feedback/HealthManager.h"
#include "player/PlayerController.h"
#include "support/RuntimeFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;
using engine::Vec3;
using Umbral::Player::HealthManager;

const fs::path kScenes = fs::path(UMBRAL_SOURCE_DIR) / "assets" / "scenes";

class DemoStations : public test::RuntimeFixture {
 protected:
  // Both pointers are borrowed from the scene loaded in SetUp, so they are good only while that
  // scene is.
  PlayerController* player = nullptr;
  HealthManager* health = nullptr;

  void SetUp() override {
    engine::loadSceneFile(engine, kScenes / "demo.json", assets);
    player = &PlayerController::Instance();
    health = player->gameObject().getComponent<HealthManager>();
    // The stations are tried on their own: no app-open ad pauses the game at 10 s.
    object("Ads").setActive(false);
    frames(2);
  }
  void TearDown() override {
    // The source leaves the engine while the script still exists, and before the base class tears
    // down.
    if (script) engine.removeInputSource(*script);
    RuntimeFixture::TearDown();
  }
  // Puts the player's feet at `feet` and pushes the stick forward from 0.3 s for `push` s.
  void walkFrom(Vec3 feet, double push) {
    // The player's origin is 1.02 above its feet. feet() takes off the same amount, so
    // walkFrom(feet(), ...) starts again from the same spot.
    player->transform().setPosition(feet + Vec3{0, 1.02f, 0});
    const double now = engine.time().time();
    // Event times are on the engine's clock, hence the offset from now. A push of 7 holds the
    // touch from 0.3 s to 7.3 s after the call, and needs no move because the finger already lands
    // off the stick's centre.
    Json events =
        Json::array({Json{{"time", now + 0.3}, {"touchBegin", 0}, {"position", {160, 280}}},
                     Json{{"time", now + 0.3 + push}, {"touchEnd", 0}}});
    // The previous script must be removed before the assignment below destroys it.
    if (script) engine.removeInputSource(*script);
    script =
        engine::InputScript::read(Json{{"events", events}}, "walk.json", *engine.scene(), assets);
    engine.addInputSource(*script);
  }
  // Rounds to whole frames, so a quotient that falls just short of a whole number does not lose a
  // frame.
  void seconds(double s) { frames(static_cast<int>(std::lround(s / kStep))); }
  Vec3 feet() { return player->transform().position() - Vec3{0, 1.02f, 0}; }
  // Looks among the root objects for foam that is active, and gives null once it is inactive or
  // gone. Tests call it afresh each time instead of keeping the pointer, because the object goes
  // away some time after it stops emitting.
  engine::ParticleSystem* foam() {
    for (engine::GameObject* o : engine.scene()->roots())
      if (o->name() == "WaterFoam" && o->activeInHierarchy())
        return o->getComponent<engine::ParticleSystem>();
    return nullptr;
  }

  std::unique_ptr<engine::InputScript> script;
};

TEST_F(DemoStations, TheLadderClimbsToThePlatformOnTheTower) {
  // The stick is let go at 7.3 s, so the checks at 7.5 s see the player standing on the platform
  // without a push.
  walkFrom({-5, 0, 122}, 7);
  seconds(1.5);
  EXPECT_TRUE(player->OnLadder()) << "walked up to it, facing it";
  seconds(6);
  EXPECT_FALSE(player->OnLadder());
  EXPECT_NEAR(feet().y, 6, 0.05f) << "on the platform";
  EXPECT_GT(feet().z, 125.5f);
  EXPECT_LT(feet().z, 128) << "the parapet keeps the player on it";
}

TEST_F(DemoStations, ThePoolSlowsThePlayerAndFoamsAroundItWhileItMoves) {
  walkFrom({-11.5f, 0, 102}, 9);
  seconds(2.5);
  ASSERT_TRUE(player->isInWater);
  EXPECT_FLOAT_EQ(player->movementSpeed, 2) << "wading";
  ASSERT_NE(foam(), nullptr);
  EXPECT_TRUE(foam()->isEmitting());
  EXPECT_NEAR(foam()->transform().position().y, -0.4f, 1e-4f) << "on the water's surface";
  int frames_ = 0;  // up the steps at the far end and out
  // The limit of 512 frames makes a player who never gets out fail the check below instead of
  // hanging the test.
  while (player->isInWater && frames_++ < 64 * 8)
    frames(1);
  EXPECT_FALSE(player->isInWater);
  ASSERT_NE(foam(), nullptr);
  EXPECT_FALSE(foam()->isEmitting()) << "stopped at once";
  // The two waits bracket the lifetime: still there after 1.9 s, gone after 2.1 s.
  seconds(1.9);
  EXPECT_NE(foam(), nullptr);
  seconds(0.2);
  EXPECT_EQ(foam(), nullptr) << "and gone 2 s later";
  seconds(1);
  EXPECT_NEAR(feet().y, 0, 0.05f) << "up the steps, on the floor";
}

TEST_F(DemoStations, TheHazardHurtsLowHealthSlowsAndRegenerationHealsAfterTheWait) {
  ASSERT_NE(health, nullptr);
  walkFrom({8, 0, 116}, 1.2);  // into the burning ground and stop there
  seconds(7.5);
  EXPECT_LE(health->Health, 40);
  EXPECT_FLOAT_EQ(player->basicSettings.walkSpeed, 1.5f) << "low health slows";
  // The push ends at 2.8 s, so by the reading at 3 s the player has stopped and should be clear of
  // the ground that hurts.
  walkFrom(feet(), 2.5);  // out of it, slowly
  seconds(3);
  const float out = health->Health;
  EXPECT_GT(out, 0);
  seconds(3);
  // An exact comparison, which catches both a late hurt and healing that starts too early.
  EXPECT_EQ(health->Health, out) << "waiting after the last hurt";
  seconds(10);
  EXPECT_EQ(health->Health, 100) << "regenerated to 100";
  EXPECT_FLOAT_EQ(player->basicSettings.walkSpeed, 3) << "the speed back";
  EXPECT_EQ(object("Canvas/Health").getComponent<engine::Label>()->text, "100");
}

TEST_F(DemoStations, ThePickupHealsAndThePitKills) {
  // Health is set directly, so the sum is 60 + 50 = 110. The pickup is therefore not held to 100,
  // the value at which regeneration stops in the test above.
  health->Health = 60;
  walkFrom({12, 0, 121}, 1.5);
  seconds(2);
  EXPECT_EQ(health->Health, 110) << "a pickup heals 50";
  walkFrom({16, 0, 116.5f}, 3);
  seconds(4);
  EXPECT_TRUE(health->isDead);
  EXPECT_FALSE(player->isControllable) << "the player stops";
  EXPECT_LT(feet().y, -3) << "in the kill zone, where the capsule stops with the death";

  // The body falls to the bottom of the pit as a ragdoll, with the camera on its head.
  seconds(3);
  const std::string model = "Player/Body/Model/Hips";
  const std::string head = model + "/Spine/Spine1/Chest/Neck/Head";
  EXPECT_FALSE(object("Player/Body/Model").getComponent<engine::Animator>()->enabled());
  for (const std::string& part : {model, model + "/Spine", head, model + "/LeftUpLeg/LeftLeg",
                                  model + "/Spine/Spine1/Chest/RightShoulder/RightArm"}) {
    SCOPED_TRACE(part);
    auto* body = object(part).getComponent<engine::RigidBody>();
    EXPECT_FALSE(body->isKinematic);
    // Accepts heights from -6.1 to -5.7, which leaves room for the way a part comes to lie.
    EXPECT_NEAR(body->transform().position().y, -6 + 0.1f, 0.2f) << "on the pit's bottom";
    EXPECT_LT(glm::length(body->velocity()), 0.2f) << "at rest";
  }
  // The rig is looked up below the head, not below CameraHolder where it hangs while the player
  // lives, so finding it there already shows that it has moved.
  engine::Transform& camera = object(head + "/BaseKickback").transform();
  EXPECT_LT(glm::length(camera.position() - object(head).transform().position()), 1e-3f)
      << "the camera rig lies on the head";
  EXPECT_FALSE(object(head + "/BaseKickback/WeaponKickback/ArmsBob").activeSelf())
      << "the first-person arms are gone";
  const engine::Camera* view = engine::Camera::main();
  ASSERT_NE(view, nullptr);
  // The mask has one bit per layer, so layer 3 would be tested with the value 8. The arms' layer
  // must be among those the main camera draws.
  EXPECT_NE(view->cullingMask & (1u << object("Player/Body/Model/ArmsSkin").layer()), 0u)
      << "the fallen body has its arms";
  EXPECT_TRUE(logged->errors().empty()) << logged->errors().front();
}

}  // namespace
