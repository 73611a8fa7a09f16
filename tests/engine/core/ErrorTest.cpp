/*
 * Checks how the engine contains failures: an exception from a hook, a guarded call or a callback
 * list becomes one line in the fixture's log, and the work after it goes on. Thrower supplies the
 * failing hooks, with its field choosing which one throws. The reference tests depend on
 * destruction taking effect at the end of a frame, so they run a frame between destroy and the
 * check that a Ref has emptied.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Callbacks.h"
#include "engine/core/Ref.h"
#include "support/EngineFixture.h"

namespace {

// Throws from whichever hook it is told to, once.
struct Thrower : engine::Component {
  enum class Where { Create, Start, Update, Late, Destroy } where = Where::Update;
  int updates = 0;
  // Throws each time the chosen hook runs, so a per-frame hook fails again in the next frame.
  void maybe(Where w) {
    if (w == where) throw engine::OutOfRangeError("from a hook");
  }
  void onCreate() override { maybe(Where::Create); }
  void onStart() override { maybe(Where::Start); }
  void onUpdate() override {
    // Counted before the possible throw, so a failing update still shows that it ran.
    ++updates;
    maybe(Where::Update);
  }
  void onLateUpdate() override { maybe(Where::Late); }
  void onDestroy() override { maybe(Where::Destroy); }
};

class Errors : public test::EngineFixture {};

TEST_F(Errors, AnErrorInAnyHookIsLoggedAndTheLoopGoesOn) {
  using W = Thrower::Where;
  // Create is left out because the choice is made after load, when the creation hook has already
  // run.
  for (W where : {W::Start, W::Update, W::Late, W::Destroy}) {
    logged->clear();
    Thrower* t = nullptr;
    load([&](engine::Scene& s) { t = &s.createObject("t").addComponent<Thrower>(); });
    t->where = where;
    frames(3);
    EXPECT_EQ(t->updates, 3) << "updates go on after the error";
    // Unloading comes before the log is read because that is when the Destroy case throws.
    engine.unloadScene();
    // Over three frames Update and Late throw three times, while Start and Destroy run once and
    // are not retried after failing.
    const size_t expected = where == W::Update || where == W::Late ? 3u : 1u;
    EXPECT_EQ(logged->errors(), std::vector<std::string>(expected, "OutOfRangeError: from a hook"))
        << "hook " << static_cast<int>(where);
  }
}

TEST_F(Errors, AnErrorInACreationHookLeavesTheComponentInPlace) {
  load([&](engine::Scene& s) {
    // Set while the scene is still being built, since the creation hook runs only once the build
    // function has returned.
    s.createObject("t").addComponent<Thrower>().where = Thrower::Where::Create;
  });
  EXPECT_EQ(logged->errors(), (std::vector<std::string>{"OutOfRangeError: from a hook"}));
  frames(1);
  EXPECT_EQ(engine.scene()->findByName("t")->getComponent<Thrower>()->updates, 1);
}

TEST_F(Errors, StandardExceptionsAreReportedByKind) {
  struct Case {
    std::function<void()> fn;
    std::string line;
  };
  // The first two standard types map to engine error names, another std::exception becomes plain
  // Error with its text, and a thrown int has no text to show.
  const Case cases[] = {
      {[] { throw std::invalid_argument("bad"); }, "ArgumentError: bad"},
      {[] { throw std::out_of_range("far"); }, "OutOfRangeError: far"},
      {[] { throw std::runtime_error("odd"); }, "Error: odd"},
      {[] { throw 42; }, "Error: an exception of unknown type"},
      {[] { throw engine::MissingReferenceError("gone"); }, "MissingReferenceError: gone"},
  };
  for (const Case& c : cases) {
    logged->clear();
    engine::callGuarded(c.fn);
    EXPECT_EQ(logged->errors(), (std::vector<std::string>{c.line}));
  }
}

TEST_F(Errors, UsingAnEmptyReferenceRaisesNullReferenceAndTheNextFrameRuns) {
  struct User : engine::Component {
    engine::Ref<engine::GameObject> target;
    int frames = 0;
    void onUpdate() override {
      // Counted ahead of the dereference, so frames that end in an error are included.
      ++frames;
      target->setName("touched");
    }
  };
  User* user = nullptr;
  engine::GameObject* victim = nullptr;
  load([&](engine::Scene& s) {
    user = &s.createObject("user").addComponent<User>();
    victim = &s.createObject("victim");
  });
  frames(1);
  EXPECT_TRUE(
      logged->errors()[0].starts_with("NullReferenceError: A reference to a GameObject "
                                      "was used before it was set"));
  logged->clear();
  user->target = victim;
  frames(1);
  EXPECT_TRUE(logged->errors().empty());
  EXPECT_EQ(user->target->name(), "touched");
  engine.scene()->destroy(*victim);
  frames(1);  // the update still touches it: destruction waits for the frame's end
  EXPECT_FALSE(user->target);
  EXPECT_EQ(user->target.get(), nullptr);
  frames(2);
  // One frame with the empty reference, one with a live target, one in which the target dies at
  // the end, and two after that make 5; only the last two add errors to the cleared log.
  EXPECT_EQ(user->frames, 5);
  EXPECT_EQ(logged->errors(),
            std::vector<std::string>(2,
                                     "NullReferenceError: A reference to a GameObject was used "
                                     "after its object was destroyed"));
}

TEST_F(Errors, ReferencesToTransformsAndComponentsDieWithTheirObject) {
  auto& obj = emptyScene().createObject("o");
  auto& c = obj.addComponent<Thrower>();
  // The creation hook ran inside addComponent, so this choice keeps the component silent for the
  // rest of the test.
  c.where = Thrower::Where::Create;
  engine::Ref<engine::Transform> t = obj.transform();
  engine::Ref<engine::Component> base = engine::Ref<Thrower>(c);
  EXPECT_TRUE(t && base);
  EXPECT_EQ(base.get(), &c);
  engine.scene()->destroy(obj);
  frames(1);
  EXPECT_FALSE(t);
  EXPECT_FALSE(base);
  EXPECT_TRUE(t == nullptr);
  EXPECT_THROW((void)t->position(), engine::NullReferenceError);
}

TEST_F(Errors, CallbackListsRunInOrderPastFailuresAndSkipDestroyedTargets) {
  auto& target = emptyScene().createObject("target");
  std::vector<int> calls;
  engine::CallbackList list;
  list.add([&] { calls.push_back(1); });
  list.add([&] { throw engine::ArgumentError("second fails"); });
  list.add(target, [&] { calls.push_back(3); });
  list.add([&] { calls.push_back(4); });
  list.invoke();
  EXPECT_EQ(calls, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(logged->errors(), (std::vector<std::string>{"ArgumentError: second fails"}));
  engine.scene()->destroy(target);
  // The target's entry is skipped only once the object is really gone, which takes until the
  // frame's end.
  frames(1);
  calls.clear();
  list.invoke();
  EXPECT_EQ(calls, (std::vector<int>{1, 4}));
}

}  // namespace
