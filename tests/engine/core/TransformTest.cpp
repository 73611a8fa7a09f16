/*
 * Checks how local and world poses are derived from each other along a parent chain, and what
 * reparenting keeps. The fixture gives the parent an offset, a quarter turn and a scale of 2, so
 * an error in the order of scaling, turning and moving shows up in the numbers. World values are
 * cached, so some tests read a pose before changing an ancestor. The last tests cover refused
 * cycles, activity under a new parent and child lookup.
 */
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace {

using engine::Quat;
using engine::Vec3;

// Compares each axis with a tolerance, since the turns go through float arithmetic and rarely give
// exact values.
void expectNear(Vec3 actual, Vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class Transforms : public test::EngineFixture {
 protected:
  engine::GameObject *parent{}, *child{};
  void SetUp() override {
    load([&](engine::Scene& s) {
      parent = &s.createObject("parent");
      child = &s.createObject("child", parent);
    });
    // Parent at (10, 0, 0), turned 90 degrees to the right, scaled by 2.
    parent->transform().setLocalPosition({10, 0, 0});
    parent->transform().setLocalEulerAngles({0, 90, 0});
    parent->transform().setLocalScale({2, 2, 2});
    // In world space the offset is scaled to (0, 2, 2), turned to (2, 2, 0) and moved by the
    // parent's (10, 0, 0), giving (12, 2, 0).
    child->transform().setLocalPosition({0, 1, 1});
  }
};

TEST_F(Transforms, WorldPoseComposesDownTheChain) {
  // Local +z of the parent is world +x; scale 2 doubles the offset.
  expectNear(child->transform().position(), {12, 2, 0}, "child world position");
  expectNear(child->transform().forward(), {1, 0, 0}, "child forward");
  expectNear(child->transform().lossyScale(), {2, 2, 2}, "child scale");
}

TEST_F(Transforms, PointsAndDirectionsConvertBothWays) {
  engine::Transform& t = parent->transform();
  // A point takes scale, turn and offset: 1 becomes 2 along world x, then 12. A direction takes
  // only the turn, and a vector the turn and the scale.
  expectNear(t.transformPoint({0, 0, 1}), {12, 0, 0}, "point");
  expectNear(t.inverseTransformPoint({12, 0, 0}), {0, 0, 1}, "point back");
  expectNear(t.transformDirection({0, 0, 1}), {1, 0, 0}, "direction keeps length");
  expectNear(t.inverseTransformDirection({1, 0, 0}), {0, 0, 1}, "direction back");
  expectNear(t.transformVector({0, 0, 1}), {2, 0, 0}, "vector scales");
  expectNear(t.inverseTransformVector({2, 0, 0}), {0, 0, 1}, "vector back");
}

TEST_F(Transforms, MovingTheParentMovesTheCachedChild) {
  // This read fills the child's cache; without it the check after the move could pass even if
  // stale values were never renewed.
  expectNear(child->transform().position(), {12, 2, 0}, "before");
  parent->transform().setPosition({0, 5, 0});
  // The child's world offset of (2, 2, 0) is now added to the parent's (0, 5, 0).
  expectNear(child->transform().position(), {2, 7, 0}, "after the parent moved");
}

TEST_F(Transforms, SettingWorldValuesUnderARotatedParent) {
  // Relative to the parent this is (0, 0, 4) in world axes, which turns into (-4, 0, 0) and is
  // halved by the scale.
  child->transform().setPosition({10, 0, 4});
  expectNear(child->transform().localPosition(), {-2, 0, 0}, "world +z is the parent's -x");
  child->transform().setRotation(engine::quatFromEuler({0, 0, 0}));
  expectNear(child->transform().forward(), {0, 0, 1}, "world rotation");
  // The local yaw is -90 degrees, reported as 270.
  expectNear(child->transform().localEulerAngles(), {0, 270, 0}, "local yaw undoes the parent");
}

TEST_F(Transforms, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
  auto& other = engine.scene()->createObject("other");
  other.transform().setLocalPosition({0, 0, -3});
  // Copied before the move, because the transform recomputes its values under the new parent.
  const Vec3 before = child->transform().position();
  const Vec3 forward = child->transform().forward();
  // To keep the world pose, the local position becomes (12, 2, 3) under the unturned parent at z =
  // -3.
  child->transform().setParent(&other.transform());
  expectNear(child->transform().position(), before, "position kept");
  expectNear(child->transform().forward(), forward, "rotation kept");
  expectNear(child->transform().lossyScale(), {2, 2, 2}, "scale kept");
  EXPECT_EQ(&child->transform().root(), &other.transform());
  EXPECT_EQ(parent->transform().childCount(), 0);

  // With false the local values stay as they are, so with no parent they become the world values.
  child->transform().setParent(nullptr, false);
  expectNear(child->transform().position(), child->transform().localPosition(), "local kept");
  EXPECT_EQ(engine.scene()->findByPath("child"), child) << "a root again";
}

TEST_F(Transforms, ACycleIsRefused) {
  EXPECT_THROW(parent->transform().setParent(&child->transform()), engine::ArgumentError);
  EXPECT_THROW(parent->transform().setParent(&parent->transform()), engine::ArgumentError);
  // Both refusals leave the existing links untouched.
  EXPECT_EQ(child->transform().parent(), &parent->transform());
  EXPECT_EQ(parent->transform().parent(), nullptr);
}

TEST_F(Transforms, ReparentingUnderAnInactiveObjectDeactivates) {
  auto& off = engine.scene()->createObject("off");
  off.setActive(false);
  child->transform().setParent(&off.transform());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
}

TEST_F(Transforms, ChildLookupByRelativePath) {
  auto& grandchild = engine.scene()->createObject("grand", child);
  EXPECT_EQ(parent->transform().find("child/grand"), &grandchild.transform());
  // Each path starts at the direct children, so a grandchild's bare name finds nothing.
  EXPECT_EQ(parent->transform().find("grand"), nullptr);
  EXPECT_THROW(parent->transform().child(1), engine::OutOfRangeError);
}

}  // namespace
