/*
 * Checks how objects and components are found in a small tree that has two inactive branches. The
 * fixture rebuilds the tree for each test, and the tests then switch objects on or add components
 * to change what a search may see. Searches by type and by name pass over objects that are
 * inactive themselves or through an ancestor, unless the caller asks for inactive ones where that
 * option exists. Paths ignore activity.
 */
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace {

struct Base : engine::Component {};
struct Derived : Base {};
struct Other : engine::Component {};

class SceneLookups : public test::EngineFixture {
 protected:
  // root ─┬─ a ── a1 (inactive) ── a1x
  //       └─ b (inactive) ── b1
  engine::GameObject *root{}, *a{}, *a1{}, *a1x{}, *b{}, *b1{};
  void SetUp() override {
    load([&](engine::Scene& s) {
      root = &s.createObject("root");
      a = &s.createObject("a", root);
      a1 = &s.createObject("a1", a);
      // Named "x", unlike its variable, so its path ends in "a1/x".
      a1x = &s.createObject("x", a1);
      b = &s.createObject("b", root);
      b1 = &s.createObject("b1", b);
      // Only a1 and b are switched off; a1x and b1 keep their own flag and are inactive through
      // their parents.
      a1->setActive(false);
      b->setActive(false);
    });
  }
};

TEST_F(SceneLookups, ActiveInHierarchyFollowsAncestors) {
  EXPECT_TRUE(a->activeInHierarchy());
  EXPECT_FALSE(a1x->activeInHierarchy());
  EXPECT_TRUE(a1x->activeSelf());
  a1->setActive(true);
  EXPECT_TRUE(a1x->activeInHierarchy());
  root->setActive(false);
  EXPECT_FALSE(a1x->activeInHierarchy());
  EXPECT_FALSE(a->activeInHierarchy());
}

TEST_F(SceneLookups, SceneSearchFindsDerivedTypesOnActiveObjectsOnly) {
  b1->addComponent<Derived>();
  EXPECT_EQ(engine::findObjectOfType<Base>(), nullptr) << "b1 is inactive through b";
  Derived& live = a->addComponent<Derived>();
  EXPECT_EQ(engine::findObjectOfType<Base>(), &live);
  EXPECT_EQ(engine::findObjectOfType<Other>(), nullptr);
}

TEST_F(SceneLookups, ChildSearchSkipsInactiveDescendantsUnlessAsked) {
  Other& hidden = a1x->addComponent<Other>();
  EXPECT_EQ(root->getComponentInChildren<Other>(), nullptr);
  EXPECT_EQ(root->getComponentInChildren<Other>(true), &hidden);
  Other& visible = b1->addComponent<Other>();
  b->setActive(true);
  // a1x comes earlier in the walk but is still inactive, so the search passes it and reaches b1.
  EXPECT_EQ(root->getComponentInChildren<Other>(), &visible);
}

TEST_F(SceneLookups, ChildSearchIsDepthFirstAndStartsWithTheObjectItself) {
  a1->setActive(true);
  b->setActive(true);
  Other& deep = a1x->addComponent<Other>();
  // Nearer to the root than a1x, so a breadth-first search would return this one instead.
  b->addComponent<Other>();
  EXPECT_EQ(root->getComponentInChildren<Other>(), &deep) << "a's subtree comes before b";
  Other& own = root->addComponent<Other>();
  EXPECT_EQ(root->getComponentInChildren<Other>(), &own);
}

TEST_F(SceneLookups, ParentSearchWalksActiveAncestors) {
  Other& top = root->addComponent<Other>();
  EXPECT_EQ(a->getComponentInParent<Other>(), &top);
  Other& mid = a->addComponent<Other>();
  a1->setActive(true);
  // The nearest match wins: a is reached before root.
  EXPECT_EQ(a1x->getComponentInParent<Other>(), &mid);
  Other& hidden = b->addComponent<Other>();
  // An inactive ancestor is skipped without ending the walk, which goes on from b to root.
  EXPECT_EQ(b1->getComponentInParent<Other>(), &top) << "b1 and b are inactive, root is not";
  EXPECT_EQ(b1->getComponentInParent<Other>(true), &hidden);
}

TEST_F(SceneLookups, ObjectsByPathAndByName) {
  engine::Scene& s = *engine.scene();
  EXPECT_EQ(s.findByPath("root/a/a1/x"), a1x) << "paths reach inactive objects";
  EXPECT_EQ(s.findByPath("root"), root);
  EXPECT_EQ(s.findByPath("root/nope"), nullptr);
  EXPECT_EQ(s.findByPath("a"), nullptr) << "a path starts at a root";
  EXPECT_EQ(s.findByPath(""), nullptr);
  EXPECT_EQ(s.findByName("a"), a);
  EXPECT_EQ(s.findByName("b1"), nullptr) << "names find active objects only";
  EXPECT_EQ(a1x->path(), "root/a/a1/x");
}

TEST_F(SceneLookups, LayersAreLimitedToThirtyTwo) {
  a->setLayer(31);
  EXPECT_EQ(a->layer(), 31);
  EXPECT_THROW(a->setLayer(32), engine::OutOfRangeError);
  EXPECT_THROW(a->setLayer(-1), engine::OutOfRangeError);
  // A refused value leaves the earlier layer in place; the valid range is 0 to 31.
  EXPECT_EQ(a->layer(), 31);
}

}  // namespace
