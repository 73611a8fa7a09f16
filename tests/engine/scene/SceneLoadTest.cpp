// Scenes from data: every kind of field, defaults, references, and the refusal of bad data.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/JsonDocument.h"
#include "engine/core/Scene.h"
#include "engine/physics/Layers.h"
#include "engine/reflection/LoadError.h"
#include "engine/reflection/Registration.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneLoader.h"
#include "shell/AnimationEvent.h"
#include "shell/ScriptManager.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using engine::Json;

// The numeric values play no part in scene data, which uses the names registered in kStance below.
enum class Stance : int32_t { Stand, Crouch, Prone };

// The group held by value in Everything. The data sets speed alone, so steps shows whether an
// omitted member keeps its default.
struct Walk {
  float speed = 4.0f;
  int steps = 2;
};
// The same idea as Walk, but held through a unique_ptr, to cover a group that is reached by a
// pointer.
struct Run {
  float speed = 8.0f;
  bool allowed = true;
};
// The element type of a list. Each new element starts from these defaults before its data is
// applied, so an entry may leave out the name or the place.
struct Waypoint {
  std::string name = "unnamed";
  engine::Vec3 at{0, 0, 0};
  engine::Ref<engine::GameObject> marker;
};

int gCreated = 0;  // creation hooks of Everything, to prove a refused scene runs none

// A field of every kind the loader knows, each with a constructor default.
class Everything : public engine::Component {
 public:
  bool flag = true;
  int count = 7;
  // Has no range of its own at registration; the type supplies it, so 200 loads and 256 is refused
  // as outside 0..255.
  uint8_t small = 3;
  float ratio = 0.5f;
  double precise = 0.25;
  std::string label = "default";
  engine::Vec2 v2{1, 2};
  engine::Vec3 v3{1, 2, 3};
  engine::Rgba tint{1, 1, 1, 1};
  engine::Quat turn{1, 0, 0, 0};
  Stance stance = Stance::Stand;
  engine::LayerMask mask = 0;
  // A plain integer used as a layer mask, next to the LayerMask above: the layerMask() mark at
  // registration must serve both.
  uint32_t rawMask = 0;
  engine::Ref<engine::GameObject> object;
  engine::Ref<engine::Transform> transformRef;
  engine::Ref<engine::Camera> camera;
  // The type of this reference does not say which component is meant, so the data has to name the
  // component as well as the object.
  engine::Ref<engine::Component> anyComponent;
  std::shared_ptr<const engine::JsonDocument> clip;
  std::shared_ptr<const engine::FontData> font;
  // Starts with one element so that a load which appended to the default, rather than replacing
  // it, would show as four weights instead of three.
  std::vector<float> weights{9};
  std::vector<Waypoint> route;
  // Empty by default, which lets the test tell a value that was never given from one that was set
  // to zero.
  std::optional<int> maybe;
  Walk walk;
  // Created along with the component, so data that gives only "allowed" leaves the speed of this
  // object at 8.
  std::unique_ptr<Run> run = std::make_unique<Run>();
  engine::CallbackList onHit;
  // Not registered as a field, so data cannot set it; it changes only when Hit is called.
  int hits = 0;
  int state = 0;  // run-time only

  // Counts the hook across all instances, so a test that reads the count must set it to 0 first.
  void onCreate() override { ++gCreated; }
  // The sum shows that every call arrived, and the overwritten label shows which came last. Two
  // parameters of different types also let the tests check the number and order of the arguments.
  void Hit(int amount, const std::string& why) {
    hits += amount;
    label = why;
  }
};

// Initialisers in one source file run from top to bottom, so the names are registered before the
// component that has a field of this type. A refusal lists the names in the order given here.
[[maybe_unused]] const bool kStance = engine::registerEnum<Stance>(
    "Stance", {{"Stand", Stance::Stand}, {"Crouch", Stance::Crouch}, {"Prone", Stance::Prone}});

// The strings are what scene data must use; the members are reached through the pointers beside
// them. A member without an entry cannot be set from data.
[[maybe_unused]] const auto kEverything =
    engine::registerComponent<Everything>("TestEverything", [](auto& t) {
      t.field("flag", &Everything::flag);
      t.field("count", &Everything::count).range(-100, 100);
      t.field("small", &Everything::small);
      t.field("ratio", &Everything::ratio).range(0, 1);
      t.field("precise", &Everything::precise);
      t.field("label", &Everything::label);
      t.field("v2", &Everything::v2);
      t.field("v3", &Everything::v3).unit("m");
      t.field("tint", &Everything::tint);
      t.field("turn", &Everything::turn);
      t.field("stance", &Everything::stance);
      // Marked as a mask, a field takes a list that mixes layer names and layer numbers, or a
      // single number whose bits are used as they are.
      t.field("mask", &Everything::mask).layerMask();
      t.field("rawMask", &Everything::rawMask).layerMask();
      t.field("object", &Everything::object);
      t.field("transformRef", &Everything::transformRef);
      t.field("camera", &Everything::camera);
      t.field("anyComponent", &Everything::anyComponent);
      t.field("clip", &Everything::clip);
      t.field("font", &Everything::font);
      // On a list the range holds for the elements. Both ends belong to it: the test loads 0 and
      // 10.
      t.field("weights", &Everything::weights).range(0, 10);
      // The nested function describes one element, so a problem inside the list can be placed down
      // to the index and the field, as in route/1/marker.
      t.list("route", &Everything::route, [](auto& w) {
        w.field("name", &Waypoint::name);
        w.field("at", &Waypoint::at);
        w.field("marker", &Waypoint::marker);
      });
      t.field("maybe", &Everything::maybe);
      // A group nests its fields under one key. The range and unit given here end up in the
      // refusal: a speed of 60 is "outside 0.0..50.0 m/s".
      t.group("walk", &Everything::walk, [](auto& g) {
        g.field("speed", &Walk::speed).range(0, 50).unit("m/s");
        g.field("steps", &Walk::steps);
      });
      t.group("run", &Everything::run, [](auto& g) {
        g.field("speed", &Run::speed).range(0, 50).unit("m/s");
        g.field("allowed", &Run::allowed);
      });
      t.field("onHit", &Everything::onHit);
      // Registered so that data naming it gets the answer that it is run-time state, rather than
      // that no such field exists.
      t.field("state", &Everything::state).runtimeOnly();
      // Makes Hit available by name to callback lists, together with its parameter count, against
      // which "args" is checked at load.
      t.operation("Hit", &Everything::Hit);
    });

class SceneLoad : public test::EngineFixture {
 protected:
  // The folder and its files are made on the first call and shared by the later ones, as a static
  // local is initialised once. broken.json is malformed on purpose, for the case of an asset that
  // exists but cannot be used.
  static std::filesystem::path assetRoot() {
    static const std::filesystem::path root = [] {
      auto dir = test::tempDir("umbral-scene-load-assets");
      std::filesystem::create_directories(dir / "anims");
      std::ofstream(dir / "anims" / "wave.json") << R"({"length": 1.5})";
      std::ofstream(dir / "anims" / "broken.json") << "{ nope";
      // The length is given because the text begins with a NUL, at which a plain literal would
      // end: 4 bytes and then "font" make the 8 that the test expects.
      std::ofstream(dir / "font.ttf", std::ios::binary) << std::string("\0\1\0\0font", 8);
      return dir;
    }();
    return root;
  }
  // Made anew for each test, while the files beneath it stay the same.
  std::shared_ptr<engine::AssetDatabase> assets =
      std::make_shared<engine::AssetDatabase>(assetRoot());

  // The name goes to both steps because either can refuse the text: parsing for its syntax,
  // loading for its content. Both must report the same file.
  void loadText(const std::string& text) {
    engine::loadSceneJson(engine, engine::parseSceneText(text, "test.json"), "test.json", assets);
  }
  // The path must lead to an object that has a T, since the result is dereferenced in any case;
  // the checks before it put the path into the report.
  template <class T>
  T& only(const char* path) {
    engine::GameObject* o = engine.scene()->findByPath(path);
    EXPECT_NE(o, nullptr) << path;
    T* t = o ? o->getComponent<T>() : nullptr;
    EXPECT_NE(t, nullptr) << path;
    return *t;
  }
};

// "Eye" carries a second TestEverything without fields. It serves as the target of the references
// and the callback, and as the sample of untouched defaults at the end.
TEST_F(SceneLoad, EveryKindOfFieldLoadsExactlyAndUnnamedFieldsKeepTheirDefaults) {
  loadText(R"({
    "layers": {"12": "Enemy"},
    "objects": [
      {"name": "Rig", "children": [
        {"name": "Eye", "components": [{"type": "Camera"}, {"type": "TestEverything"}]}]},
      {"name": "Marker"},
      {"name": "Thing", "tag": "Loot", "layer": "Props", "active": true,
       "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
       "components": [{"type": "TestEverything", "enabled": false, "fields": {
         "flag": false, "count": -42, "small": 200, "ratio": 0.125, "precise": 1e-9,
         "label": "named", "v2": [3, 4], "v3": [5, 6, 7], "tint": "#ff800080",
         "turn": [0, 90, 0], "stance": "Prone", "mask": ["Player", "Enemy", 3],
         "rawMask": 5, "object": "Rig/Eye", "transformRef": "Marker", "camera": "Rig/Eye",
         "anyComponent": {"object": "Rig/Eye", "component": "TestEverything"},
         "clip": "anims/wave.json", "font": "font.ttf", "weights": [0, 2.5, 10],
         "route": [{"name": "start", "marker": "Marker"}, {"at": [1, 0, 1]}],
         "maybe": 5, "walk": {"speed": 3.5}, "run": {"allowed": false},
         "onHit": [{"object": "Rig/Eye", "component": "TestEverything", "operation": "Hit",
                    "args": [2, "from data"]}]
       }}]}
    ]})");
  engine::Scene& s = *engine.scene();
  engine::GameObject& thing = *s.findByPath("Thing");
  EXPECT_EQ(thing.tag(), "Loot");
  // "Props" is not in the scene's own layer table, so the name must already be known to the
  // engine.
  EXPECT_EQ(thing.layer(), 5);
  EXPECT_EQ(thing.transform().localPosition(), engine::Vec3(1, 2, 3));
  // Compared with a tolerance because the angle passes through a quaternion and back.
  EXPECT_NEAR(thing.transform().localEulerAngles().y, 90.0f, 1e-3f);
  EXPECT_EQ(thing.transform().localScale(), engine::Vec3(2, 2, 2));

  const auto& e = only<Everything>("Thing");
  EXPECT_FALSE(e.enabled());
  EXPECT_FALSE(e.flag);
  EXPECT_EQ(e.count, -42);
  EXPECT_EQ(e.small, 200);
  // 0.125 has an exact binary form, so no tolerance is needed.
  EXPECT_EQ(e.ratio, 0.125f);
  // Would fail if the value passed through a float on its way in, because 1e-9 rounded to a float
  // is a different double.
  EXPECT_EQ(e.precise, 1e-9);
  EXPECT_EQ(e.v2, engine::Vec2(3, 4));
  EXPECT_EQ(e.v3, engine::Vec3(5, 6, 7));
  // The digits pair up as ff, 80, 00, 80 for red, green, blue and alpha; hex 80 is 128, which
  // gives 128 / 255.
  EXPECT_EQ(e.tint, engine::Rgba(1.0f, 128 / 255.0f, 0, 128 / 255.0f));
  // The data gives three Euler angles in degrees although the field is a quaternion, so the load
  // converts them. The angle between the two rotations is compared, not their four numbers.
  EXPECT_NEAR(engine::angleBetween(e.turn, engine::quatFromEuler({0, 90, 0})), 0.0f, 1e-3f);
  EXPECT_EQ(e.stance, Stance::Prone);
  // "Player" is layer 1, "Enemy" is layer 12 by this scene's own table, and 3 is taken as a layer
  // number: 2 + 4096 + 8 = 4106.
  EXPECT_EQ(e.mask, (1u << 1) | (1u << 12) | (1u << 3));
  // A bare number is the mask itself: 5 sets bits 0 and 2, and does not mean layer 5.
  EXPECT_EQ(e.rawMask, 5u);
  EXPECT_EQ(e.object.get(), s.findByPath("Rig/Eye"));
  // The data gives just the path of an object; the type of the reference decides that its
  // transform, or for the next field its camera, is meant.
  EXPECT_EQ(e.transformRef.get(), &s.findByPath("Marker")->transform());
  EXPECT_EQ(e.camera.get(), s.findByPath("Rig/Eye")->getComponent<engine::Camera>());
  EXPECT_EQ(e.anyComponent.get(), &only<Everything>("Rig/Eye"));
  ASSERT_TRUE(e.clip);
  EXPECT_EQ(e.clip->document["length"], 1.5);
  // The database is asked again and must return the very object the field holds.
  EXPECT_EQ(e.clip, assets->load<engine::JsonDocument>("anims/wave.json")) << "loaded once";
  ASSERT_TRUE(e.font);
  EXPECT_EQ(e.font->bytes.size(), 8u);
  EXPECT_EQ(e.weights, (std::vector<float>{0, 2.5f, 10}));
  ASSERT_EQ(e.route.size(), 2u);
  EXPECT_EQ(e.route[0].name, "start");
  EXPECT_EQ(e.route[0].marker.get(), s.findByPath("Marker"));
  EXPECT_EQ(e.route[1].name, "unnamed") << "a struct in a list keeps its own defaults";
  EXPECT_EQ(e.route[1].at, engine::Vec3(1, 0, 1));
  // An empty optional never equals 5, so this covers both presence and value.
  EXPECT_EQ(e.maybe, 5);
  EXPECT_EQ(e.walk.speed, 3.5f);
  EXPECT_EQ(e.walk.steps, 2) << "a group keeps the defaults of the fields data leaves out";
  // The data for "run" gives only "allowed", so a speed of 8 shows that the object made by the
  // constructor was filled in, or its defaults kept.
  EXPECT_EQ(e.run->speed, 8.0f);
  EXPECT_FALSE(e.run->allowed);

  ASSERT_EQ(e.onHit.size(), 1u);
  EXPECT_EQ(e.onHit.description(0), "Rig/Eye:TestEverything.Hit");
  // The arguments were bound at load, so invoke takes none. It adds 2 to the target's hits, which
  // were 0, and sets its label.
  e.onHit.invoke();
  EXPECT_EQ(only<Everything>("Rig/Eye").hits, 2);
  EXPECT_EQ(only<Everything>("Rig/Eye").label, "from data");

  // The component no data touched is exactly what its constructor made.
  const Everything fresh;
  // hits and label are left out of this comparison because the callback above has just changed
  // both on this component.
  const auto& untouched = only<Everything>("Rig/Eye");
  EXPECT_TRUE(untouched.enabled());
  EXPECT_EQ(untouched.count, fresh.count);
  EXPECT_EQ(untouched.v3, fresh.v3);
  EXPECT_EQ(untouched.weights, fresh.weights);
  EXPECT_EQ(untouched.stance, fresh.stance);
  EXPECT_FALSE(untouched.camera);
  EXPECT_FALSE(untouched.maybe);
  EXPECT_EQ(untouched.walk.speed, fresh.walk.speed);
  EXPECT_EQ(untouched.run->speed, fresh.run->speed);
  EXPECT_EQ(s.findByPath("Marker")->tag(), "Untagged");
  EXPECT_EQ(s.findByPath("Marker")->layer(), 0);
}

// Components of the game itself, beside the test's own: references to cameras on child objects
// that come later in the data, and callback lists nested inside a list of entries.
TEST_F(SceneLoad, TheGamesShellComponentsLoadWithTheirReferencesAndCallbackLists) {
  loadText(R"({"objects": [
    {"name": "Holder", "components": [
      {"type": "ScriptManager", "fields": {"MainCamera": "Holder/Main", "ArmsCamera": "Holder/Arms"}}],
     "children": [
      {"name": "Main", "components": [{"type": "Camera", "fields": {"fieldOfView": 65}}]},
      {"name": "Arms", "components": [{"type": "Camera", "fields": {"cullingMask": ["Arms"]}}]}]},
    {"name": "Relay", "components": [{"type": "AnimationEvent", "fields": {"AnimationEvents": [
      {"EventCallName": "Hit", "CallEvent": [
        {"object": "Target", "component": "TestEverything", "operation": "Hit", "args": [1, "a"]},
        {"object": "Target", "component": "TestEverything", "operation": "Hit", "args": [10, "b"]}]},
      {"EventCallName": "Hit"},
      {"EventCallName": "Miss", "CallEvent": []}]}}]},
    {"name": "Target", "components": [{"type": "TestEverything"}]}]})");
  const auto& manager = only<Umbral::Systems::ScriptManager>("Holder");
  EXPECT_EQ(manager.MainCamera.get(), &only<engine::Camera>("Holder/Main"));
  EXPECT_EQ(manager.ArmsCamera.get(), &only<engine::Camera>("Holder/Arms"));
  EXPECT_EQ(only<engine::Camera>("Holder/Main").fieldOfView, 65.0f);
  // "Arms" is layer 9, so the mask holds bit 9 alone, 512.
  EXPECT_EQ(only<engine::Camera>("Holder/Arms").cullingMask, 1u << 9);

  auto& relay = only<Umbral::Systems::AnimationEvent>("Relay");
  ASSERT_EQ(relay.AnimationEvents.size(), 3u);
  EXPECT_FALSE(relay.AnimationEvents[1].CallEvent) << "an entry without CallEvent has none";
  // An empty list still creates the callback object, so data can tell "none given" from "given,
  // but empty".
  EXPECT_TRUE(relay.AnimationEvents[2].CallEvent);
  // The first "Hit" entry calls the target twice, 1 + 10 = 11. The second has nothing to call and
  // "Miss" is not asked for, so neither adds to the sum.
  relay.SendEvent("Hit");
  EXPECT_EQ(only<Everything>("Target").hits, 11);
  EXPECT_EQ(only<Everything>("Target").label, "b") << "callbacks fire in data order";
}

TEST_F(SceneLoad, CreationHooksRunAfterEveryObjectAndReferenceIsIn) {
  struct Probe : engine::Component {
    engine::Ref<engine::GameObject>* seen = nullptr;
  };
  // Other tests in the process raise the count as well, so it starts again from 0 here.
  gCreated = 0;
  loadText(R"({"objects": [
    {"name": "A", "components": [{"type": "TestEverything", "fields": {"object": "Z"}}]},
    {"name": "Off", "active": false, "components": [{"type": "TestEverything"}]},
    {"name": "Z"}]})");
  // "A" and "Off" both carry the component, but only "A" is active. Its reference points at "Z",
  // which comes last in the data, so references can only be resolved once the objects exist.
  EXPECT_EQ(gCreated, 1) << "the inactive object's component is created when it activates";
  EXPECT_TRUE(only<Everything>("A").object) << "a reference to a later object resolves";
  // Activation runs the pending hook at once: the count is checked with no frame in between.
  engine.scene()->findByPath("Off")->setActive(true);
  EXPECT_EQ(gCreated, 2);
}

// Each class of bad data: its place and its own message, and nothing of the scene is left.
TEST_F(SceneLoad, BadDataIsRefusedWholeWithThePlaceAndWhatIsWrong) {
  struct Case {
    const char* name;
    std::string text;
    // Compared whole, unlike the message. Faulty syntax is placed by line and column; faulty
    // content by a path of keys and indices from the root of the document, counted from 0.
    std::string place;
    std::string message;
  };
  // Each scene first builds a component whose creation hook would count, then goes wrong.
  const std::string head =
      R"({"objects": [{"name": "Early", "components": [{"type": "TestEverything"}]}, )";
  const std::vector<Case> cases = {
      {"malformed JSON", "{\"objects\": [\n  {\"name\": \"A\",, }]}", "line 2, column 16",
       "malformed JSON"},
      {"number beyond a double", R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})",
       "line 1, column 45", "malformed JSON: number overflow"},
      // The text that failed is not quoted: a file read by mistake stays unread.
      {"not JSON at all", "\n  secret-token", "line 2, column 3",
       "malformed JSON: syntax error while parsing value - invalid literal"},
      {"a key given twice", R"({"objects": [{"name": "A"}, {"name": "B", "name": "C"}]})",
       "/objects/1/name", "the key 'name' is given twice in one object"},
      {"a field given twice", head + R"({"name": "B", "components": [{"type": "TestEverything",
         "fields": {"count": 1, "count": 2}}]}]})",
       "/objects/1/components/0/fields/count", "the key 'count' is given twice"},
      {"unknown type", head + R"({"name": "B", "components": [{"type": "Nope"}]}]})",
       "/objects/1/components/0/type", "unknown component type 'Nope'"},
      {"unknown field", head + R"({"name": "B", "components": [{"type": "TestEverything",
         "fields": {"walk": {"sped": 1}}}]}]})",
       "/objects/1/components/0/fields/walk/sped",
       "B:TestEverything.walk.sped: no such field in Walk (its fields: speed, steps; "
       "docs/COMPONENTS.md describes them)"},
      {"wrong type", head + R"({"name": "B", "components": [{"type": "TestEverything",
         "fields": {"ratio": "half"}}]}]})",
       "/objects/1/components/0/fields/ratio", "expects a number, got the string \"half\""},
      {"out of range", head + R"({"name": "B", "components": [{"type": "TestEverything",
         "fields": {"walk": {"speed": 60}}}]}]})",
       "/objects/1/components/0/fields/walk/speed", "60.0 is outside 0.0..50.0 m/s"},
      {"whole number", head + R"({"name": "B", "components": [{"type": "TestEverything",
         "fields": {"small": 256}}]}]})",
       "/objects/1/components/0/fields/small", "is outside 0..255"},
      {"enum name", head + R"({"name": "B", "components": [{"type": "TestEverything",
         "fields": {"stance": "Sit"}}]}]})",
       "/objects/1/components/0/fields/stance",
       "'Sit' is not a Stance; the names are Stand, Crouch, Prone"},
      {"run-time state", head + R"({"name": "B", "components": [{"type": "TestEverything",
         "fields": {"state": 1}}]}]})",
       "/objects/1/components/0/fields/state", "is run-time state"},
      {"bad reference", head + R"({"name": "B", "components": [{"type": "TestEverything",
         "fields": {"route": [{}, {"marker": "Early/Missing"}]}}]}]})",
       "/objects/1/components/0/fields/route/1/marker", "no object at path 'Early/Missing'"},
      {"reference to a missing component", head + R"({"name": "B", "components": [
         {"type": "TestEverything", "fields": {"camera": "Early"}}]}]})",
       "/objects/1/components/0/fields/camera", "'Early' has no Camera"},
      {"ambiguous reference", head + R"({"name": "Early"}, {"name": "B", "components": [
         {"type": "TestEverything", "fields": {"object": "Early"}}]}]})",
       "/objects/2/components/0/fields/object", "names more than one object"},
      {"callback to an unknown operation", head + R"({"name": "B", "components": [
         {"type": "TestEverything", "fields": {"onHit": [
           {"object": "Early", "component": "TestEverything", "operation": "Miss"}]}}]}]})",
       "/objects/1/components/0/fields/onHit/0/operation",
       "TestEverything has no operation 'Miss'"},
      {"callback arguments", head + R"({"name": "B", "components": [
         {"type": "TestEverything", "fields": {"onHit": [
           {"object": "Early", "component": "TestEverything", "operation": "Hit", "args": [1]}]}}]}]})",
       "/objects/1/components/0/fields/onHit/0/args", "takes 2 arguments, got 1"},
      {"duplicate singleton", head + R"({"name": "B", "components": [
         {"type": "ScriptManager"}, {"type": "ScriptManager"}]}]})",
       "/objects/1/components/1/type", "only one is allowed on an object"},
      {"bad asset path", head + R"({"name": "B", "components": [{"type": "TestEverything",
         "fields": {"clip": "../secrets.json"}}]}]})",
       "/objects/1/components/0/fields/clip", "climbs out of the asset folder"},
      {"absolute asset path", head + R"({"name": "B", "components": [{"type": "TestEverything",
         "fields": {"clip": "/etc/passwd"}}]}]})",
       "/objects/1/components/0/fields/clip", "is absolute"},
      {"missing asset", head + R"({"name": "B", "components": [{"type": "TestEverything",
         "fields": {"clip": "anims/none.json"}}]}]})",
       "/objects/1/components/0/fields/clip", "Asset 'anims/none.json' does not exist"},
      {"unusable asset", head + R"({"name": "B", "components": [{"type": "TestEverything",
         "fields": {"clip": "anims/broken.json"}}]}]})",
       "/objects/1/components/0/fields/clip", "is not a usable JSON document"},
      {"bad layer name", head + R"({"name": "B", "layer": "Lava"}]})", "/objects/1/layer",
       "'Lava' is not a layer name"},
      {"bad layer in a mask", head + R"({"name": "B", "components": [{"type": "TestEverything",
         "fields": {"mask": ["Player", "Lava"]}}]}]})",
       "/objects/1/components/0/fields/mask/1", "'Lava' is not a layer name"},
      {"layer table conflict", R"({"layers": {"1": "Enemy"}, "objects": []})", "/layers/1",
       "Layer 1 is already named 'Player'"},
      {"unknown object key", head + R"({"name": "B", "postion": [0, 0, 0]}]})",
       "/objects/1/postion", "unknown key 'postion'"},
      {"bad name", head + R"({"name": "A/B"}]})", "/objects/1/name", "may not contain '/'"},
      {"bad vector", head + R"({"name": "B", "position": [0, 0]}]})", "/objects/1/position",
       "expects a position [x, y, z] in metres, got a list of 2"},
      // What the physics would refuse later is refused at load, at the field.
      {"box of no size", head + R"({"name": "B", "components": [{"type": "BoxCollider",
         "fields": {"size": [1, 0, 1]}}]}]})",
       "/objects/1/components/0/fields/size",
       "B:BoxCollider.size: a box needs a positive size on every axis"},
      {"box of negative size", head + R"({"name": "B", "components": [{"type": "BoxCollider",
         "fields": {"size": [1, -2, 1]}}]}]})",
       "/objects/1/components/0/fields/size", "a box needs a positive size"},
      {"sphere of no radius", head + R"({"name": "B", "components": [{"type": "SphereCollider",
         "fields": {"radius": 0}}]}]})",
       "/objects/1/components/0/fields/radius", "a sphere needs a positive radius"},
      {"mesh index past its vertices", head + R"({"name": "B", "components": [
         {"type": "MeshCollider", "fields": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]],
          "indices": [0, 1, 3]}}]}]})",
       "/objects/1/components/0/fields/indices",
       "B:MeshCollider.indices: a mesh index points past its vertices"},
      {"height field of the wrong count", head + R"({"name": "B", "components": [
         {"type": "HeightfieldCollider", "fields": {"columns": 3, "rows": 2,
          "heights": [0, 0, 0, 0, 0]}}]}]})",
       "/objects/1/components/0/fields/heights", "exactly rows x columns heights"},
      {"tiny scale", head + R"({"name": "B", "scale": [1, 1e-30, 1]}]})", "/objects/1/scale",
       "each axis of a scale is 0.0001 to 10000 in size (negative mirrors), got 1e-30"},
      {"huge scale", head + R"({"name": "B", "scale": [1e30, 1, 1]}]})", "/objects/1/scale",
       "got 1e+30"},
      {"no scale", head + R"({"name": "B", "scale": [1, 0, 1]}]})", "/objects/1/scale", "got 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each case, so that a hook run by one refused scene is not blamed on the next.
    gCreated = 0;
    try {
      loadText(c.text);
      // Reached only if nothing was thrown. It records the failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "loaded";
    } catch (const engine::LoadError& e) {
      EXPECT_EQ(e.file(), "test.json");
      EXPECT_EQ(e.place(), c.place);
      EXPECT_NE(e.problem().find(c.message), std::string::npos) << e.what();
      // The text of the file that is not JSON must not turn up in the problem.
      EXPECT_EQ(e.problem().find("secret-token"), std::string::npos) << e.what();
      // A parser's "last read" part would repeat characters from the file, so it must have been
      // cut from the message.
      EXPECT_EQ(e.problem().find("last read"), std::string::npos) << e.what();
      // The full text is built as file, place and problem, parted by colons. rfind from position 0
      // succeeds only if the text starts with the expected prefix.
      const std::string at = c.place.empty() ? "" : c.place + ": ";
      EXPECT_EQ(std::string(e.what()).rfind("test.json: " + at, 0), 0u) << e.what();
    }
    EXPECT_EQ(engine.scene(), nullptr) << "no object is left of a refused scene";
    // In the cases that begin with the shared head, "Early" and its component are valid and come
    // before the fault. A count of 0 therefore shows that hooks wait until the whole scene has
    // been accepted.
    EXPECT_EQ(gCreated, 0) << "no hook ran";
  }
}

TEST_F(SceneLoad, AFileThatCannotBeReadIsALoadErrorNamingIt) {
  // The folder comes from tempDir, but no file of this name is written into it, so opening the
  // file is what fails.
  const auto missing = test::tempDir("umbral-scene-load") / "no-such-scene.json";
  try {
    // Reads the file itself, unlike loadText, so a failure to open it must also arrive as a
    // LoadError for callers that catch only that type.
    engine::loadSceneFile(engine, missing, assets);
    ADD_FAILURE() << "loaded";
  } catch (const engine::LoadError& e) {
    // The error carries the whole path as it was passed in, not just the last part of it.
    EXPECT_EQ(e.file(), missing.string());
    EXPECT_NE(e.problem().find("cannot be opened"), std::string::npos);
  }
}

}  // namespace
