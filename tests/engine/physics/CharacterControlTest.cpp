#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/PhysicsFixture.h"

namespace {

using engine::Vec3;
constexpr float kDt = 1.0f / 64;

class Mover : public test::PhysicsFixture {
 protected:
  // Walks horizontally at `velocity` (m/s) under gravity for `seconds`, frame by frame.
  int walk(engine::CharacterControl& c, Vec3 velocity, float seconds) {
    float fall = 0;
    int flags = 0;
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
      frames(1);
      fall = (flags & engine::kCollidedBelow) ? -1.0f : fall - 9.81f * kDt;
      flags = c.Move(Vec3{velocity.x, fall, velocity.z} * kDt);
    }
    return flags;
  }
};

TEST_F(Mover, FallsOntoTheFloorAndStaysGrounded) {
  floor();
  auto& c = capsule({0, 3, 0});
  frames(1);
  float v = 0;
  int landedAt = -1;
  for (int i = 0; i < 200 && landedAt < 0; ++i) {
    v -= 9.81f * kDt;
    if (c.Move({0, v * kDt, 0}) & engine::kCollidedBelow) landedAt = i;
  }
  ASSERT_GE(landedAt, 0) << "never landed";
  EXPECT_NEAR(feet(c).y, 0, c.skinWidth + 1e-3f) << "rests a skin width above the floor";
  // Resting: a small push down every frame keeps the below flag and the height.
  for (int i = 0; i < 60; ++i) {
    frames(1);
    EXPECT_EQ(c.Move({0, -0.01f, 0}), engine::kCollidedBelow) << "frame " << i;
  }
  EXPECT_NEAR(feet(c).y, 0, c.skinWidth + 1e-3f);
  EXPECT_NEAR(c.velocity().y, 0, 1e-3f) << "a blocked move achieves nothing";
}

TEST_F(Mover, ClimbsStepsUpToTheStepOffsetAndNoHigher) {
  // The rounded bottom must not ride up a step's edge beyond the offset, whatever the radius.
  struct Case {
    float radius, stepOffset, step;
    bool climbs;
  };
  for (Case k : {Case{0.5f, 0.3f, 0.25f, true}, Case{0.5f, 0.3f, 0.29f, true},
                 Case{0.5f, 0.3f, 0.35f, false}, Case{0.5f, 0.3f, 0.4f, false},
                 Case{0.5f, 0.3f, 0.6f, false}, Case{0.3f, 0.3f, 0.29f, true},
                 Case{0.3f, 0.3f, 0.35f, false}, Case{0.3f, 0.1f, 0.08f, true},
                 Case{0.3f, 0.1f, 0.15f, false}, Case{0.3f, 0.0f, 0.1f, false},
                 // Within a millimetre of the offset.
                 Case{0.5f, 0.3f, 0.299f, true}, Case{0.5f, 0.3f, 0.302f, false},
                 Case{0.5f, 0.35f, 0.349f, true}, Case{0.5f, 0.35f, 0.352f, false},
                 Case{0.3f, 0.3f, 0.299f, true}, Case{0.3f, 0.3f, 0.302f, false},
                 Case{0.3f, 0.35f, 0.352f, false}, Case{0.3f, 0.3f, 0.323f, false},
                 Case{0.5f, 0.35f, 0.37f, false}}) {
    SCOPED_TRACE("radius " + std::to_string(k.radius) + ", offset " + std::to_string(k.stepOffset) +
                 ", step " + std::to_string(k.step));
    engine.unloadScene();
    emptyScene();
    floor();
    box("Step", {0, k.step / 2, 6}, {4, k.step, 8});  // its near face at z = 2
    auto& c = capsule({0, 0.01f, 0});
    c.setRadius(k.radius);
    c.stepOffset = k.stepOffset;
    walk(c, {0, 0, 3}, 2.0f);
    if (k.climbs) {
      EXPECT_GT(feet(c).z, 2.5f);
      EXPECT_NEAR(feet(c).y, k.step, c.skinWidth + 0.01f) << "stands on the step";
    } else {
      EXPECT_LT(feet(c).z, 2.0f) << "the step blocks";
      EXPECT_NEAR(feet(c).y, 0, c.skinWidth + 0.01f);
    }
  }
}

TEST_F(Mover, WalkableRampsAreClimbedSteepSlopesAreNotAndAreSlidDown) {
  struct Case {
    float degrees;
    bool climbs;
  };
  for (Case k : {Case{30, true}, Case{50, false}}) {
    engine.unloadScene();
    emptyScene();
    floor();
    // A slab turned about x so that it rises towards +z; its surface passes through z = 2 at y = 0.
    const float a = k.degrees * engine::kDegToRad;
    const float len = 12;
    box("Ramp",
        {0, std::sin(a) * len / 2 - std::cos(a) * 0.5f,
         2 + std::cos(a) * len / 2 + std::sin(a) * 0.5f},
        {4, 1, len}, {-k.degrees, 0, 0});
    auto& c = capsule({0, 0.01f, 0});
    walk(c, {0, 0, 3}, 3.0f);
    if (k.climbs) {
      EXPECT_GT(feet(c).y, 1.5f) << k.degrees << " degrees: climbed";
    } else {
      EXPECT_LT(feet(c).y, 0.35f) << k.degrees << " degrees: blocked going up";
      // Dropped onto the slope with gravity alone acting, it comes down along it.
      c.transform().setPosition({0, 4.6f, 2 + 4 / std::tan(a)});
      const float before = feet(c).y;
      float v = 0;
      for (int i = 0; i < 64; ++i) {
        frames(1);
        v -= 9.81f * kDt;
        c.Move({0, v * kDt, 0});
      }
      EXPECT_LT(feet(c).y, before - 1.0f) << "slides down a slope too steep to stand on";
    }
  }
}

TEST_F(Mover, SlidesAlongWallsAndStopsUnderCeilings) {
  floor();
  box("Wall", {0, 1.5f, 2.5f}, {20, 3, 1});  // near face at z = 2
  auto& c = capsule({0, 0.01f, 0});
  walk(c, {3, 0, 3}, 1.5f);
  EXPECT_NEAR(feet(c).z, 2 - 0.5f, c.skinWidth + 0.01f) << "held at the wall";
  EXPECT_GT(feet(c).x, 3.5f) << "keeps the motion along the wall";

  box("Ceiling", {-10, 3.5f, 0}, {4, 1, 4});  // underside at y = 3
  c.transform().setPosition({-10, 0.01f, 0});
  frames(1);
  int flags = 0;
  for (int i = 0; i < 20; ++i)
    flags |= c.Move({0, 0.1f, 0});
  EXPECT_TRUE(flags & engine::kCollidedAbove);
  EXPECT_NEAR(feet(c).y + 2, 3, c.skinWidth + 0.01f) << "the head stops at the ceiling";
}

TEST_F(Mover, WalksUnderACeilingLowerThanItsHeadPlusTheStepOffset) {
  // A crouched player's capsule, its top 8 cm under a ceiling that starts ahead: lifting by the
  // step offset would run into the ceiling's face, so the unlifted move is taken.
  floor();
  box("Ceiling", {0, 2, 6}, {6, 1, 8});  // underside at y = 1.5, from z = 2 on
  auto& c = capsule({0, 0.02f, 0});
  c.setRadius(0.3f);
  c.setHeight(1.4f);
  c.setCenter({0, 0.7f, 0});
  walk(c, {0, 0, 2}, 2.0f);
  EXPECT_GT(feet(c).z, 3.5f) << "walked in under the ceiling";
  EXPECT_NEAR(feet(c).y, 0, c.skinWidth + 0.01f);
  // Into a doorway lower than its head it is still stopped.
  box("Lintel", {10, 2, 6}, {6, 2.2f, 8});  // underside at y = 0.9
  c.transform().setPosition({10, 0.02f, 0});
  walk(c, {0, 0, 2}, 2.0f);
  EXPECT_LT(feet(c).z, 2 - 0.3f + 1e-3f);
}

TEST_F(Mover, NeverTunnelsThroughAThinWall) {
  // Fast and slow, and with more geometry around the capsule than a move gathers at once (a
  // column of small boxes just behind it), so its sweeps search the world instead.
  for (bool crowded : {false, true}) {
    for (float speed : {100.0f, 3.0f}) {
      SCOPED_TRACE(std::string(crowded ? "crowded, " : "") + std::to_string(speed) + " m/s");
      engine.unloadScene();
      emptyScene();
      floor();
      box("Thin", {0, 1.5f, 3}, {10, 3, 0.05f});
      const float start = speed > 10 ? 0.0f : 2.3f;
      if (crowded)
        for (int i = 0; i < 40; ++i)
          box("Pebble", {0, 0.3f + 0.04f * static_cast<float>(i), start - 0.55f},
              {0.02f, 0.02f, 0.02f});
      auto& c = capsule({0, 0.01f, start});
      frames(1);
      for (int i = 0; i < 20; ++i)
        c.Move(Vec3{0, 0, speed} / 60.0f);
      EXPECT_LT(feet(c).z, 3 - 0.025f - 0.5f + 1e-3f);
      EXPECT_GT(feet(c).z, 3 - 0.025f - 0.5f - c.skinWidth - 0.01f);
    }
  }
}

TEST_F(Mover, ReportsEachTouchedColliderOnceWithTheMoveAndAnOutwardNormal) {
  struct Listener : engine::Component {
    std::vector<engine::ControllerHit> hits;
    void onControllerHit(const engine::ControllerHit& hit) override { hits.push_back(hit); }
  };
  auto& ground = floor();
  auto& wall = box("Wall", {0, 1.5f, 2.5f}, {20, 3, 1});
  auto& c = capsule({0, 0.02f, 1.5f - 0.01f});
  auto& listener = c.gameObject().addComponent<Listener>();
  frames(1);
  const Vec3 move{0, -0.05f, 0.05f};
  const int flags = c.Move(move);
  EXPECT_EQ(flags, engine::kCollidedBelow | engine::kCollidedSides);
  ASSERT_EQ(listener.hits.size(), 2u) << "the floor and the wall, once each";
  for (const auto& hit : listener.hits) {
    EXPECT_NEAR(glm::length(hit.moveDirection - glm::normalize(move)), 0, 1e-5f);
    EXPECT_NEAR(hit.moveLength, glm::length(move), 1e-6f);
    EXPECT_EQ(hit.controller, &c);
    EXPECT_EQ(hit.gameObject, &hit.collider->gameObject());
    if (hit.collider == &ground) {
      EXPECT_NEAR(hit.normal.y, 1, 1e-3f) << "up, out of the floor";
    } else {
      EXPECT_EQ(hit.collider, &wall);
      EXPECT_NEAR(hit.normal.z, -1, 1e-3f) << "back, out of the wall";
    }
  }
}

TEST_F(Mover, RecoversWhenItStartsInsideGeometry) {
  floor();
  auto& c = capsule({0, -0.3f, 0});  // sunk 0.3 into the floor
  frames(1);
  c.Move({0, -0.01f, 0});
  EXPECT_GT(feet(c).y, -0.01f) << "pushed out of the floor";

  // Growing taller under a low ceiling must not trap it: it can still walk out.
  box("Low", {0, 1.55f, 0}, {3, 1, 3});  // underside at 1.05
  c.transform().setPosition({0, 0.01f, 0});
  c.setCenter({0, 0.5f, 0});
  c.setHeight(1.0f);
  frames(1);
  c.Move({0, -0.01f, 0});
  c.setCenter({0, 1, 0});
  c.setHeight(2.0f);  // now its top is inside the ceiling
  walk(c, {3, 0, 0}, 1.5f);
  EXPECT_GT(feet(c).x, 2.0f) << "walked out from under the ceiling";
}

TEST_F(Mover, TheGroundRayAnswersExactlyAsTheRayWouldOrNotAtAll) {
  // Walking a circle of 4 m over a step, a turned box, a mesh and a ramp, while a kinematic
  // plate slides across the way and a loose tile is thrown at the capsule or slipped under it,
  // both thin enough to pass under it: whenever the ground contact answers a ray down the capsule's
  // axis, the full ray gives the same hit to the bit; on plain ground it answers most of the time.
  floor(200);
  box("Step", {4, 0.1f, 0}, {1.5f, 0.2f, 1.5f});
  box("Turned", {-4, 0.1f, 0}, {1.5f, 0.2f, 1.5f}, {0, 30, 0});
  box("Ramp", {0, -0.3f, -4}, {2, 1, 2}, {-8, 0, 0});
  auto& mesh = scene().createObject("Mesh").addComponent<engine::MeshCollider>();
  mesh.transform().setPosition({2.83f, 0.05f, 2.83f});
  mesh.vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  mesh.indices = {0, 2, 1, 0, 3, 2};
  auto& plate = box("Plate", {0, 0.0025f, 0}, {1, 0.005f, 12});
  plate.gameObject().addComponent<engine::RigidBody>().isKinematic = true;
  auto& tile = box("Tile", {-2.83f, 0.003f, 2.83f}, {0.6f, 0.006f, 0.6f});
  auto& thrown = tile.gameObject().addComponent<engine::RigidBody>();
  auto& c = capsule({4, 0.22f, 0});
  c.setRadius(0.3f);

  int answered = 0, asked = 0;
  float fall = -1;
  for (int i = 0; i < 1200; ++i) {
    const float a = static_cast<float>(i) * kDt * 0.75f;
    plate.transform().setPosition({6 * std::sin(a * 1.3f), 0.0025f, 0});
    if (i % 48 == 0) {
      // Now thrown at the capsule, now slipped under it.
      const Vec3 to = feet(c) - tile.transform().position();
      if (i % 96 == 0)
        thrown.setVelocity(Vec3{to.x, 0, to.z} * 2.0f);
      else if (feet(c).y < 0.03f) {
        tile.transform().setPosition(Vec3{feet(c).x, 0.003f, feet(c).z});
        thrown.setVelocity({0, 0, 0});
      }
    }
    frames(1);
    const Vec3 centre = feet(c) + Vec3{0, 1, 0};
    for (Vec3 from : {centre, centre - Vec3{0, 0.99f, 0}, centre - Vec3{0, 0.5f, 0},
                      centre + Vec3{0.01f, -0.9f, 0}}) {
      engine::RaycastHit quick, full;
      ++asked;
      if (!c.groundRay(from, 3, engine::kAllLayers, quick)) continue;
      ++answered;
      SCOPED_TRACE("frame " + std::to_string(i));
      ASSERT_TRUE(engine::physics::raycast(from, {0, -1, 0}, full, 3, engine::kAllLayers,
                                           engine::QueryTriggers::Ignore));
      EXPECT_EQ(quick.collider, full.collider);
      EXPECT_EQ(quick.point, full.point);
      EXPECT_EQ(quick.normal, full.normal);
      EXPECT_EQ(quick.distance, full.distance);
    }
    const int flags = c.Move(Vec3{-3 * std::sin(a), fall, 3 * std::cos(a)} * kDt);
    fall = (flags & engine::kCollidedBelow) ? -1.0f : fall - 9.81f * kDt;
  }
  EXPECT_GT(answered, asked / 3) << "it answers on plain ground, from the axis";

  // A layer the ray does not look at, a point off the axis or above the centre: no answer.
  c.transform().setPosition({10, 0.02f, 10});
  frames(1);
  c.Move({0, -0.02f, 0});
  const Vec3 centre = feet(c) + Vec3{0, 1, 0};
  engine::RaycastHit hit;
  ASSERT_TRUE(c.groundContact().underCentre);
  EXPECT_TRUE(c.groundRay(centre, 3, engine::kAllLayers, hit));
  EXPECT_FALSE(c.groundRay(centre, 3, ~engine::layerBit(c.ground()->gameObject().layer()), hit));
  EXPECT_FALSE(c.groundRay(centre + Vec3{0.01f, 0, 0}, 3, engine::kAllLayers, hit));
  EXPECT_FALSE(c.groundRay(centre + Vec3{0, 0.1f, 0}, 3, engine::kAllLayers, hit));
}

TEST_F(Mover, BadInputIsRefusedAndMovesNothing) {
  floor();
  auto& c = capsule({0, 1, 0});
  frames(1);
  const Vec3 before = feet(c);
  EXPECT_THROW(c.Move({NAN, 0, 0}), engine::ArgumentError);
  EXPECT_THROW(c.Move({0, INFINITY, 0}), engine::ArgumentError);
  EXPECT_EQ(feet(c), before);
  EXPECT_THROW(c.setHeight(0), engine::ArgumentError);
  EXPECT_THROW(c.setHeight(-1), engine::ArgumentError);
  EXPECT_THROW(c.setRadius(0), engine::ArgumentError);
  EXPECT_THROW(c.setRadius(NAN), engine::ArgumentError);
  EXPECT_THROW(c.setCenter({0, NAN, 0}), engine::ArgumentError);
  EXPECT_EQ(c.height(), 2.0f);
  EXPECT_EQ(c.radius(), 0.5f);
}

TEST_F(Mover, ADisabledMoverTakesPartInNothing) {
  floor();
  auto& c = capsule({0, 0.01f, 0});
  frames(1);
  engine::RaycastHit hit;
  EXPECT_TRUE(engine::physics::raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, &c) << "the mover is a collider that rays find";
  c.setEnabled(false);
  EXPECT_EQ(c.Move({1, 0, 0}), 0);
  EXPECT_EQ(feet(c).x, 0);
  frames(1);
  EXPECT_TRUE(engine::physics::raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NE(hit.collider, &c);
}

}  // namespace
