// Hazards and pickups: trigger volumes that damage the player's health on entry, by the second
// or at once (a pit), and one that heals it, hides and comes back.

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "feedback/HealthManager.h"
#include "support/PlayerFixture.h"
#include "world/DamageZone.h"
#include "world/HealthPickup.h"

namespace {

using engine::Vec3;
using Umbral::Player::HealthManager;
// Teleports a player that has health between trigger boxes set along z, and checks its health
// after counted frames. Each test makes its boxes with `volume`, sets their fields before the next
// frame runs, then enters or leaves with `walkIn`. z = 0 lies outside the boxes and serves as the
// way out. Damage over time is worked out at 64 frames a second.
constexpr int kTriggers = 6;

class Hazards : public test::Player {
 protected:
  HealthManager* health = nullptr;

  void SetUp() override {
    Player::SetUp();
    spawn({0, 0.02f, 0});
    // Keeps the trigger boxes out of the player's surface and sliding checks, so that they act on
    // it as volumes only.
    player->surfaceCheckMask &= ~engine::layerBit(kTriggers);
    player->slidingMask &= ~engine::layerBit(kTriggers);
    health = &player->gameObject().addComponent<HealthManager>();
    frames(2);
  }
  // A trigger box of 2 m around (0, 1, z).
  template <class T>
  T& volume(float z) {
    auto& o = scene().createObject("Volume");
    o.setLayer(kTriggers);
    o.transform().setPosition({0, 1, z});
    auto& box = o.addComponent<engine::BoxCollider>();
    box.size = {2, 2, 2};
    box.isTrigger = true;
    return o.addComponent<T>();
  }
  void walkIn(float z) {
    player->transform().setPosition({0, 1.02f, z});
    frames(2);
  }
};

TEST_F(Hazards, AZoneHurtsOnEntryAndByTheSecond) {
  auto& entry = volume<Umbral::World::DamageZone>(10);
  entry.damageOnEntry = 30;
  auto& burning = volume<Umbral::World::DamageZone>(20);
  burning.damagePerSecond = 8;
  walkIn(10);
  EXPECT_FLOAT_EQ(health->Health, 70);
  frames(64);
  EXPECT_FLOAT_EQ(health->Health, 70) << "once per entry";
  walkIn(0);
  walkIn(10);
  EXPECT_FLOAT_EQ(health->Health, 40) << "and again at the next";
  walkIn(20);
  // With the two frames of `walkIn` that is 130 frames, 2.03 s or 16.25 points; the tolerance
  // leaves room for one whole point.
  frames(128);
  EXPECT_NEAR(health->Health, 40 - 16, 1.01f) << "8 a second, in whole points";
  walkIn(0);
  // Read after the two frames of `walkIn`, so the exit has already taken effect.
  const float left = health->Health;
  frames(64);
  EXPECT_EQ(health->Health, left) << "nothing once out";
}

TEST_F(Hazards, APitKillsAtOnce) {
  volume<Umbral::World::DamageZone>(10).kill = true;
  walkIn(10);
  EXPECT_FALSE(health->IsAlive());
  frames(1);
  EXPECT_TRUE(health->isDead);
}

TEST_F(Hazards, APickupHealsHidesAndComesBack) {
  auto& pickup = volume<Umbral::World::HealthPickup>(10);
  pickup.heal = 25;
  pickup.respawnAfter = 1;
  auto& mesh = pickup.gameObject().addComponent<engine::MeshRenderer>();
  health->Health = 50;
  walkIn(10);
  EXPECT_FLOAT_EQ(health->Health, 75);
  EXPECT_FALSE(pickup.available());
  EXPECT_FALSE(mesh.enabled());
  walkIn(0);
  walkIn(10);
  EXPECT_FLOAT_EQ(health->Health, 75) << "taken: nothing until it comes back";
  // Out before the second is up, or the returning pickup would be taken again at once and never
  // seen available.
  walkIn(0);
  frames(64);
  EXPECT_TRUE(pickup.available());
  EXPECT_TRUE(mesh.enabled());
  // At the maximum it is left for later.
  health->Health = 200;
  frames(1);
  walkIn(10);
  EXPECT_TRUE(pickup.available());
}

}  // namespace
