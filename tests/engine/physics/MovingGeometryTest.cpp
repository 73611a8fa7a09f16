// The capsule mover and moving geometry: riding what it stands on (moved and turned with it),
// keeping its velocity after stepping off, and pushed by geometry that runs into it, however
// fast or thin.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "support/PhysicsFixture.h"

namespace {

using engine::Vec3;
constexpr float kDt = 1.0f / 64;

class MovingGeometry : public test::PhysicsFixture {
 protected:
  // A kinematic box whose centre is at `position`.
  engine::Transform& platform(const char* name, Vec3 position, Vec3 size) {
    auto& b = box(name, position, size);
    b.gameObject().addComponent<engine::RigidBody>().isKinematic = true;
    return b.transform();
  }
  // Runs `seconds` of frames: `move` places the geometry for each frame's time, then the capsule
  // makes its own move (a small push down, as a standing player's, unless `own` says otherwise).
  void run(engine::CharacterControl& c, float seconds, const std::function<void(float)>& move,
           Vec3 own = {0, -0.02f, 0}) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) {
      move(elapsed_ += kDt);
      frames(1);
      c.Move(own);
    }
  }
  float elapsed_ = 0;
};

TEST_F(MovingGeometry, ACapsuleStandingOnAMovingPlatformGoesWithIt) {
  struct Case {
    const char* what;
    Vec3 velocity;  // of the platform (m/s)
  };
  for (Case k : {Case{"an elevator going up", {0, 2, 0}}, Case{"one going down", {0, -2, 0}},
                 Case{"a walkway", {3, 0, 0}}, Case{"a lift going up and along", {1, 1.5f, 1}}}) {
    SCOPED_TRACE(k.what);
    engine.unloadScene();
    emptyScene();
    elapsed_ = 0;
    floor(200);
    const Vec3 start{0, 5, 0};
    engine::Transform& lift = platform("Lift", start, {4, 0.4f, 4});  // top at 5.2
    auto& c = capsule({0.5f, 5.2f + 0.02f, -0.5f});
    run(c, 0.5f, [&](float) {});  // settles on it
    ASSERT_EQ(c.ground(), lift.gameObject().getComponent<engine::BoxCollider>());
    const Vec3 onIt = feet(c) - lift.position();
    run(c, 1.0f, [&](float t) { lift.setPosition(start + k.velocity * (t - 0.5f)); });
    EXPECT_TRUE(c.isGrounded());
    EXPECT_NEAR(glm::length(feet(c) - lift.position() - onIt), 0, 0.01f)
        << "where it stood on the platform";
    EXPECT_NEAR(glm::length(c.velocity()), 0, 0.05f) << "it did not move by itself";
  }
}

TEST_F(MovingGeometry, ACapsuleOnATurntableTurnsWithIt) {
  floor();
  engine::Transform& table = platform("Turntable", {0, 0.1f, 0}, {8, 0.2f, 8});  // top at 0.2
  auto& c = capsule({2, 0.22f, 0});
  run(c, 0.25f, [&](float) {});
  // A quarter turn in a second (90 degrees about +y takes +x towards -z).
  run(c, 1.0f, [&](float t) { table.setEulerAngles({0, 90 * (t - 0.25f), 0}); });
  EXPECT_NEAR(feet(c).x, 0, 0.03f);
  EXPECT_NEAR(feet(c).z, -2, 0.03f);
  EXPECT_NEAR(c.transform().eulerAngles().y, 90, 0.5f) << "turned with it";
  EXPECT_NEAR(feet(c).y, 0.22f, 0.01f);
}

TEST_F(MovingGeometry, SteppingOffAMovingPlatformKeepsItsVelocityUntilLanding) {
  auto& ground = floor(200);
  // A walkway 1 m above the floor, moving along +x at 3 m/s; the capsule walks off its +z edge.
  engine::Transform& walkway = platform("Walkway", {0, 0.8f, 0}, {6, 0.4f, 3});  // top at 1
  auto& c = capsule({0, 1.02f, 1});
  run(c, 0.25f, [&](float) {});
  float fall = -1;  // m/s: held against the walkway
  float landedAt = -1, leftAt = -1;
  Vec3 left{};
  for (int i = 0; i < 96 && landedAt < 0; ++i) {
    walkway.setPosition({3 * i * kDt, 0.8f, 0});
    frames(1);
    const int flags = c.Move(Vec3{0, fall, 2} * kDt);
    const bool grounded = flags & engine::kCollidedBelow;
    fall = grounded ? -1.0f : fall - 9.81f * kDt;
    if (!grounded && leftAt < 0) {
      leftAt = i * kDt;
      left = feet(c);
      EXPECT_NEAR(c.keptVelocity().x, 3, 0.01f) << "the walkway's velocity";
    }
    if (grounded && leftAt >= 0) landedAt = i * kDt;
  }
  ASSERT_GE(leftAt, 0) << "never left the walkway";
  ASSERT_GE(landedAt, 0) << "never landed";
  EXPECT_EQ(c.ground(), &ground);
  // In the air it went on along +x at the walkway's speed, and stops on landing.
  EXPECT_NEAR(feet(c).x - left.x, 3 * (landedAt - leftAt), 0.1f);
  EXPECT_EQ(c.keptVelocity(), Vec3(0, 0, 0));
  const float landedX = feet(c).x;
  run(c, 0.25f, [&](float) {});
  EXPECT_NEAR(feet(c).x, landedX, 1e-3f) << "the floor does not carry it";
}

TEST_F(MovingGeometry, SteppingOntoADescendingElevatorInItsLastCentimetresLeavesTheGapRight) {
  // An elevator comes down to rest with its top 0.15 m above the floor while the capsule walks
  // onto it; whenever in its last frames that happens, the capsule ends a skin width above it,
  // and a skin width above the floor once it walks off again.
  for (int late = 0; late < 12; ++late) {
    SCOPED_TRACE("starting " + std::to_string(late) + " cm further away");
    engine.unloadScene();
    emptyScene();
    elapsed_ = 0;
    floor(200);
    engine::Transform& elevator = platform("Elevator", {0, 0.85f, 0}, {3, 0.3f, 3});  // top at 1
    auto& c = capsule({0, 0.02f, -2.4f - 0.01f * static_cast<float>(late)});
    run(c, 0.1f, [&](float) {});
    elapsed_ = 0;
    // Down 0.85 m at 1 m/s, walking at 1 m/s towards it.
    run(
        c, 1.5f,
        [&](float t) {
          elevator.setPosition({0, 0.85f - std::min(t, 0.85f), 0});
        },
        Vec3{0, -1, 1} * kDt);
    run(c, 0.25f, [&](float) {});
    EXPECT_EQ(c.ground(), elevator.gameObject().getComponent<engine::BoxCollider>());
    EXPECT_NEAR(feet(c).y, 0.15f + c.skinWidth, 1e-3f) << "on the elevator";
    run(
        c, 3, [&](float) {}, Vec3{0, -1, 1.5f} * kDt);
    EXPECT_NEAR(feet(c).y, c.skinWidth, 1e-3f) << "on the floor beyond it";
  }
}

TEST_F(MovingGeometry, GeometryMovingIntoTheCapsulePushesItWithoutPassingThrough) {
  struct Case {
    float thickness;  // m, of a wall moving along +z
    float speed;      // m/s
  };
  for (Case k : {Case{0.5f, 2}, Case{0.05f, 2}, Case{0.05f, 60}, Case{0.5f, 120}}) {
    SCOPED_TRACE("thickness " + std::to_string(k.thickness) + ", speed " + std::to_string(k.speed));
    for (bool kinematic : {true, false}) {
      SCOPED_TRACE(kinematic ? "a kinematic body" : "static geometry moved by code");
      engine.unloadScene();
      emptyScene();
      elapsed_ = 0;
      floor(400);
      const Vec3 from{0, 1, -2};
      engine::BoxCollider& wall = box("Pusher", from, {4, 2, k.thickness});
      if (kinematic) wall.gameObject().addComponent<engine::RigidBody>().isKinematic = true;
      auto& c = capsule({0, 0.02f, 0});
      // It travels 5 m, from 2 m behind the capsule to 2.5 m ahead of it.
      const float seconds = 5 / k.speed;
      run(c, seconds + 0.25f, [&](float t) {
        wall.transform().setPosition(from + Vec3{0, 0, k.speed} * std::min(t, seconds));
      });
      const float front = wall.transform().position().z + k.thickness / 2;
      ASSERT_GT(front, 1.0f) << "the wall went past where the capsule stood";
      EXPECT_GT(feet(c).z, front + 0.5f - 1e-3f) << "ahead of the wall, not behind it";
      EXPECT_LT(feet(c).z, front + 0.5f + c.skinWidth + 0.01f) << "just ahead of it";
      EXPECT_NEAR(feet(c).y, 0.02f, 0.01f);
    }
  }
}

}  // namespace
