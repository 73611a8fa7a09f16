// Copies of template objects: independent of the template, references inside point into the copy.

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/reflection/LoadError.h"
#include "engine/reflection/Registration.h"
#include "engine/scene/SceneLoader.h"
#include "support/EngineFixture.h"

namespace {

// Holds references into and out of its template, and counts its hooks.
class Foam : public engine::Component {
 public:
  // The scene text sets 3 here while the default is 1, so reading 3 in a copy proves the data was
  // applied and not just the constructor run.
  float rate = 1.0f;
  // No scene entry sets this, so the template holds the two default elements, and a copy that
  // still has two was not touched by a push onto another copy.
  std::vector<int> puffs{1, 2};
  engine::Ref<engine::GameObject> self;   // the template's own root
  engine::Ref<engine::Transform> bubble;  // inside the template
  engine::Ref<engine::GameObject> water;  // outside it
  engine::Ref<Foam> sibling;              // a component inside the template
  engine::CallbackList onPop;             // wired to a component inside the template
  // Neither counter is registered as a field below, so scene data cannot set them and they change
  // only through onCreate and Pop on this very instance.
  int created = 0;
  int pops = 0;

  void onCreate() override { ++created; }
  void Pop() { ++pops; }
};

// Runs during static initialization, before any test body, so the type name "TestFoam" is already
// known when SetUp loads the scene text. Nothing reads the constant, hence maybe_unused.
[[maybe_unused]] const auto kFoam = engine::registerComponent<Foam>("TestFoam", [](auto& t) {
  t.field("rate", &Foam::rate);
  t.field("puffs", &Foam::puffs);
  t.field("self", &Foam::self);
  t.field("bubble", &Foam::bubble);
  t.field("water", &Foam::water);
  t.field("sibling", &Foam::sibling);
  t.field("onPop", &Foam::onPop);
  // The name must match the "operation" entry of onPop in the scene text.
  t.operation("Pop", &Foam::Pop);
});

class Templates : public test::EngineFixture {
 protected:
  void SetUp() override {
    // References are written as full scene paths. The same path, Prefabs/Foam/Bubble, serves both
    // "bubble" and "sibling"; the field's type decides whether it yields the Transform or the Foam
    // component. Only "water" leads out of the template.
    const char* text = R"({"objects": [
      {"name": "Water", "position": [0, -1, 0]},
      {"name": "Prefabs", "children": [
        {"name": "Foam", "template": true, "position": [0, 2, 0],
         "components": [{"type": "TestFoam", "fields": {
           "rate": 3, "self": "Prefabs/Foam", "bubble": "Prefabs/Foam/Bubble", "water": "Water",
           "sibling": "Prefabs/Foam/Bubble",
           "onPop": [{"object": "Prefabs/Foam/Bubble", "component": "TestFoam", "operation": "Pop"}]}}],
         "children": [{"name": "Bubble", "components": [{"type": "TestFoam"}]}]}]}]})";
    engine::loadSceneJson(engine, engine::parseSceneText(text, "foam.json"), "foam.json", nullptr);
    templ = engine.scene()->findByPath("Prefabs/Foam");
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can dereference templ
    // without checking it.
    ASSERT_NE(templ, nullptr);
  }
  engine::GameObject* templ = nullptr;
};

TEST_F(Templates, ATemplateIsNotLive) {
  EXPECT_TRUE(engine::isTemplate(*templ));
  EXPECT_FALSE(templ->activeInHierarchy());
  // The template holds two Foam components, on its root and on Bubble, and neither may be found.
  EXPECT_EQ(engine.scene()->findObjectOfType<Foam>(), nullptr) << "scene searches skip it";
  EXPECT_EQ(templ->getComponent<Foam>()->created, 0) << "no hook ran";
  // Several frames pass so that a hook merely put off to a later frame would be caught too.
  frames(3);
  EXPECT_EQ(templ->getComponent<Foam>()->created, 0);
}

TEST_F(Templates, ACopyIsLiveAndItsReferencesPointIntoTheCopy) {
  engine::GameObject& copy = engine::instantiate(*templ);
  EXPECT_FALSE(engine::isTemplate(copy));
  EXPECT_TRUE(copy.activeInHierarchy());
  EXPECT_EQ(copy.transform().parent(), nullptr) << "at the root without a parent";
  EXPECT_EQ(copy.transform().localPosition(), engine::Vec3(0, 2, 0)) << "the data's pose";

  Foam& foam = *copy.getComponent<Foam>();
  Foam& bubble = *copy.transform().find("Bubble")->gameObject().getComponent<Foam>();
  EXPECT_EQ(foam.created, 1);
  EXPECT_EQ(bubble.created, 1);
  EXPECT_EQ(foam.rate, 3.0f);
  // Addresses are compared, not values: a reference still aimed at the template would lead to an
  // object that looks the same.
  EXPECT_EQ(foam.self.get(), &copy);
  EXPECT_EQ(foam.bubble.get(), &bubble.transform());
  EXPECT_EQ(foam.sibling.get(), &bubble);
  EXPECT_EQ(foam.water.get(), engine.scene()->findByPath("Water")) << "outside stays outside";
  foam.onPop.invoke();
  EXPECT_EQ(bubble.pops, 1) << "the copy's callbacks call the copy";
  EXPECT_EQ(templ->transform().find("Bubble")->gameObject().getComponent<Foam>()->pops, 0);
}

TEST_F(Templates, CopiesAndTheTemplateAreIndependent) {
  // The given pose replaces the template's own (0, 2, 0), as the position and angle checks further
  // down confirm.
  engine::GameObject& a = engine::instantiate(*templ, {5, 0, 0}, engine::quatFromEuler({0, 90, 0}));
  Foam& fa = *a.getComponent<Foam>();
  fa.rate = 99;
  fa.puffs.push_back(3);
  // Renames a child in this copy only; the later lookup of "Bubble" under b would fail if the two
  // shared it.
  a.transform().find("Bubble")->gameObject().setName("Renamed");

  Foam& original = *templ->getComponent<Foam>();
  EXPECT_EQ(original.rate, 3.0f);
  EXPECT_EQ(original.puffs.size(), 2u);
  original.rate = -1;  // changing the template changes no copy, made before or after

  engine::GameObject& b = engine::instantiate(*templ);
  EXPECT_EQ(fa.rate, 99.0f);
  EXPECT_EQ(b.getComponent<Foam>()->rate, 3.0f) << "copies come from the template's data";
  EXPECT_EQ(b.getComponent<Foam>()->puffs.size(), 2u);
  EXPECT_NE(b.transform().find("Bubble"), nullptr);
  EXPECT_EQ(a.transform().position(), engine::Vec3(5, 0, 0));
  EXPECT_NEAR(a.transform().eulerAngles().y, 90.0f, 1e-3f);

  engine.scene()->destroy(a);
  frames(1);
  EXPECT_EQ(b.getComponent<Foam>()->self.get(), &b) << "destroying a copy spares the others";
  EXPECT_TRUE(engine::isTemplate(*templ));
}

TEST_F(Templates, ACopyOfAComponentReturnsItsCounterpartInTheCopy) {
  const Foam& inTemplate = *templ->transform().find("Bubble")->gameObject().getComponent<Foam>();
  // Copying a component that sits on a child still copies the whole template. The pose goes to the
  // root of the copy, which is why (1, 1, 1) is checked on the parent and not on Bubble.
  Foam& copied = engine::instantiate(inTemplate, {1, 1, 1}, engine::kIdentity);
  EXPECT_NE(&copied, &inTemplate);
  EXPECT_EQ(copied.gameObject().name(), "Bubble");
  EXPECT_EQ(copied.transform().parent()->gameObject().getComponent<Foam>()->sibling.get(), &copied);
  EXPECT_EQ(copied.transform().parent()->position(), engine::Vec3(1, 1, 1));
}

TEST_F(Templates, OnlyTemplatesAreCopiedAndARefusedCopyLeavesNothing) {
  EXPECT_THROW(engine::instantiate(*engine.scene()->findByPath("Water")), engine::ArgumentError);
  // With Water gone, the path in the "water" field no longer resolves, so the next copy has to
  // fail part-way.
  engine.scene()->destroy(*engine.scene()->findByPath("Water"));
  frames(1);
  // Counted after the frame that follows the destroy, so the baseline no longer includes Water.
  const size_t before = engine.scene()->objectCount();
  try {
    engine::instantiate(*templ);
    ADD_FAILURE() << "copied with a dangling reference";
  } catch (const engine::LoadError& e) {
    // The place follows the scene text: object 1 is Prefabs, its child 0 is Foam, and component 0
    // there is the TestFoam with the "water" field.
    EXPECT_EQ(e.place(), "/objects/1/children/0/components/0/fields/water");
    EXPECT_NE(e.problem().find("no object at path 'Water'"), std::string::npos);
  }
  frames(1);
  EXPECT_EQ(engine.scene()->objectCount(), before);
}

}  // namespace
