#include <gtest/gtest.h>

#include "alloc/AllocationCounter.h"
#include "support/PhysicsFixture.h"

namespace {

class PhysicsAllocation : public test::PhysicsFixture {};

// Walking over a floor, up a step and along a wall, with loose boxes settling and the queries
// a controller makes each frame: no heap allocation once warm.
TEST_F(PhysicsAllocation, SteadyWalkingAllocatesNothing) {
  floor();
  box("Step", {0, 0.125f, 6}, {8, 0.25f, 4});
  box("Wall", {4.5f, 1.5f, 0}, {1, 3, 20});
  auto& zone = box("Zone", {-2, 1, 2}, {2, 2, 2});
  zone.isTrigger = true;
  for (int i = 0; i < 5; ++i)
    box("Loose", {-4.0f + static_cast<float>(i) * 1.5f, 0.5f, -4}, {1, 1, 1})
        .gameObject()
        .addComponent<engine::RigidBody>();
  auto& c = capsule({-3, 0.02f, 0});
  engine::Collider* found[8];
  auto walkFrame = [&](int i) {
    frames(1);
    const float phase = static_cast<float>(i % 256) / 256.0f * 6.2831853f;
    c.Move(engine::Vec3{std::cos(phase) * 3, -1.0f, std::sin(phase) * 3} / 64.0f);
    engine::RaycastHit hit;
    engine::physics::raycast(feet(c) + engine::Vec3{0, 1, 0}, {0, -1, 0}, hit, 3);
    engine::physics::checkSphere(feet(c), 0.3f);
    engine::physics::overlapSphere(feet(c), 0.6f, found);
    engine::physics::sphereCast(feet(c) + engine::Vec3{0, 0.5f, 0}, 0.5f, {0, 1, 0}, hit, 2);
  };
  for (int i = 0; i < 512; ++i)
    walkFrame(i);  // warm up: pools and caches reach steady size

  test::AllocationCounter counter;
  for (int i = 0; i < 512; ++i)
    walkFrame(i);
  EXPECT_EQ(counter.count(), 0u);
}

// Riding a moving platform and being pushed by another, frame after frame: nothing once warm.
TEST_F(PhysicsAllocation, RidingAndBeingPushedByMovingGeometryAllocatesNothing) {
  floor(200);
  auto& lift = box("Lift", {0, 0.5f, 0}, {4, 0.4f, 4});
  lift.gameObject().addComponent<engine::RigidBody>().isKinematic = true;
  auto& pusher = box("Pusher", {0, 2, -3}, {4, 1, 0.2f});
  pusher.gameObject().addComponent<engine::RigidBody>().isKinematic = true;
  auto& c = capsule({0, 0.72f, 0});
  auto frame = [&](int i) {
    const float phase = static_cast<float>(i % 128) / 128.0f * 6.2831853f;
    lift.transform().setPosition({std::sin(phase) * 2, 0.5f + std::sin(phase), 0});
    lift.transform().setEulerAngles({0, std::sin(phase) * 30, 0});
    pusher.transform().setPosition({0, 2, -3 + 6 * std::abs(std::sin(phase))});
    frames(1);
    c.Move({0, -0.05f, 0});
  };
  for (int i = 0; i < 256; ++i)
    frame(i);

  test::AllocationCounter counter;
  for (int i = 0; i < 256; ++i)
    frame(i);
  EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
