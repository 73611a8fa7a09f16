/*
 * Checks the cached singleton lookup and the script manager's component search against small
 * scenes built in code. A test hands a builder to the fixture's load, keeps pointers to what it
 * created, then compares them with what the lookups return or reads the raised error and the
 * captured log. Loading again replaces the scene, which is how the cache is tested across scenes.
 * Kept pointers are good only while the scene that made them is loaded.
 */
#include <gtest/gtest.h>

#include "shell/ScriptManager.h"
#include "shell/Singleton.h"
#include "support/EngineFixture.h"

namespace {

// Stand-ins with the names of the game's singletons, so the messages read as they will.
class GameManager : public Singleton<GameManager> {};
class PlayerController : public Singleton<PlayerController> {
 public:
  int id = 0;
};

class Singletons : public test::EngineFixture {};

TEST_F(Singletons, AMissingInstanceIsReportedByNameAndNotCached) {
  emptyScene();
  EXPECT_FALSE(GameManager::HasReference());
  EXPECT_FALSE(GameManager::HasReference()) << "stays false on repeated calls";
  try {
    GameManager::Instance();
    FAIL() << "Instance must raise";
  } catch (const engine::MissingReferenceError& e) {
    EXPECT_STREQ(e.what(), "The singleton reference to a GameManager does not found!");
  }
  // Created later, it is found: an empty search result is not remembered.
  auto& gm = engine.scene()->createObject("gm").addComponent<GameManager>();
  EXPECT_TRUE(GameManager::HasReference());
  EXPECT_EQ(&GameManager::Instance(), &gm);
}

TEST_F(Singletons, AnErrorFromInstanceEndsTheCallingHookAndIsLogged) {
  struct Asker : engine::Component {
    bool after = false;
    // The error leaves this hook before the flag is set, while frames(1) still returns normally to
    // the test. So the engine catches it at the hook and turns it into the one logged error
    // checked below.
    void onUpdate() override {
      GameManager::Instance();
      after = true;
    }
  };
  Asker* asker = nullptr;
  load([&](engine::Scene& s) { asker = &s.createObject("asker").addComponent<Asker>(); });
  frames(1);
  EXPECT_FALSE(asker->after);
  EXPECT_EQ(logged->errors(),
            (std::vector<std::string>{"MissingReferenceError: The singleton reference to a "
                                      "GameManager does not found!"}));
}

TEST_F(Singletons, AnInstanceOnAnInactiveObjectIsNotFound) {
  load([](engine::Scene& s) {
    auto& o = s.createObject("gm");
    o.addComponent<GameManager>();
    // The component exists but its object is switched off, so a failure below comes from the
    // search skipping inactive objects.
    o.setActive(false);
  });
  EXPECT_FALSE(GameManager::HasReference());
  EXPECT_THROW(GameManager::Instance(), engine::MissingReferenceError);
}

TEST_F(Singletons, OneOfTwoInstancesIsReturnedSilently) {
  load([](engine::Scene& s) {
    s.createObject("p1").addComponent<PlayerController>().id = 1;
    s.createObject("p2").addComponent<PlayerController>().id = 2;
  });
  const int id = PlayerController::Instance().id;
  // Either object is acceptable, because the search promises no order. Only the repeat call must
  // agree with the first.
  EXPECT_TRUE(id == 1 || id == 2);
  EXPECT_EQ(PlayerController::Instance().id, id) << "the cache keeps its choice";
  EXPECT_TRUE(logged->lines().empty());
}

TEST_F(Singletons, TheCacheFollowsTheNextScene) {
  load([](engine::Scene& s) { s.createObject("p").addComponent<PlayerController>().id = 1; });
  EXPECT_EQ(PlayerController::Instance().id, 1);
  load([](engine::Scene& s) { s.createObject("p").addComponent<PlayerController>().id = 2; });
  EXPECT_EQ(PlayerController::Instance().id, 2) << "the old instance was destroyed with its scene";
}

TEST_F(Singletons, AnObjectCarriesAtMostOneOfEachSingletonClass) {
  auto& o = emptyScene().createObject("o");
  o.addComponent<GameManager>();
  // The limit counts per class: a second GameManager is refused, while a PlayerController still
  // fits on the same object.
  EXPECT_THROW(o.addComponent<GameManager>(), engine::ArgumentError);
  EXPECT_NO_THROW(o.addComponent<PlayerController>());
}

struct MouseLook : engine::Component {};

class ScriptManagerTest : public test::EngineFixture {
 protected:
  Umbral::Systems::ScriptManager* manager = nullptr;
  engine::GameObject* child = nullptr;
  void SetUp() override {
    load([&](engine::Scene& s) {
      auto& holder = s.createObject("CameraHolder");
      manager = &holder.addComponent<Umbral::Systems::ScriptManager>();
      child = &s.createObject("Camera", &holder);
    });
  }
};

TEST_F(ScriptManagerTest, FindsComponentsOnItsObjectThenOnActiveChildren) {
  using Umbral::Systems::ScriptManager;
  MouseLook* found = nullptr;
  EXPECT_EQ(manager->C<MouseLook>(), nullptr);
  // A failed TryGetC must leave the pointer null, which is checked again after the child is
  // switched off.
  EXPECT_FALSE(manager->TryGetC(found));

  auto& onChild = child->addComponent<MouseLook>();
  EXPECT_EQ(manager->C<MouseLook>(), &onChild);
  child->setActive(false);
  EXPECT_EQ(manager->C<MouseLook>(), nullptr) << "an inactive child is skipped";
  EXPECT_FALSE(manager->TryGetC(found));
  EXPECT_EQ(found, nullptr);

  auto& own = manager->gameObject().addComponent<MouseLook>();
  // With the child active again both components qualify, so the result proves precedence and not
  // just that one candidate was left.
  child->setActive(true);
  EXPECT_TRUE(manager->TryGetC(found));
  EXPECT_EQ(found, &own) << "its own object comes first";
}

TEST_F(ScriptManagerTest, FlagsTurnOnAtTheFirstFrame) {
  // Creation hooks have already run inside load, so false here means the flags wait for a later
  // hook.
  EXPECT_FALSE(manager->ScriptEnabledGlobal);
  EXPECT_FALSE(manager->ScriptGlobalState);
  frames(1);
  EXPECT_TRUE(manager->ScriptEnabledGlobal);
  EXPECT_TRUE(manager->ScriptGlobalState);
  EXPECT_FALSE(manager->IsExamineRaycast);
  EXPECT_FALSE(manager->IsGrabRaycast);
  EXPECT_EQ(&Umbral::Systems::ScriptManager::Instance(), manager);
}

}  // namespace
