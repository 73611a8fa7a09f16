/*
 * Pins down when component hooks run, by comparing a shared journal of "label.hook" entries with
 * the exact expected sequence. Recorder components write to the journal through a pointer, so a
 * hook that runs before the pointer is set leaves no entry. Components built inside load get their
 * creation hooks after the build function returns, while those added to a running scene get them
 * inside addComponent. Start, update and late update then come from frames, and destroy requests
 * are carried out at the end of a frame.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Ref.h"
#include "support/EngineFixture.h"
#include "support/Recorder.h"

namespace {

using test::Journal;
using test::Recorder;

class HookOrder : public test::EngineFixture {
 protected:
  Journal journal;
  size_t indexOf(const std::string& entry) const {
    auto it = std::find(journal.begin(), journal.end(), entry);
    EXPECT_NE(it, journal.end()) << entry << " never happened";
    return static_cast<size_t>(it - journal.begin());
  }
};

TEST_F(HookOrder, LoadedSceneCreatesEverythingBeforeAnyFirstFrame) {
  load([&](engine::Scene& s) {
    test::addRecorder(s, journal, "a");
    test::addRecorder(s, journal, "b");
    EXPECT_TRUE(journal.empty()) << "no hook runs while the scene is being built";
  });
  EXPECT_EQ(journal, (Journal{"a.create", "b.create"})) << "creation hooks run inside loadScene";
  frames(2);
  // Each phase passes over all components before the next phase begins, so b.start precedes
  // a.update. The second frame has no start entries because that hook runs once.
  EXPECT_EQ(journal, (Journal{"a.create", "b.create",                                            //
                              "a.start", "b.start", "a.update", "b.update", "a.late", "b.late",  //
                              "a.update", "b.update", "a.late", "b.late"}));
}

TEST_F(HookOrder, ComponentAddedAtRunTimeIsCreatedAtOnceAndStartedBeforeItsFirstUpdate) {
  emptyScene();
  frames(1);
  auto& obj = engine.scene()->createObject("late");
  // The creation hook runs inside addComponent, before the journal is connected.
  auto& r = obj.addComponent<Recorder>();
  // Only the hooks from here on can be journaled, which is why no r.create appears below.
  r.journal = &journal;
  r.label = "r";
  EXPECT_TRUE(journal.empty());
  frames(1);
  EXPECT_EQ(journal, (Journal{"r.start", "r.update", "r.late"}));
}

TEST_F(HookOrder, ComponentAddedDuringAnUpdateStartsNextFrame) {
  struct Spawner : engine::Component {
    Journal* journal = nullptr;
    bool spawned = false;
    void onUpdate() override {
      // Without this guard the second frame would add another Recorder and journal "spawned"
      // again.
      if (spawned) return;
      spawned = true;
      auto& r = gameObject().addComponent<Recorder>();
      r.journal = journal;
      r.label = "child";
      journal->push_back("spawned");
    }
  };
  load([&](engine::Scene& s) { s.createObject("s").addComponent<Spawner>().journal = &journal; });
  frames(2);
  // Frame 1 gives only "spawned"; the child's three entries all come from frame 2. Its creation
  // hook ran before its journal was connected.
  EXPECT_EQ(journal, (Journal{"spawned", "child.start", "child.update", "child.late"}))
      << "nothing of the new component runs in the frame that added it, not even a late update";
}

TEST_F(HookOrder, InactiveObjectsGetNoHooksUntilActivated) {
  Recorder* r = nullptr;
  load([&](engine::Scene& s) {
    r = &test::addRecorder(s, journal, "sleeper");
    // Deactivated during the build, so loading passes over its creation hook as well.
    r->gameObject().setActive(false);
  });
  frames(2);
  EXPECT_TRUE(journal.empty());
  r->gameObject().setActive(true);
  EXPECT_EQ(journal, (Journal{"sleeper.create"})) << "activation runs the creation hook at once";
  frames(1);
  EXPECT_EQ(journal,
            (Journal{"sleeper.create", "sleeper.start", "sleeper.update", "sleeper.late"}));
}

TEST_F(HookOrder, DisabledComponentSkipsUpdatesAndStartsWhenEnabled) {
  Recorder* r = nullptr;
  load([&](engine::Scene& s) { r = &test::addRecorder(s, journal, "r"); });
  // Loading has already run the creation hook; disabling now holds back start as well as the
  // updates.
  r->setEnabled(false);
  frames(2);
  EXPECT_EQ(journal, (Journal{"r.create"}));
  r->setEnabled(true);
  frames(1);
  EXPECT_EQ(journal, (Journal{"r.create", "r.start", "r.update", "r.late"}));
}

// A hook fires only when the combined state, enabled and on an active object, changes. The journal
// is connected before the scene goes live and still holds no first "enable", so coming to life in
// the enabled state is not reported.
TEST_F(HookOrder, EnableAndDisableFollowTheFlagAndActivationAfterCreation) {
  struct Switch : engine::Component {
    Journal* journal = nullptr;
    void onEnable() override { journal->push_back("enable"); }
    void onDisable() override { journal->push_back("disable"); }
  };
  Switch* sw = nullptr;
  load([&](engine::Scene& s) {
    sw = &s.createObject("s").addComponent<Switch>();
    sw->journal = &journal;
  });
  sw->setEnabled(false);
  sw->setEnabled(false);
  sw->gameObject().setActive(false);  // already disabled: nothing to report
  sw->setEnabled(true);               // enabled, but its object is inactive
  // Both conditions hold again here, which gives the single "enable"; the next line breaks one of
  // them and gives the second "disable".
  sw->gameObject().setActive(true);
  sw->gameObject().setActive(false);
  EXPECT_EQ(journal, (Journal{"disable", "enable", "disable"}));
}

TEST_F(HookOrder, DestructionWaitsForTheEndOfTheFrameAndTakesChildren) {
  Recorder *parent = nullptr, *child = nullptr;
  load([&](engine::Scene& s) {
    parent = &test::addRecorder(s, journal, "parent");
    child = &test::addRecorder(s, journal, "child", &parent->gameObject());
  });
  frames(1);
  // Drops the entries of creation and the first frame, so the comparison covers just the frame in
  // which the objects die.
  journal.clear();
  engine::Ref<Recorder> parentRef = parent, childRef = child;
  engine.scene()->destroy(parent->gameObject());
  EXPECT_TRUE(parentRef) << "still alive until the frame's end";
  frames(1);
  // The doomed objects still get their full update and late update, and then the parent's
  // destruction hook runs before the child's.
  EXPECT_EQ(journal, (Journal{"parent.update", "child.update", "parent.late", "child.late",
                              "parent.destroy", "child.destroy"}));
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(engine.scene()->objectCount(), 0u);
}

TEST_F(HookOrder, DestroyingOneComponentKeepsItsObject) {
  Recorder* r = nullptr;
  load([&](engine::Scene& s) { r = &test::addRecorder(s, journal, "r"); });
  // Taken while r is valid, because r dangles once the frame has ended.
  engine::GameObject& obj = r->gameObject();
  obj.scene().destroy(*r);
  frames(1);
  EXPECT_EQ(obj.getComponent<Recorder>(), nullptr);
  EXPECT_EQ(engine.scene()->objectCount(), 1u);
  EXPECT_EQ(journal.back(), "r.destroy");
}

TEST_F(HookOrder, UnloadingDestroysEverythingOnce) {
  load([&](engine::Scene& s) {
    auto& a = test::addRecorder(s, journal, "a");
    test::addRecorder(s, journal, "b", &a.gameObject());
  });
  frames(1);
  journal.clear();
  engine.unloadScene();
  // The child is reached both through its parent and as an object of the scene, yet its hook
  // appears once.
  EXPECT_EQ(journal, (Journal{"a.destroy", "b.destroy"}));
}

// addComponent refuses a second component of a type that sets this flag, counting per object and
// not per scene.
struct Only : engine::Component {
  static constexpr bool kDisallowMultiple = true;
};

TEST_F(HookOrder, SecondComponentOfASingleInstanceTypeIsRefused) {
  auto& obj = emptyScene().createObject("o");
  obj.addComponent<Only>();
  EXPECT_THROW(obj.addComponent<Only>(), engine::ArgumentError);
  // The refused component leaves nothing behind, and the object's transform is not counted in this
  // list.
  EXPECT_EQ(obj.components().size(), 1u);
  EXPECT_NO_THROW(engine.scene()->createObject("other").addComponent<Only>());
}

}  // namespace
