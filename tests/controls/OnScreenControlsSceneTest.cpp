// The on-screen controls as scene data: the joystick, the run button with its caption, the
// punch and the input monitor, read from JSON and played with two fingers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "controls/First_Person_Controller.h"
#include "controls/First_Person_Controller_Manager.h"
#include "controls/LongPressHandler.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFixture.h"

namespace {

using engine::Vec2;
using ::testing::IsEmpty;

// The caption covers the same rectangle as the run button and is no pointer target, so a touch
// there reaches the button beneath. The monitor names its joystick by the object's name. The stick
// snaps on the vertical axis only, which lets one touch show both a snapped and an unsnapped
// value.
constexpr const char* kRig = R"({"objects": [
  {"name": "Controls", "components": [
    {"type": "First_Person_Controller_Manager", "fields": {"currentDeviceType": "Mobile"}}]},
  {"name": "Joystick", "components": [
    {"type": "Widget", "fields": {"anchor": [0, 0], "position": [200, 200], "size": [240, 240]}},
    {"type": "Image", "fields": {"color": "#ffffff80", "sprite": "ui/stick_base.png"}},
    {"type": "Joystick", "fields": {"handleRange": 0.8, "deadZone": 0.1, "axes": "Both",
                                    "snapHorizontal": false, "snapVertical": true}}]},
  {"name": "RunButton", "components": [
    {"type": "Widget", "fields": {"anchor": [1, 0], "pivot": [1, 0], "position": [-40, 40],
                                  "size": [160, 160]}},
    {"type": "Image"},
    {"type": "LongPressHandler", "fields": {"holdTime": 0.25}}],
   "children": [
    {"name": "Caption", "components": [
      {"type": "Widget", "fields": {"anchor": [1, 0], "pivot": [1, 0], "position": [-40, 40],
                                    "size": [160, 160], "pointerTarget": false}},
      {"type": "Label", "fields": {"text": "RUN", "fontSize": 40, "color": [1, 0.8, 0, 1]}}]}]},
  {"name": "Pause", "components": [
    {"type": "Widget", "fields": {"anchor": [0.5, 1], "pivot": [0.5, 1], "size": [80, 80]}},
    {"type": "Button", "fields": {"interactable": true, "onClick": []}}]},
  {"name": "Monitor", "components": [
    {"type": "First_Person_Controller", "fields": {"joystick": "Joystick",
                                                   "inputSmoothing": 10}}]}
]})";

// Loads nothing in SetUp: each test loads its own text, so a test of refused data starts without a
// scene.
class OnScreenControlsScene : public test::UiFixture {
 protected:
  // No picture is put in this folder. The sprite is checked only as the path that the data gives.
  std::shared_ptr<engine::AssetDatabase> assets =
      std::make_shared<engine::AssetDatabase>(std::filesystem::temp_directory_path());

  template <class T>
  T& only(const char* path) {
    // Children are reached by a path such as "RunButton/Caption". A missing object and a missing
    // component both throw, which fails the test at once with the path instead of going on with a
    // null reference.
    engine::GameObject* o = engine.scene()->findByPath(path);
    T* t = o ? o->getComponent<T>() : nullptr;
    if (!t) throw std::runtime_error(std::string("no component at ") + path);
    return *t;
  }
};

TEST_F(OnScreenControlsScene, LoadsFromDataAndPlaysWithTwoFingers) {
  engine::loadSceneJson(engine, engine::parseSceneText(kRig, "rig.json"), "rig.json", assets);
  auto& stick = only<engine::Joystick>("Joystick");
  auto& run = only<LongPressHandler>("RunButton");
  EXPECT_EQ(First_Person_Controller_Manager::Get_CurrentDeviceType(),
            First_Person_Controller_Manager::DeviceType::Mobile);
  EXPECT_EQ(only<engine::Label>("RunButton/Caption").text, "RUN");
  EXPECT_EQ(only<engine::Label>("RunButton/Caption").color, engine::Rgba(1, 0.8f, 0, 1));
  EXPECT_EQ(only<engine::Image>("Joystick").sprite, "ui/stick_base.png");
  EXPECT_FLOAT_EQ(stick.handleRange, 0.8f);
  EXPECT_TRUE(stick.snapVertical);
  EXPECT_TRUE(only<engine::Button>("Pause").onClick.empty());

  const Vec2 runAt = centerOf(only<engine::Widget>("RunButton"));
  // Anchor and pivot are both the lower right corner, so the button's corner is at (1280 - 40, 40)
  // and its centre half of 160 further in: (1160, 120).
  EXPECT_EQ(runAt, Vec2(1280 - 40 - 80, 40 + 80));
  const Vec2 stickAt = centerOf(only<engine::Widget>("Joystick"));
  // Half of the 240-unit base is 120, which makes this (0.5, 1). Its length is about 1.118, more
  // than the stick allows, so it is divided by that: 0.447 and 0.894. The dead zone of 0.1 is
  // passed and takes nothing off.
  input().touchBegan(0, stickAt + Vec2(60, 120));  // half right, fully up: (0.5, 1)
  input().touchBegan(1, runAt);                    // through the caption, onto the button
  // 16 frames of 1/64 s are exactly the hold time, so the press turns active on the last of them.
  // The monitor moves by 10/64, about 0.16, a frame: it needs 3 frames for x and 7 for y, and has
  // long arrived.
  frames(16);                                      // 0.25 s
  EXPECT_TRUE(run.IsLongPressActive());
  EXPECT_NEAR(stick.input().x, 0.4472136f, 1e-6f);
  EXPECT_NEAR(stick.input().y, 0.8944272f, 1e-6f);
  // input() keeps the unsnapped 0.894 while vertical() gives the whole step. The monitor's line
  // below shows the axis values, so it reads 1.00 for y but 0.45 for x.
  EXPECT_EQ(stick.vertical(), 1.0f) << "snapped";
  EXPECT_EQ(logged->lines().back().text, "(0.45, 1.00)");
  // Both fingers lift before the same frame, and that one frame has to clear the press and bring
  // the stick back to its centre.
  input().touchEnded(0);
  input().touchEnded(1);
  frames(1);
  EXPECT_FALSE(run.IsLongPressActive());
  EXPECT_EQ(stick.input(), Vec2(0, 0));
  EXPECT_THAT(logged->errors(), IsEmpty());
}

TEST_F(OnScreenControlsScene, RefusesValuesOutsideTheirFields) {
  struct Case {
    const char* name;
    const char* component;
  };
  // The last case differs from the others: IsLongPressActive is not set to a bad value but is no
  // field at all. It follows from the press while playing, and scene data may not set it.
  const Case cases[] = {
      {"a negative size", R"({"type": "Widget", "fields": {"size": [-1, 10]}})"},
      {"an anchor off the screen", R"({"type": "Widget", "fields": {"anchor": [1.5, 0]}})"},
      {"a dead zone above 1", R"({"type": "Joystick", "fields": {"deadZone": 2}})"},
      {"an unknown restriction", R"({"type": "Joystick", "fields": {"axes": "Diagonal"}})"},
      {"an unknown device type",
       R"({"type": "First_Person_Controller_Manager", "fields": {"currentDeviceType": "Tablet"}})"},
      {"a negative hold time", R"({"type": "LongPressHandler", "fields": {"holdTime": -1}})"},
      {"run-time state", R"({"type": "LongPressHandler", "fields": {"IsLongPressActive": true}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wraps the component in the smallest whole scene. The text is valid JSON in each case, so
    // what gets refused is the field and not the syntax.
    const std::string text =
        std::string(R"({"objects": [{"name": "X", "components": [)") + c.component + "]}]}";
    EXPECT_ANY_THROW(engine::loadSceneJson(engine, engine::parseSceneText(text, "bad.json"),
                                           "bad.json", assets));
    // Nothing was loaded earlier in this test, so a null scene means that the refused load left no
    // half-built object "X" behind. It also gives the next case the same start.
    EXPECT_EQ(engine.scene(), nullptr) << "refused as a whole";
  }
}

}  // namespace
