/*
 * Checks scene queries, collider bookkeeping and body simulation against small scenes whose
 * answers can be worked out by hand. A test typically builds its scene with the fixture's box,
 * floor and capsule, steps it with frames(n), then compares hits, positions or hook counts with
 * numbers that follow from the sizes. A box is given by its centre and full extents. Whether a
 * frames call stands between a change and the query after it is part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/PhysicsFixture.h"

namespace {

using engine::Vec3;

class World : public test::PhysicsFixture {};

// The boxes line up along z: Zone from 1.5 to 2.5, Near from 4 to 6, Far from 9 to 11. Each
// successful query excludes one more of them.
TEST_F(World, RaysReportTheClosestHitAndRespectMasksAndTriggers) {
  auto& near = box("Near", {0, 0, 5}, {2, 2, 2});
  near.gameObject().setLayer(3);
  auto& far = box("Far", {0, 0, 10}, {2, 2, 2});
  auto& zone = box("Zone", {0, 0, 2}, {2, 2, 1});
  zone.isTrigger = true;
  engine::RaycastHit hit;

  ASSERT_TRUE(engine::physics::raycast({0, 0, 0}, {0, 0, 2}, hit));
  EXPECT_EQ(hit.collider, &zone) << "triggers count by default";
  ASSERT_TRUE(engine::physics::raycast({0, 0, 0}, {0, 0, 1}, hit, engine::kInfinity,
                                       engine::kAllLayers, engine::QueryTriggers::Ignore));
  EXPECT_EQ(hit.collider, &near);
  EXPECT_NEAR(hit.distance, 4, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
  EXPECT_EQ(hit.gameObject, &near.gameObject());
  EXPECT_EQ(hit.rigidbody, nullptr);

  // Clearing bit 3 hides Near, so the ray goes on to Far's front face at z = 9. A limit of 3.5
  // ends it before that.
  const engine::LayerMask notThree = engine::kAllLayers & ~engine::layerBit(3);
  ASSERT_TRUE(engine::physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 100, notThree,
                                       engine::QueryTriggers::Ignore));
  EXPECT_EQ(hit.collider, &far);
  EXPECT_FALSE(engine::physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 3.5f, notThree,
                                        engine::QueryTriggers::Ignore))
      << "beyond the distance";
}

TEST_F(World, SphereCastIgnoresWhatItStartsIn) {
  floor();
  auto& c = capsule({0, 0.01f, 0});
  c.gameObject().setLayer(8);
  const engine::LayerMask world = engine::kAllLayers & ~engine::layerBit(8);
  const Vec3 bottom{0, 0.01f, 0};
  engine::RaycastHit hit;
  // The sphere spans y = -0.49 to 0.51 at the start, so it already overlaps the floor. Counting
  // that as a hit at distance 0 would make a headroom check fail wherever the capsule stands on
  // the ground.
  EXPECT_FALSE(engine::physics::sphereCast(bottom, 0.5f, {0, 1, 0}, hit, 5, world))
      << "the floor it starts on is no hit, and there is no ceiling";
  // The box centre is at y = 2.01 and its half height is 0.5, so the underside is at 1.51, 1.5
  // above the start.
  auto& ceiling = box("Ceiling", {0, 0.01f + 1.5f + 0.5f, 0}, {4, 1, 4});
  ASSERT_TRUE(engine::physics::sphereCast(bottom, 0.5f, {0, 1, 0}, hit, 5, world));
  EXPECT_EQ(hit.collider, &ceiling);
  EXPECT_NEAR(hit.distance, 1.0f, 1e-3f) << "the centre travels 1.5 - 0.5 before touching";
}

TEST_F(World, RaysAndSphereCastsFindTheFacesOfBoxesOfAnySize) {
  // Boxes whose top is at y = 0, some turned about y: rays from just above the top face, and a
  // sphere cast down onto it, near the centre and near a corner.
  for (float size : {1.0f, 10.0f, 100.0f, 300.0f, 1000.0f, 2000.0f}) {
    for (float yaw : {0.0f, 30.0f}) {
      SCOPED_TRACE("size " + std::to_string(size) + ", turned " + std::to_string(yaw));
      engine.unloadScene();
      emptyScene();
      // A height of size / 2 centred at -size / 4 keeps the top at 0: size 1000 has its centre at
      // -250 and a half height of 250.
      auto& b = box("Box", {0, -size / 4, 0}, {size, size / 2, size}, {0, yaw, 0});
      frames(1);
      // The second point scales with the box and stays on the face when turned: at 30 degrees its
      // offset along either side is below 0.39 of the size, against a half width of 0.5.
      for (Vec3 at : {Vec3{0.1f, 0, 0.2f}, Vec3{0.3f * size, 0, -0.25f * size}}) {
        engine::RaycastHit hit;
        ASSERT_TRUE(engine::physics::raycast(at + Vec3{0, 0.02f, 0}, {0, -1, 0}, hit, 1));
        EXPECT_EQ(hit.collider, &b);
        EXPECT_NEAR(hit.distance, 0.02f, 1e-4f);
        EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
        EXPECT_NEAR(hit.point.y, 0, 1e-4f);
        ASSERT_TRUE(engine::physics::raycast(at + Vec3{0, 0.2f, 0}, {0.3f, -1, 0.1f}, hit, 1));
        EXPECT_NEAR(hit.point.y, 0, 1e-3f) << "a slanted ray";
        EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
        ASSERT_TRUE(engine::physics::sphereCast(at + Vec3{0, 0.5f, 0}, 0.3f, {0, -1, 0}, hit, 1));
        EXPECT_EQ(hit.collider, &b);
        EXPECT_NEAR(hit.distance, 0.2f, 1e-3f);
        EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
      }
      // A level ray into a side face, from 2 cm out.
      const Vec3 side = engine::rotate(engine::quatFromEuler({0, yaw, 0}), {1, 0, 0});
      engine::RaycastHit hit;
      // Lowering the origin by 1 cm makes the ray meet the side just under its top edge. At size
      // 2000, unturned, it starts near x = 1000.02, where floats lie about 6e-5 apart, so a
      // tolerance of 1e-4 leaves room for little more than one rounding step.
      ASSERT_TRUE(
          engine::physics::raycast(side * (size / 2 + 0.02f) - Vec3{0, 0.01f, 0}, -side, hit, 1));
      EXPECT_NEAR(hit.distance, 0.02f, 1e-4f);
      EXPECT_NEAR(glm::dot(hit.normal, side), 1, 1e-4f);
    }
  }
}

TEST_F(World, OverlapsFindTouchingColliders) {
  auto& a = box("A", {0, 0, 0}, {1, 1, 1});
  auto& b = box("B", {1.5f, 0, 0}, {1, 1, 1});
  box("Far", {10, 0, 0}, {1, 1, 1});
  engine::Collider* found[4] = {};
  // The sphere reaches from x = 0.25 to 1.25, while A ends at 0.5 and B begins at 1. The result is
  // the number found; the order in the array is not relied on.
  EXPECT_EQ(engine::physics::overlapSphere({0.75f, 0, 0}, 0.5f, found), 2);
  EXPECT_TRUE((found[0] == &a && found[1] == &b) || (found[0] == &b && found[1] == &a));
  EXPECT_TRUE(engine::physics::checkSphere({0, 0.9f, 0}, 0.5f)) << "overlapping";
  EXPECT_TRUE(engine::physics::checkSphere({0, 1.0f, 0}, 0.5f)) << "touching counts";
  EXPECT_FALSE(engine::physics::checkSphere({0, 1.1f, 0}, 0.5f));
  // No frame runs between this switch and the query, so a disabled collider has to drop out at
  // once.
  a.setEnabled(false);
  EXPECT_FALSE(engine::physics::checkSphere({0, 0.9f, 0}, 0.5f)) << "a disabled collider is gone";
  a.setEnabled(true);
  a.gameObject().setActive(false);
  EXPECT_FALSE(engine::physics::checkSphere({0, 0.9f, 0}, 0.5f)) << "so is an inactive one";
}

TEST_F(World, CollidersFollowTheirObjectAndItsScale) {
  auto& b = box("Box", {0, 0, 0}, {1, 1, 1});
  b.transform().setPosition({5, 0, 0});
  // The box now spans x = 3 to 7, and the ray must see that without a physics step in between.
  b.transform().setLocalScale({4, 1, 1});
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::physics::raycast({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, 3, 1e-3f) << "scaled to 4 wide around x = 5";

  // Settled static geometry still follows every later change at the next physics step: its
  // parent moving, its own centre, size and trigger flag.
  auto& parent = scene().createObject("Parent");
  b.transform().setParent(&parent.transform());
  // Running a few steps here, and again before each later change, lets the box settle, so the
  // single frame after the change has to pick it up again.
  frames(3);
  parent.transform().setPosition({0, 0, 10});
  frames(1);
  ASSERT_TRUE(engine::physics::raycast({0, 0, 10}, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, 3, 1e-3f) << "moved with its parent";
  frames(3);
  b.center = {0.25f, 0, 0};  // local units: 1 m at this scale
  frames(1);
  ASSERT_TRUE(engine::physics::raycast({0, 0, 10}, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, 4, 1e-3f) << "its centre moved";
  frames(3);
  // Half a unit at scale 4 is 2 m around the centre at x = 6, which puts the near face at 5.
  b.size = {0.5f, 1, 1};
  frames(1);
  ASSERT_TRUE(engine::physics::raycast({0, 0, 10}, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, 5, 1e-3f) << "its size changed";
  frames(3);
  b.isTrigger = true;
  frames(1);
  // A solid box with its top at y = 0.5 would hold this cube at about 0.75, far above -2.
  auto& dropped = box("Dropped", {6, 2, 10}, {0.5f, 0.5f, 0.5f});
  dropped.gameObject().addComponent<engine::RigidBody>();
  frames(64);
  EXPECT_LT(dropped.transform().position().y, -2) << "a trigger now: a body falls through it";
}

// A query that finds nothing returns false, so bad arguments throw instead, which lets a caller
// tell a wrong call from a miss.
TEST_F(World, BadQueriesAreRefused) {
  engine::RaycastHit hit;
  EXPECT_THROW(engine::physics::raycast({0, 0, 0}, {0, 0, 0}, hit), engine::ArgumentError);
  EXPECT_THROW(engine::physics::raycast({0, 0, 0}, {0, 1, 0}, hit, -1), engine::ArgumentError);
  EXPECT_THROW(engine::physics::raycast({NAN, 0, 0}, {0, 1, 0}, hit), engine::ArgumentError);
  EXPECT_THROW(engine::physics::sphereCast({0, 0, 0}, 0, {0, 1, 0}, hit), engine::ArgumentError);
  EXPECT_THROW(engine::physics::checkSphere({0, 0, 0}, -1), engine::ArgumentError);
}

TEST_F(World, BadColliderSizesAreLoggedAndTakePartInNothing) {
  auto& b = box("Flat", {0, 0, 0}, {1, 0, 1});
  frames(1);
  EXPECT_FALSE(engine::physics::checkSphere({0, 0, 0}, 0.1f));
  // A frame and a query have both met the bad size by now, yet it is logged once.
  EXPECT_EQ(logged->errors().size(), 1u);
  EXPECT_TRUE(logged->contains("Flat")) << "the message names the object";
  b.size = {1, 1, 1};
  frames(1);
  EXPECT_TRUE(engine::physics::checkSphere({0, 0, 0}, 0.1f)) << "fixed, it takes part again";
}

TEST_F(World, DynamicBodiesFallAndArePushedKinematicOnesStay) {
  floor();
  auto& loose = box("Loose", {0, 2, 0}, {1, 1, 1});
  auto& body = loose.gameObject().addComponent<engine::RigidBody>();
  auto& fixed = box("Fixed", {5, 0.5f, 0}, {1, 1, 1});
  auto& kinematic = fixed.gameObject().addComponent<engine::RigidBody>();
  kinematic.isKinematic = true;
  frames(64);
  EXPECT_NEAR(loose.transform().position().y, 0.5f, 0.05f) << "fell onto the floor";
  // Both bodies are given the same velocity. The kinematic one must not take it up, so it reads
  // back zero and its position stays exactly equal.
  body.setVelocity({3, 0, 0});
  kinematic.setVelocity({3, 0, 0});
  frames(8);
  EXPECT_GT(loose.transform().position().x, 0.2f) << "the loose box moved";
  EXPECT_EQ(fixed.transform().position(), Vec3(5, 0.5f, 0)) << "the kinematic one did not";
  EXPECT_EQ(kinematic.velocity(), Vec3(0, 0, 0));

  engine::RaycastHit hit;
  ASSERT_TRUE(engine::physics::raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.rigidbody, &body) << "hits know their body";
}

TEST_F(World, ABodyAddedOrDestroyedLaterMakesItsColliderMoveOrStay) {
  floor();
  auto& crate = box("Crate", {0, 3, 0}, {1, 1, 1});
  frames(16);
  EXPECT_EQ(crate.attachedRigidbody(), nullptr);
  EXPECT_EQ(crate.transform().position().y, 3) << "static geometry hangs where it is put";

  auto& body = crate.gameObject().addComponent<engine::RigidBody>();
  EXPECT_EQ(crate.attachedRigidbody(), &body);
  frames(16);
  const float falling = crate.transform().position().y;
  EXPECT_LT(falling, 2.9f) << "with a body it falls";

  engine.scene()->destroy(body);
  // The height to compare with is read after these frames, which give the removal time to take
  // effect. From then on the comparison is exact.
  frames(2);
  EXPECT_EQ(crate.attachedRigidbody(), nullptr);
  const float stopped = crate.transform().position().y;
  frames(16);
  EXPECT_EQ(crate.transform().position().y, stopped) << "static again, it stays";
  EXPECT_TRUE(engine::physics::checkSphere({0, stopped, 0}, 0.1f)) << "and still takes part";
}

TEST_F(World, GravityCanBeSwitchedOffAndRotationFrozen) {
  auto& b = box("Float", {0, 5, 0}, {1, 1, 1});
  auto& body = b.gameObject().addComponent<engine::RigidBody>();
  body.useGravity = false;
  body.freezeRotation = true;
  // The spin is set after the freeze and must still turn nothing. No floor is placed, so leftover
  // gravity would show as a drop from y = 5.
  body.setAngularVelocity({0, 90, 0});
  frames(32);
  EXPECT_NEAR(b.transform().position().y, 5, 1e-4f);
  EXPECT_NEAR(engine::angleBetween(b.transform().rotation(), engine::kIdentity), 0, 1e-3f);
}

TEST_F(World, TriggersReportEnterAndExitOnceEachOnBothObjects) {
  struct Counter : engine::Component {
    int enter = 0, stay = 0, exit = 0;
    engine::Collider* last = nullptr;
    void onTriggerEnter(engine::Collider& c) override { ++enter, last = &c; }
    void onTriggerStay(engine::Collider&) override { ++stay; }
    void onTriggerExit(engine::Collider&) override { ++exit; }
  };
  floor();
  auto& zone = box("Zone", {0, 1, 3}, {4, 2, 1});
  zone.isTrigger = true;
  auto& inZone = zone.gameObject().addComponent<Counter>();
  auto& c = capsule({0, 0.01f, 0});
  auto& onPlayer = c.gameObject().addComponent<Counter>();
  // The capsule walks 128 * 3 / 64 = 6 m along z, through a zone from 2.5 to 3.5. At about 0.047 m
  // a step its centre alone takes some 21 steps to cross, well over the 5 stay calls asked for.
  for (int i = 0; i < 128; ++i) {
    frames(1);
    c.Move({0, -0.01f, 3.0f / 64});
  }
  EXPECT_GT(feet(c).z, 5);
  EXPECT_EQ(inZone.enter, 1);
  EXPECT_EQ(inZone.exit, 1);
  EXPECT_GT(inZone.stay, 5);
  EXPECT_EQ(inZone.last, &c);
  EXPECT_EQ(onPlayer.enter, 1);
  EXPECT_EQ(onPlayer.exit, 1);
  EXPECT_EQ(onPlayer.last, &zone);
  // The trigger blocked nothing.
}

TEST_F(World, MeshesAndHeightFieldsAreGround) {
  auto& mesh = scene().createObject("Mesh").addComponent<engine::MeshCollider>();
  mesh.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  // Both triangles are wound to face up: for 0, 2, 1 the edges (10, 0, 10) and (10, 0, 0) have the
  // cross product (0, 100, 0).
  mesh.indices = {0, 2, 1, 0, 3, 2};
  auto& field = scene().createObject("Terrain").addComponent<engine::HeightfieldCollider>();
  field.transform().setPosition({20, 0, 0});
  field.columns = 3;
  field.rows = 3;
  // Three samples across 10 m are 5 m apart, counted from the object's position at one corner, so
  // the middle one is at x = 25, z = 5. Heights are multiplied by size.y.
  field.size = {10, 2, 10};
  field.heights = {0, 0, 0, 0, 1, 0, 0, 0, 0};  // a 2 m hill in the middle
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::physics::raycast({1, 5, 1}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, &mesh);
  EXPECT_NEAR(hit.point.y, 0, 1e-4f);
  ASSERT_TRUE(engine::physics::raycast({25, 5, 5}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, &field);
  EXPECT_NEAR(hit.point.y, 2, 1e-3f) << "the top of the hill";
  // 0.1 m into a 5 m cell is 2 percent of the way towards the 2 m peak, so the ground is at most
  // 0.04 high here.
  ASSERT_TRUE(engine::physics::raycast({20.1f, 5, 0.1f}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 0, 0.05f) << "near a corner of the grid";

  // The mover walks on both.
  auto& c = capsule({0, 0.05f, 0});
  frames(1);
  EXPECT_TRUE(c.Move({0, -0.1f, 0}) & engine::kCollidedBelow);
  c.transform().setPosition({24, 3, 4});
  EXPECT_TRUE(c.Move({0, -3, 0}) & engine::kCollidedBelow);
  EXPECT_GT(feet(c).y, 0.5f) << "stands on the side of the hill";
}

}  // namespace

namespace {

class Bodies : public test::PhysicsFixture {};

TEST_F(Bodies, AFallingBodyRaisesTriggerHooksAndCannotPushTheMover) {
  struct Counter : engine::Component {
    int enter = 0, exit = 0;
    void onTriggerEnter(engine::Collider&) override { ++enter; }
    void onTriggerExit(engine::Collider&) override { ++exit; }
  };
  floor();
  auto& zone = box("Zone", {0, 3, 0}, {2, 1, 2});
  zone.isTrigger = true;
  auto& counter = zone.gameObject().addComponent<Counter>();
  box("Falling", {0, 6, 0}, {0.5f, 0.5f, 0.5f}).gameObject().addComponent<engine::RigidBody>();
  frames(128);
  EXPECT_EQ(counter.enter, 1);
  EXPECT_EQ(counter.exit, 1);

  auto& c = capsule({5, 0.02f, 0});
  auto& ram = box("Ram", {5, 1, -3}, {0.5f, 0.5f, 0.5f});
  auto& body = ram.gameObject().addComponent<engine::RigidBody>();
  body.mass = 50;
  body.useGravity = false;
  frames(1);
  body.setVelocity({0, 0, 20});
  for (int i = 0; i < 32; ++i) {
    frames(1);
    c.Move({0, -0.01f, 0});
  }
  EXPECT_NEAR(feet(c).x, 5, 1e-4f) << "bodies never push the mover";
  EXPECT_NEAR(feet(c).z, 0, 1e-4f);
  EXPECT_LT(ram.transform().position().z, 0) << "the body was stopped by the capsule";
}

TEST_F(Bodies, ResizingTheMoverEveryFrameKeepsItUsable) {
  floor();
  auto& c = capsule({0, 0.02f, 0});
  for (int i = 0; i < 64; ++i) {
    frames(1);
    const float h = 1.0f + 0.5f * (1.0f + std::sin(static_cast<float>(i) * 0.2f));
    c.setHeight(h);
    // A centre at half the height keeps the feet in place while the top moves. Left fixed, it
    // would let a growing capsule reach down into the floor.
    c.setCenter({0, h / 2, 0});
    EXPECT_TRUE(c.Move({0.02f, -0.05f, 0}) & engine::kCollidedBelow) << "frame " << i;
  }
  engine::RaycastHit hit;
  // No frame has run since the last resize, so the query must see the new height without a physics
  // step.
  ASSERT_TRUE(engine::physics::raycast(feet(c) + engine::Vec3{0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, feet(c).y + c.height(), 0.02f) << "the live shape has the new height";
}

}  // namespace
