// The scene's component sets, which subsystems walk instead of the hierarchy: their order, who
// is in them and when, and the hierarchy order that sorted views of them use.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "support/EngineFixture.h"

namespace {

struct Base : engine::Component {};
struct Derived : Base {};
struct Other : engine::Component {};

template <class T>
std::vector<T*> members(const engine::Scene& scene) {
  const engine::ComponentSet<T>& set = scene.componentSet<T>();
  return {set.begin(), set.end()};
}

class ComponentSets : public test::EngineFixture {};

TEST_F(ComponentSets, HoldEveryComponentOfTheTypeInTheOrderTheyWereAdded) {
  Base *first{}, *second{}, *third{};
  Derived* derived{};
  engine::Scene& s = load([&](engine::Scene& scene) {
    auto& a = scene.createObject("a");
    auto& b = scene.createObject("b", &a);
    auto& c = scene.createObject("c");
    // Added out of the objects' order, and on an inactive object.
    first = &c.addComponent<Base>();
    b.addComponent<Other>();
    second = &a.addComponent<Base>();
    c.setActive(false);
    derived = &b.addComponent<Derived>();
    third = &c.addComponent<Base>();
  });
  // The set is made on the first request, after all of this: still in the order of adding.
  EXPECT_EQ(members<Base>(s), (std::vector<Base*>{first, second, derived, third}));
  EXPECT_EQ(members<Derived>(s), std::vector<Derived*>{derived});

  // Later additions join at the end, also of objects made later.
  auto& late = s.createObject("late").addComponent<Base>();
  EXPECT_EQ(members<Base>(s).back(), &late);
}

TEST_F(ComponentSets, ADestroyedComponentLeavesAtTheEndOfTheFrameAndNoHookSeesIt) {
  // The destruction hook of a component that outlives the doomed one looks at the set.
  struct Watcher : engine::Component {
    std::vector<size_t>* seen = nullptr;
    void onDestroy() override { seen->push_back(scene().componentSet<Base>().size()); }
  };
  std::vector<size_t> seen;
  engine::Scene& s = emptyScene();
  auto& doomed = s.createObject("doomed");
  Base& gone = doomed.addComponent<Base>();
  Base& kept = s.createObject("kept").addComponent<Base>();
  auto& watcher = doomed.addComponent<Watcher>();
  watcher.seen = &seen;
  ASSERT_EQ(s.componentSet<Base>().size(), 2u);
  const uint64_t before = s.componentSet<Base>().version();

  s.destroy(doomed);
  EXPECT_EQ(s.componentSet<Base>().size(), 2u) << "destruction waits for the end of the frame";
  frames(1);
  EXPECT_EQ(seen, std::vector<size_t>{1}) << "the Base destroyed first is out when the hook runs";
  EXPECT_EQ(members<Base>(s), std::vector<Base*>{&kept});
  EXPECT_NE(s.componentSet<Base>().version(), before);
  (void)gone;

  // A component destroyed alone leaves too; its object stays.
  auto& other = s.createObject("other");
  Other& o = other.addComponent<Other>();
  ASSERT_EQ(members<Other>(s), std::vector<Other*>{&o});
  s.destroy(o);
  frames(1);
  EXPECT_TRUE(s.componentSet<Other>().empty());
}

TEST_F(ComponentSets, ComponentsAddedWhileTheSetIsWalkedAreAppended) {
  engine::Scene& s = emptyScene();
  s.createObject("a").addComponent<Base>();
  const engine::ComponentSet<Base>& set = s.componentSet<Base>();
  size_t walked = 0;
  for (size_t i = 0; i < set.size(); ++i, ++walked)
    if (i < 3) s.createObject("more").addComponent<Base>();
  EXPECT_EQ(walked, 4u);
}

TEST_F(ComponentSets, EachSceneHasItsOwnAndUnloadingEmptiesThem) {
  engine::Scene& first = load([](engine::Scene& s) { s.createObject("a").addComponent<Base>(); });
  EXPECT_EQ(first.componentSet<Base>().size(), 1u);
  // A hook that asks during the unloading sees only what is not destroyed yet.
  struct AsksWhenDestroyed : engine::Component {
    size_t* seen = nullptr;
    void onDestroy() override { *seen = scene().componentSet<AsksWhenDestroyed>().size(); }
  };
  size_t seen = 99;
  engine::Scene& second = load([&](engine::Scene& s) {
    for (int i = 0; i < 3; ++i)
      s.createObject("x").addComponent<AsksWhenDestroyed>().seen = &seen;
  });
  EXPECT_TRUE(second.componentSet<Base>().empty()) << "the first scene's components are gone";
  engine.unloadScene();
  EXPECT_EQ(seen, 0u) << "the last one destroyed, itself out of the set";
}

TEST_F(ComponentSets, HierarchyOrderIsDepthFirstAndFollowsReparenting) {
  engine::Scene& s = emptyScene();
  // r1 ─┬─ c1 ── g1
  //     └─ c2
  // r2
  auto& r1 = s.createObject("r1");
  auto& c1 = s.createObject("c1", &r1);
  auto& g1 = s.createObject("g1", &c1);
  auto& c2 = s.createObject("c2", &r1);
  auto& r2 = s.createObject("r2");
  auto order = [&] {
    std::vector<uint32_t> o;
    for (engine::GameObject* x : {&r1, &c1, &g1, &c2, &r2})
      o.push_back(s.hierarchyOrder(*x));
    return o;
  };
  EXPECT_EQ(order(), (std::vector<uint32_t>{0, 1, 2, 3, 4}));

  const uint64_t before = s.hierarchyVersion();
  r2.setActive(false);
  EXPECT_EQ(s.hierarchyVersion(), before) << "activation does not change the order";
  // r1 ─┬─ c2
  //     └─ r2 ── c1 ── g1
  r2.transform().setParent(&r1.transform());
  c1.transform().setParent(&r2.transform());
  EXPECT_NE(s.hierarchyVersion(), before);
  EXPECT_EQ(order(), (std::vector<uint32_t>{0, 3, 4, 1, 2}));

  s.destroy(c2);
  frames(1);
  EXPECT_EQ(s.hierarchyOrder(r2), 1u) << "numbered afresh once c2 has gone";
}

}  // namespace
