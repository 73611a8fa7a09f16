// Lean and zoom on a small rig from scene data: a camera holder with the script manager and
// the lean-and-zoom component, the main and the arms cameras under it, and walls to lean
// against. Fixed step of 1/64 s.

#include <gtest/gtest.h>

#include <string>

#include "camera/PlayerFunctions.h"
#include "controls/First_Person_Controller_Manager.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "support/RuntimeFixture.h"

namespace {

using engine::Key;
using engine::Quat;
using engine::Vec3;
using Umbral::Player::PlayerFunctions;
constexpr float kDt = 1.0f / 64;

class Lean : public test::RuntimeFixture {
 protected:
  PlayerFunctions* functions = nullptr;
  engine::Transform* camera = nullptr;
  engine::Camera* main = nullptr;
  engine::Camera* arms = nullptr;

  void TearDown() override {
    // The device type is process-wide: leave the default (Mobile) for the tests that follow.
    loadText(R"({"objects": [{"name": "S", "components": [
        {"type": "First_Person_Controller_Manager"}]}]})");
    RuntimeFixture::TearDown();
  }

  // The rig at the origin facing +z; `wallAt` > 0 puts a wall that far to the right.
  void build(const char* device, float wallAt = 0) {
    std::string wall;
    if (wallAt > 0)
      wall =
          R"(, {"name": "Wall", "position": [)" + std::to_string(wallAt + 0.5f) +
          R"(, 1.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [1, 4, 4]}}]})";
    loadText(std::string(R"({"objects": [
      {"name": "Systems", "components": [{"type": "First_Person_Controller_Manager",
                                          "fields": {"currentDeviceType": ")") +
             device + R"("}}]},
      {"name": "Holder", "position": [0, 1.5, 0], "components": [
        {"type": "ScriptManager", "fields": {
           "MainCamera": {"object": "Holder/Main", "component": "Camera"},
           "ArmsCamera": {"object": "Holder/Arms", "component": "Camera"}}},
        {"type": "PlayerFunctions", "fields": {
           "LeanMask": [0], "LeanRay": 2, "LeanAngle": 15, "LeanPos": 0.5, "LeanSpeed": 8,
           "LeanBackSpeed": 4, "LeanBackDistance": 1, "NormalFOV": 60, "ZoomFOV": 30}}],
       "children": [
        {"name": "Main", "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]},
        {"name": "Arms", "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]}]})" +
             wall + "]}");
    functions = object("Holder").getComponent<PlayerFunctions>();
    camera = &object("Holder/Main").transform();
    main = object("Holder/Main").getComponent<engine::Camera>();
    arms = object("Holder/Arms").getComponent<engine::Camera>();
  }
  void hold(Key k) { engine.input().keyDown(k); }
  void release(Key k) { engine.input().keyUp(k); }
  // Degrees about the view axis, -180..180.
  float roll() const { return engine::deltaAngle(0, camera->localEulerAngles().z); }
};

TEST_F(Lean, TheKeysLeanAndBothTogetherLeanLeft) {
  struct Case {
    Key a, b;
    float roll, shift;  // where the camera settles: degrees about the view, metres sideways
  } cases[] = {{Key::Alpha3, Key::None, -15, 0.5f},
               {Key::Alpha1, Key::None, 15, -0.5f},
               {Key::Alpha1, Key::Alpha3, 15, -0.5f}};
  for (const Case& c : cases) {
    build("PC");
    hold(c.a);
    if (c.b != Key::None) hold(c.b);
    frames(64);
    EXPECT_NEAR(roll(), c.roll, 0.01f);
    EXPECT_NEAR(camera->localPosition().x, c.shift, 1e-4f);
    release(c.a);
    if (c.b != Key::None) release(c.b);
    frames(1);
  }
}

TEST_F(Lean, LettingGoReturnsTheRollAtItsOwnSpeedAndTheShiftAtTheLeanSpeed) {
  build("PC");
  hold(Key::Alpha3);
  frames(64);
  release(Key::Alpha3);
  frames(1);
  // One frame of return: the roll by 4 x dt of the way, the shift by 8 x dt of it.
  EXPECT_NEAR(roll(), -15 * (1 - 4 * kDt), 0.05f);
  EXPECT_NEAR(camera->localPosition().x, 0.5f * (1 - 8 * kDt), 1e-4f);
  frames(200);
  EXPECT_NEAR(roll(), 0, 0.01f);
  EXPECT_NEAR(camera->localPosition().x, 0, 1e-4f);
}

TEST_F(Lean, AWallTooCloseOnThatSideStopsTheLean) {
  struct Case {
    float wall;  // m to the right of the holder; 0 for none
    bool leans;
  } cases[] = {{0, true},     {1.5f, true}, {1.02f, true}, {1.0f, false},
               {0.5f, false}, {3, true}};  // beyond the ray: no wall at all, whatever the distance
  for (const Case& c : cases) {
    build("PC", c.wall);
    hold(Key::Alpha3);
    frames(64);
    EXPECT_NEAR(camera->localPosition().x, c.leans ? 0.5f : 0, 1e-3f) << "wall at " << c.wall;
    release(Key::Alpha3);
  }
}

TEST_F(Lean, TheZoomEasesBothCamerasOnPcOnly) {
  build("PC");
  engine.input().mouseButtonDown(1);
  frames(64);
  EXPECT_NEAR(main->fieldOfView, 30, 0.1f);
  EXPECT_NEAR(arms->fieldOfView, 30, 0.1f) << "the arms follow the view";
  engine.input().mouseButtonUp(1);
  frames(64);
  EXPECT_NEAR(main->fieldOfView, 60, 0.1f);

  // Not zoomed: switched off, a wall hit, or the Mobile configuration.
  struct Case {
    const char* device;
    bool enabled, wallHit;
  } cases[] = {{"PC", false, false}, {"PC", true, true}, {"Mobile", true, false}};
  for (const Case& c : cases) {
    build(c.device);
    functions->zoomEnabled = c.enabled;
    functions->wallHit = c.wallHit;
    main->fieldOfView = 45;
    engine.input().mouseButtonDown(1);
    frames(64);
    EXPECT_NEAR(main->fieldOfView, 60, 0.1f) << c.device << " enabled " << c.enabled;
    engine.input().mouseButtonUp(1);
    frames(1);
  }
}

TEST_F(Lean, ResetDefaultsRestoresTheDesignersValues) {
  build("PC");
  functions->NormalFOV = 90;
  functions->ZoomFOV = 10;
  functions->ZoomSmooth = 1;
  functions->UnzoomSmooth = 2;
  functions->ResetDefaults();
  EXPECT_EQ(functions->NormalFOV, 60);
  EXPECT_EQ(functions->ZoomFOV, 30);
  EXPECT_EQ(functions->ZoomSmooth, 10);
  EXPECT_EQ(functions->UnzoomSmooth, 5);
}

}  // namespace
