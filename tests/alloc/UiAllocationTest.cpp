/*
 * Plays a small UI scene with three simulated fingers and checks that 128 frames of it make no
 * allocation. The scene is built first, then a warm-up of 64 frames runs the same play before the
 * counter starts. The click count and the held stick show that the touches reached the controls.
 */
#include <gtest/gtest.h>

#include "alloc/AllocationCounter.h"
#include "controls/Attack_Manager.h"
#include "controls/LongPressHandler.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimatorController.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFixture.h"

namespace {

using engine::Vec2;

class UiFrameAllocation : public test::UiFixture {
 protected:
  engine::AnimationSystem animation{engine};
};

// Play on the on-screen controls: one finger circles on the joystick, one holds the run
// button, a third taps a button and the screen (each tap also throws a punch).
TEST_F(UiFrameAllocation, FramesOfTouchPlayAllocateNothing) {
  engine::Joystick* stick = nullptr;
  engine::Button* button = nullptr;
  int clicks = 0;
  load([&](engine::Scene& s) {
    auto& arms = s.createObject("Arms");
    auto& animator = arms.addComponent<engine::Animator>();
    animator.controller = engine::loadAnimatorController(
        R"({"layers": [{"name": "Base", "states": [{"name": "Idle"}]},
            {"name": "Actions", "states": [{"name": "PUNCH", "clip": {"length": 0.2}}]}]})",
        "punch");
    s.createObject("Attack").addComponent<Attack_Manager>().animator = &animator;
    auto& base = widget(s, "Joystick", {200, 200}, {200, 200});
    stick = &base.gameObject().addComponent<engine::Joystick>();
    stick->snapHorizontal = true;
    widget(s, "Run", {1100, 150}, {120, 120}).gameObject().addComponent<LongPressHandler>();
    button =
        &widget(s, "Button", {640, 600}, {100, 100}).gameObject().addComponent<engine::Button>();
    button->onClick.add([&clicks] { ++clicks; });
    auto& caption = widget(s, "Caption", {640, 600}, {100, 100}, &button->gameObject());
    // The caption covers the same rectangle as its button, so it must not be a target for the taps
    // meant for the button.
    caption.pointerTarget = false;
    caption.gameObject().addComponent<engine::Label>().text = "PAUSE";
    for (int i = 0; i < 100; ++i)  // scenery the hit test walks past
      s.createObject("Prop" + std::to_string(i));
  });
  // Frame numbers carry on from call to call: 1 to 64, then 65 to 192, so the circle and the taps
  // go on without a jump. At 0.1 radians a frame the warm-up turns 6.4, just over a full circle.
  auto play = [&](int from, int count) {
    for (int f = from; f < from + count; ++f) {
      const float a = static_cast<float>(f) * 0.1f;
      input().touchMoved(0, Vec2(200, 200) + 80.0f * Vec2(std::cos(a), std::sin(a)));
      // Finger 2 goes down at multiples of 8 and up four frames later. Frame 72 hits the button,
      // frame 80 the bare screen.
      if (f % 8 == 0) input().touchBegan(2, f % 16 ? Vec2(640, 600) : Vec2(800, 400));
      if (f % 8 == 4) input().touchEnded(2);
      engine.step();
    }
  };
  input().touchBegan(0, {200, 200});
  input().touchBegan(1, {1100, 150});
  play(1, 64);  // warm up

  test::AllocationCounter counter;
  play(65, 128);
  EXPECT_EQ(counter.count(), 0u);
  // The warm-up taps the button four times (frames 8, 24, 40 and 56), so more than four clicks
  // needs some in the counted frames.
  EXPECT_GT(clicks, 4) << "the frames did the work they claim";
  EXPECT_TRUE(stick->held());
}

}  // namespace
