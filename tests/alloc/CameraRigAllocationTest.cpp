// Steady frames of the camera rig's lean, zoom and shake allocate nothing, starting and ending
// shakes included once each shake exists.

#include <gtest/gtest.h>

#include "alloc/AllocationCounter.h"
#include "camera/CameraShakePresets.h"
#include "camera/CameraShaker.h"
#include "camera/PlayerFunctions.h"
#include "controls/First_Person_Controller_Manager.h"
#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "shell/ScriptManager.h"

namespace {

using DeviceType = First_Person_Controller_Manager::DeviceType;
using engine::Key;

TEST(CameraRigAllocation, LeaningZoomingAndShakingFramesAllocateNothing) {
  engine::Engine engine{{.fixedStep = 1.0 / 64.0}};
  engine::PhysicsWorld physics(engine);
  Umbral::Player::CameraShaker* shaker = nullptr;
  engine.loadScene("Rig", [&](engine::Scene& s) {
    s.createObject("Systems").addComponent<First_Person_Controller_Manager>().currentDeviceType =
        DeviceType::PC;
    auto& holder = s.createObject("Holder");
    auto& camera = s.createObject("Main", &holder).addComponent<engine::Camera>();
    auto& scripts = holder.addComponent<Umbral::Systems::ScriptManager>();
    scripts.MainCamera = camera;
    auto& functions = holder.addComponent<Umbral::Player::PlayerFunctions>();
    functions.LeanRay = 2;
    functions.LeanAngle = 15;
    functions.LeanPos = 0.5f;
    functions.LeanSpeed = 8;
    functions.NormalFOV = 60;
    functions.ZoomFOV = 30;
    shaker = &s.createObject("Shaker", &holder).addComponent<Umbral::Player::CameraShaker>();
  });
  // Made before counting: the shakes are the caller's objects.
  std::vector<std::shared_ptr<Umbral::Player::CameraShakeInstance>> shakes;
  // One shake for each start in the loop below: 512 frames with a start every 64 make eight, so
  // the indices run from 0 to 7.
  for (int i = 0; i < 8; ++i)
    shakes.push_back(Umbral::Player::CameraShakePresets::Bump());
  shakes.reserve(shakes.size());
  // Lets the components start and run their first frames outside the count.
  engine.runFrames(4);
  {
    test::AllocationCounter counter;
    for (int i = 0; i < 512; ++i) {
      engine::Input& in = engine.input();
      // The key is down for the first half of every 64 frames and the mouse button for the first
      // half of every 128, so the counted span holds eight key presses and four button presses,
      // overlapping and apart.
      if (i % 64 == 0) in.keyDown(Key::Alpha3);
      if (i % 64 == 32) in.keyUp(Key::Alpha3);
      if (i % 128 == 0) in.mouseButtonDown(1);
      if (i % 128 == 64) in.mouseButtonUp(1);
      // The last shake starts at frame 449 and has 63 frames, about 0.98 s, to run out before the
      // check after the loop.
      if (i % 64 == 1) shaker->Shake(shakes[static_cast<size_t>(i / 64)]);
      engine.step();
    }
    // Read while the counter is in scope, before the check on the shaker and the unloading, which
    // are free to allocate.
    EXPECT_EQ(counter.count(), 0u);
  }
  EXPECT_FALSE(shaker->IsShaking()) << "every shake ran out and left the list";
  engine.unloadScene();
}

}  // namespace
