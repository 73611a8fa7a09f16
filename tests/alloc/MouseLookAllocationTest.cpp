#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string_view>

#include "alloc/AllocationCounter.h"
#include "camera/MouseLook.h"
#include "controls/First_Person_Controller_Manager.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"

namespace {

using DeviceType = First_Person_Controller_Manager::DeviceType;
using engine::Vec2;

// Counts the look's "moved" lines without keeping them, so the log itself allocates nothing.
class MovedCounter final : public engine::LogSink {
 public:
  int moved = 0;
  void write(engine::LogLevel, std::string_view line) override { moved += line == "moved"; }
};

class MouseLookAllocation : public ::testing::Test {
 protected:
  std::shared_ptr<MovedCounter> lines = std::make_shared<MovedCounter>();
  engine::ScopedSink sink{lines};
  engine::Engine engine{{.fixedStep = 1.0 / 64.0}};
  Umbral::Player::MouseLook* look = nullptr;

  // The device type is process-wide: leave the default (Mobile) for the tests that follow.
  void TearDown() override {
    engine.loadScene("Restore", [](engine::Scene& s) {
      s.createObject("Restore").addComponent<First_Person_Controller_Manager>();
    });
    engine.unloadScene();
  }

  // Player / CameraHolder (the look, smoothed, free all round) / MainCamera.
  void build(DeviceType type) {
    engine.loadScene("Look", [&](engine::Scene& s) {
      s.createObject("Systems").addComponent<First_Person_Controller_Manager>().currentDeviceType =
          type;
      auto& player = s.createObject("Player");
      auto& holder = s.createObject("CameraHolder", &player);
      auto& camera = s.createObject("MainCamera", &holder);
      camera.setTag("MainCamera");
      camera.addComponent<engine::Camera>();
      look = &holder.addComponent<Umbral::Player::MouseLook>();
      look->smoothLook = true;
      look->sensitivityX = look->sensitivityY = 0.5f;
      look->minimumX = -360;
      look->maximumX = 360;
    });
  }

  // Frame i of play: fingers (or the mouse) move every frame; every 64 frames the view glides
  // with the input locked for 16 frames.
  void frame(int i, DeviceType type) {
    engine::Input& in = engine.input();
    const float a = static_cast<float>(i) * 0.2f;
    if (type == DeviceType::Mobile) {
      // Finger 0 holds the left half (never tracked); finger 1 looks, lifted every 32 frames.
      if (i == 0) in.touchBegan(0, {200, 200});
      in.touchMoved(0, Vec2(200, 200) + 60.0f * Vec2(std::cos(a), std::sin(a)));
      if (i % 32 == 0)
        in.touchBegan(1, {900, 400});
      else if (i % 32 == 31)
        in.touchEnded(1);
      else
        in.touchMoved(1, Vec2(900, 400) + 80.0f * Vec2(std::cos(a), std::sin(a)));
    } else {
      in.mouseMoved({std::cos(a), std::sin(a)});
    }
    if (i % 64 == 10) look->LerpLook({static_cast<float>(i % 360), 10}, 2, true);
    if (i % 64 == 26) look->LockLook(false);
    look->offsetX = i % 16 == 0 ? 1.0f : 0.0f;
    engine.step();
  }

  std::size_t allocationsOverSteadyFrames(DeviceType type) {
    build(type);
    for (int i = 0; i < 256; ++i)
      frame(i, type);
    test::AllocationCounter counter;
    for (int i = 256; i < 768; ++i)
      frame(i, type);
    return counter.count();
  }
};

TEST_F(MouseLookAllocation, TouchLookWithGlidesAllocatesNothing) {
  EXPECT_EQ(allocationsOverSteadyFrames(DeviceType::Mobile), 0u);
  EXPECT_GT(lines->moved, 256) << "the finger was tracked and moved";
}

TEST_F(MouseLookAllocation, MouseLookWithGlidesAllocatesNothing) {
  EXPECT_EQ(allocationsOverSteadyFrames(DeviceType::PC), 0u);
  EXPECT_NE(look->GetRotation(), Vec2(0, 0));
}

}  // namespace
