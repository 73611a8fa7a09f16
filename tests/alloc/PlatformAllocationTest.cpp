// The platform layer's share of a frame: translating a frame's worth of SDL events (keys, mouse,
// fingers, a gamepad) and pacing it allocates nothing.

#include <gtest/gtest.h>

#include "alloc/AllocationCounter.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/SdlEventTranslator.h"

namespace {

// Time moves only when the test adds to it or the pacer sleeps. A sleep jumps straight to its
// deadline, so nothing really waits, and a deadline already past leaves the time as it is.
class StepClock final : public engine::PacerClock {
 public:
  double t = 0.0;
  double now() override { return t; }
  void sleepUntil(double deadline) override { t = deadline > t ? deadline : t; }
};

TEST(PlatformFrameAllocation, TranslatingAndPacingSteadyFramesAllocatesNothing) {
  engine::Input input;
  engine::SdlEventTranslator translator;
  translator.setGeometry(input, 640, 360, 1280, 720);
  // The same id 3 is put in the axis events below, so that they belong to this gamepad.
  translator.setGamepad(input, 3);
  translator.setMouseAsFinger(true);
  StepClock clock;
  engine::FramePacer pacer(clock);
  pacer.setTargetFrameRate(60);

  // The finger runs a cycle of four frames: down at 0, moving at 1 and 2, up at 3. The mouse
  // button goes down at 1 of the same cycle, and the key alternates with odd and even frames.
  auto frame = [&](int i) {
    SDL_Event e{};
    e.type = i % 2 ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = SDL_SCANCODE_W;
    translator.translate(e, input);
    // SDL_Event is a union, so each kind of event starts from a fresh one.
    e = SDL_Event{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = i % 100;
    e.motion.xrel = 1;
    translator.translate(e, input);
    e = SDL_Event{};
    e.type = i % 4 == 0 ? SDL_FINGERDOWN : (i % 4 == 3 ? SDL_FINGERUP : SDL_FINGERMOTION);
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 77;
    e.tfinger.x = 0.01f * float(i % 100);
    translator.translate(e, input);
    e = SDL_Event{};
    e.type = i % 4 == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    translator.translate(e, input);
    e = SDL_Event{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 3;
    e.caxis.axis = i % 2 ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTY;
    e.caxis.value = int16_t(i % 3 ? 30000 : 0);
    translator.translate(e, input);
    translator.finishEvents(input, 1.0f / 60.0f);
    input.beginFrame(1.0f / 60.0f);
    // The frame's work is put at 4 ms, well under the 16.7 ms of 60 frames a second, which leaves
    // the pacer time to wait out.
    clock.t += 0.004;
    pacer.finishFrame();
  };
  for (int i = 0; i < 20; ++i)
    frame(i);  // warm-up

  test::AllocationCounter counter;
  for (int i = 20; i < 220; ++i)
    frame(i);
  EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
