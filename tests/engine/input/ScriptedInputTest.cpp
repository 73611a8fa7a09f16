/*
 * Checks that ScriptedInput hands stored events to an Input in the right frame and order, and that
 * it refuses bad ones when they are added. Events are added by frame number or by game time, and
 * pump sends those that have come due. The fixture pairs one script with one Input, and runFrame
 * pumps before it begins the frame, so an event shows in the frame it names. The last test leaves
 * the pumping to Engine, with the script added as an input source.
 */
#include "engine/input/ScriptedInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/loop/Engine.h"

#include "engine/input/Input.h"

namespace engine {
namespace {

constexpr float kDt = 0.125f;         // seconds per frame
// Keep equal to kDt, so that the time given to pump and the time given to beginFrame describe the
// same frame.
constexpr double kFrameTime = 0.125;  // game time of frame n is n * kFrameTime, exactly

// gtest builds a new fixture for each TEST_F, so both members start empty in every test.
class ScriptedInputTest : public ::testing::Test {
 protected:
  // One engine frame: the script is pumped just before the input frame begins.
  void runFrame(int frame) {
    // The order matters: beginFrame turns the events received so far into the frame's state, so
    // pumping after it would make each event show one frame late.
    script.pump(input, frame, frame * kFrameTime);
    input.beginFrame(kDt);
  }

  Input input;
  ScriptedInput script;
};

TEST_F(ScriptedInputTest, FrameEventsArriveInTheirFrames) {
  // The second number is the frame of the release, not the last held frame: W is held in frames 2
  // and 3, and the up edge comes in 4.
  script.holdKey(Key::W, 2, 4);
  // Press and release both go out in frame 3, so Space shows a down and an up edge there but never
  // reads as held.
  script.tapKey(Key::Space, 3);
  script.clickMouseButton(1, 1);
  script.holdMouseButton(2, 1, 3);

  struct Expected {
    // right means that button 1 has both edges in the same frame, as a click does. middle means
    // that button 2 is held or just released, so it stays set in its release frame 3.
    bool wHeld, wDown, wUp, spaceDown, spaceUp, right, middle;
  };
  const std::vector<Expected> frames = {
      {0, 0, 0, 0, 0, 0, 0},  // 0
      {0, 0, 0, 0, 0, 1, 1},  // 1: click and the middle press
      {1, 1, 0, 0, 0, 0, 1},  // 2: W down
      {1, 0, 0, 1, 1, 0, 1},  // 3: Space tapped, middle released
      {0, 0, 1, 0, 0, 0, 0},  // 4: W up
      {0, 0, 0, 0, 0, 0, 0},  // 5
  };
  for (int f = 0; f < static_cast<int>(frames.size()); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    runFrame(f);
    const Expected& e = frames[static_cast<std::size_t>(f)];
    EXPECT_EQ(input.getKey(Key::W), e.wHeld);
    EXPECT_EQ(input.getKeyDown(Key::W), e.wDown);
    EXPECT_EQ(input.getKeyUp(Key::W), e.wUp);
    EXPECT_FALSE(input.getKey(Key::Space));
    EXPECT_EQ(input.getKeyDown(Key::Space), e.spaceDown);
    EXPECT_EQ(input.getKeyUp(Key::Space), e.spaceUp);
    EXPECT_EQ(input.getMouseButtonDown(1) && input.getMouseButtonUp(1), e.right);
    EXPECT_EQ(input.getMouseButton(2) || input.getMouseButtonUp(2), e.middle);
  }
  // Events that have been sent leave the queue, so nothing may be left once the last named frame
  // has passed.
  EXPECT_EQ(script.pendingCount(), 0u);
}

TEST_F(ScriptedInputTest, TimeEventsArriveInTheFirstFrameAtOrAfterTheirTime) {
  // Frame 2 is at 2 * 0.125 = 0.25, so an event whose time equals the frame's time is already due.
  script.addAtTime(0.25, InputEvent::keyDown(Key::W));  // exactly frame 2
  // 0.3 is later than frame 2 at 0.25, so it waits for frame 3 at 0.375. Events are never sent
  // early.
  script.addAtTime(0.3, InputEvent::keyUp(Key::W));     // between frames 2 and 3
  std::vector<int> downs, ups;
  for (int f = 0; f < 5; ++f) {
    runFrame(f);
    if (input.getKeyDown(Key::W)) downs.push_back(f);
    if (input.getKeyUp(Key::W)) ups.push_back(f);
  }
  // Comparing whole lists catches an event that is repeated or late as well as one that is
  // missing.
  EXPECT_EQ(downs, std::vector<int>{2});
  EXPECT_EQ(ups, std::vector<int>{3});
}

TEST_F(ScriptedInputTest, EventsDueTogetherKeepTheOrderTheyWereAdded) {
  // Two cursor placements make the order visible: the one sent last decides the final position.
  const Vec2 first{1.0f, 1.0f};
  const Vec2 second{2.0f, 2.0f};
  struct Case {
    const char* name;
    std::function<void(ScriptedInput&)> add;
    Vec2 expected;  // the last placement wins
  };
  const std::vector<Case> cases = {
      {"same frame",
       [&](ScriptedInput& s) {
         s.addAtFrame(3, InputEvent::mouseMovedTo(first));
         s.addAtFrame(3, InputEvent::mouseMovedTo(second));
       },
       second},
      {"same time",
       [&](ScriptedInput& s) {
         s.addAtTime(0.375, InputEvent::mouseMovedTo(second));
         s.addAtTime(0.375, InputEvent::mouseMovedTo(first));
       },
       first},
      {"frame event added before a time event",
       [&](ScriptedInput& s) {
         s.addAtFrame(3, InputEvent::mouseMovedTo(first));
         s.addAtTime(0.375, InputEvent::mouseMovedTo(second));
       },
       second},
      {"time event added before a frame event",
       [&](ScriptedInput& s) {
         // At 0.375 s both events are due in frame 3, so the order of adding settles the tie,
         // whichever kind was added first.
         s.addAtTime(0.375, InputEvent::mouseMovedTo(second));
         s.addAtFrame(3, InputEvent::mouseMovedTo(first));
       },
       first},
      {"added out of order is sent in frame order",
       [&](ScriptedInput& s) {
         // Here the order of adding must not win: the event of frame 1 goes out before that of
         // frame 3, even when one pump sends both.
         s.addAtFrame(3, InputEvent::mouseMovedTo(second));
         s.addAtFrame(1, InputEvent::mouseMovedTo(first));
       },
       second},
      {"added out of order is sent in time order",
       [&](ScriptedInput& s) {
         s.addAtTime(0.3, InputEvent::mouseMovedTo(first));
         s.addAtTime(0.1, InputEvent::mouseMovedTo(second));
       },
       first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Local objects instead of the fixture's, since each case needs an empty script and an
    // untouched cursor.
    Input in;
    ScriptedInput s;
    c.add(s);
    s.pump(in, 3, 3 * kFrameTime);  // everything is due at once
    in.beginFrame(kDt);
    EXPECT_EQ(in.mousePosition(), c.expected);
  }
}

TEST_F(ScriptedInputTest, KeyPressAndReleaseInOneFrameKeepTheirOrder) {
  script.addAtFrame(1, InputEvent::keyDown(Key::E));
  script.addAtFrame(1, InputEvent::keyUp(Key::E));
  script.addAtFrame(2, InputEvent::keyDown(Key::Q));
  script.addAtFrame(3, InputEvent::keyUp(Key::Q));  // added release first: Q stays held
  script.addAtFrame(3, InputEvent::keyDown(Key::Q));
  runFrame(1);
  // Both edges are set and the key is not held, which fits a press followed by a release and not
  // the reverse.
  EXPECT_TRUE(input.getKeyDown(Key::E) && input.getKeyUp(Key::E));
  EXPECT_FALSE(input.getKey(Key::E));
  runFrame(2);
  runFrame(3);
  EXPECT_TRUE(input.getKey(Key::Q));
}

TEST_F(ScriptedInputTest, EachEventIsSentOnceAndSkippedFramesCatchUp) {
  // The amounts 1, 2, 4, 8 and 16 are distinct powers of two, so a wrong total shows which event
  // was lost or sent twice.
  script.addAtFrame(1, InputEvent::mouseMoved({1.0f, 0.0f}));
  script.addAtFrame(2, InputEvent::mouseMoved({2.0f, 0.0f}));
  script.addAtFrame(3, InputEvent::mouseMoved({4.0f, 0.0f}));
  script.addAtTime(0.2, InputEvent::mouseMoved({0.0f, 8.0f}));
  script.addAtFrame(6, InputEvent::mouseMoved({16.0f, 0.0f}));

  script.pump(input, 3, 3 * kFrameTime);  // frames 1..3 and time 0.2 at once
  // A repeated pump for the same frame must send nothing, or the delta would double to (14, 16).
  script.pump(input, 3, 3 * kFrameTime);  // nothing new
  input.beginFrame(kDt);
  // x is 1 + 2 + 4 = 7 from the three frame events and y is 8 from the time event. The event of
  // frame 6 is the one still pending.
  EXPECT_EQ(input.mouseDelta(), Vec2(7.0f, 8.0f));
  EXPECT_EQ(script.pendingCount(), 1u);

  runFrame(4);
  EXPECT_EQ(input.mouseDelta(), Vec2(0.0f, 0.0f));

  // Drops the waiting event of frame 6, which would otherwise give a delta of (16, 0) below.
  script.clear();
  EXPECT_EQ(script.pendingCount(), 0u);
  runFrame(6);
  EXPECT_EQ(input.mouseDelta(), Vec2(0.0f, 0.0f));
}

TEST_F(ScriptedInputTest, AnEventAddedForAPassedFrameGoesOutWithTheNextPump) {
  script.addAtFrame(3, InputEvent::keyDown(Key::Q));
  script.addAtTime(0.25, InputEvent::keyDown(Key::E));
  // Stays pending throughout, so the late additions below have to be placed ahead of an event that
  // is still waiting.
  script.addAtFrame(20, InputEvent::keyDown(Key::R));
  for (int f = 0; f <= 10; ++f)
    runFrame(f);
  // Earlier than events already sent: they must still go out, not be skipped.
  script.addAtFrame(2, InputEvent::keyDown(Key::W));
  script.addAtTime(0.1, InputEvent::keyDown(Key::S));
  runFrame(11);
  EXPECT_TRUE(input.getKeyDown(Key::W));
  EXPECT_TRUE(input.getKeyDown(Key::S));
  // Catching up on late events must not pull R forward from frame 20.
  EXPECT_FALSE(input.getKey(Key::R));
  for (int f = 12; f <= 20; ++f)
    runFrame(f);
  // The loop stops exactly at frame 20, the one frame in which the down edge can be seen.
  EXPECT_TRUE(input.getKeyDown(Key::R));
  EXPECT_EQ(script.pendingCount(), 0u);
}

TEST_F(ScriptedInputTest, AxisOverridesAreSetAndCleared) {
  script.addAtFrame(1, InputEvent::setAxisOverride("Horizontal", 0.5f));
  // Outside the range, so it reads back as -1.
  script.addAtFrame(2, InputEvent::setAxisOverride("Vertical", -3.0f));
  script.addAtFrame(3, InputEvent::clearAxisOverride("Horizontal"));
  // The index is the frame. An override lasts until it is cleared: Vertical is still -1 in frame
  // 3, while Horizontal returns to 0 because no key is held.
  const std::vector<std::pair<float, float>> expected = {
      {0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, -1.0f}, {0.0f, -1.0f}};
  for (int f = 0; f < 4; ++f) {
    runFrame(f);
    EXPECT_EQ(input.getAxis("Horizontal"), expected[static_cast<std::size_t>(f)].first) << f;
    EXPECT_EQ(input.getAxis("Vertical"), expected[static_cast<std::size_t>(f)].second) << f;
  }
}

TEST_F(ScriptedInputTest, AnAxisNameNeedNotOutliveTheEvent) {
  {
    // Allocated on the heap so that its memory is really freed at the closing brace, before the
    // event is sent in frame 1.
    auto name = std::make_unique<std::string>("Vertical");
    InputEvent event;
    event.type = InputEvent::Type::SetAxisOverride;
    event.axis = *name;
    event.value = 0.25f;
    script.addAtFrame(1, event);
  }  // the name's storage is gone; the sanitizer build catches a dangling view
  runFrame(1);
  EXPECT_EQ(input.getAxis("Vertical"), 0.25f);
}

TEST_F(ScriptedInputTest, SwipeBeginsMovesEachFrameAndEnds) {
  // Frames 1 to 4 make three steps, so each moves a third of (30, 60), which is (10, 20). The last
  // step and the end share frame 4, so Ended still carries a delta.
  script.swipe(4, {0.0f, 0.0f}, {30.0f, 60.0f}, 1, 4);
  struct Expected {
    TouchPhase phase;
    Vec2 position, delta;
  };
  const std::vector<Expected> frames = {
      {TouchPhase::Began, {0.0f, 0.0f}, {0.0f, 0.0f}},
      {TouchPhase::Moved, {10.0f, 20.0f}, {10.0f, 20.0f}},
      {TouchPhase::Moved, {20.0f, 40.0f}, {10.0f, 20.0f}},
      {TouchPhase::Ended, {30.0f, 60.0f}, {10.0f, 20.0f}},
  };
  for (int f = 1; f <= 4; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    runFrame(f);
    // The table starts at frame 1, where the swipe begins, hence the f - 1.
    const Expected& e = frames[static_cast<std::size_t>(f - 1)];
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).fingerId, 4);
    EXPECT_EQ(input.touch(0).phase, e.phase);
    EXPECT_FLOAT_EQ(input.touch(0).position.x, e.position.x);
    EXPECT_FLOAT_EQ(input.touch(0).position.y, e.position.y);
    EXPECT_FLOAT_EQ(input.touch(0).deltaPosition.x, e.delta.x);
    EXPECT_FLOAT_EQ(input.touch(0).deltaPosition.y, e.delta.y);
    // A lone touch also works mouse button 0, pressing it in the first frame of the swipe and
    // releasing it in the last.
    EXPECT_EQ(input.getMouseButtonDown(0), f == 1);
    EXPECT_EQ(input.getMouseButtonUp(0), f == 4);
  }
  runFrame(5);
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(ScriptedInputTest, TouchEventsPassThrough) {
  script.addAtFrame(1, InputEvent::touchBegan(1, {5.0f, 5.0f}));
  script.addAtFrame(1, InputEvent::touchBegan(2, {6.0f, 6.0f}));
  script.addAtFrame(2, InputEvent::touchMoved(1, {7.0f, 5.0f}));
  script.addAtFrame(2, InputEvent::touchCancelled(2));
  script.addAtFrame(3, InputEvent::touchEnded(1));
  runFrame(1);
  ASSERT_EQ(input.touchCount(), 2);
  runFrame(2);
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.touch(1).phase, TouchPhase::Cancelled);
  // Finger 2 was listed as cancelled in frame 2 and is gone now, so the ended finger 1 is the one
  // touch left.
  runFrame(3);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
}

TEST_F(ScriptedInputTest, BadEventsAreRejectedWhenAddedAndNothingIsKept) {
  // Filling in the fields by hand goes around the checks in the factory functions, so adding an
  // event has to check it again.
  InputEvent badKey;
  badKey.type = InputEvent::Type::KeyUp;
  badKey.key = Key::Count;
  InputEvent badButton;
  badButton.type = InputEvent::Type::MouseButtonDown;
  badButton.id = 3;
  InputEvent badAxis;
  badAxis.type = InputEvent::Type::ClearAxisOverride;
  badAxis.axis = "Jump";
  InputEvent badType;
  badType.type = static_cast<InputEvent::Type>(200);

  // Errors surface when the script is written, not frames later when pump would send the event.
  // The factories throw before the script is involved at all.
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"key factory", [] { (void)InputEvent::keyDown(static_cast<Key>(500)); }},
      {"button factory", [] { (void)InputEvent::mouseButtonUp(-1); }},
      {"axis factory", [] { (void)InputEvent::setAxisOverride("horizontal", 1.0f); }},
      {"NaN override",
       [] {
         (void)InputEvent::setAxisOverride("Horizontal", std::numeric_limits<float>::quiet_NaN());
       }},
      {"hand-built key", [&] { script.addAtFrame(1, badKey); }},
      {"hand-built button", [&] { script.addAtTime(1.0, badButton); }},
      {"hand-built axis", [&] { script.addAtFrame(1, badAxis); }},
      {"hand-built type", [&] { script.addAtFrame(1, badType); }},
      {"NaN time",
       [&] {
         script.addAtTime(std::numeric_limits<double>::quiet_NaN(), InputEvent::keyUp(Key::A));
       }},
      {"infinite time",
       [&] {
         script.addAtTime(std::numeric_limits<double>::infinity(), InputEvent::keyUp(Key::A));
       }},
      {"release before press", [&] { script.holdKey(Key::W, 5, 4); }},
      {"button release before press", [&] { script.holdMouseButton(0, 5, 4); }},
      {"swipe without length",
       [&] {
         // Start and end in the same frame leave no step to spread the path over, so a swipe has
         // to end later than it starts.
         script.swipe(1, {0.0f, 0.0f}, {1.0f, 1.0f}, 3, 3);
       }},
  };
  for (const auto& [name, call] : calls) {
    EXPECT_THROW(call(), engine::ArgumentError) << name;
  }
  // Also covers the calls that add several events: holdKey with its release before its press must
  // throw before storing the press, or one event would be left here.
  EXPECT_EQ(script.pendingCount(), 0u);
}

}  // namespace
}  // namespace engine

namespace {

// The script as the engine's input source: events land in the frame they name.
TEST(ScriptedInputSource, FeedsTheEngineFrameByFrame) {
  engine::Engine engine({.fixedStep = 0.125});
  engine::ScriptedInput script;
  script.holdKey(engine::Key::W, 2, 4);
  script.addAtTime(0.5, engine::InputEvent::touchBegan(1, {10, 20}));
  engine.addInputSource(script);
  std::vector<bool> held;
  std::vector<float> vertical;
  // The first step is frame 1, so entry i of both lists belongs to frame i + 1. W is held in
  // frames 2 and 3, which are entries 1 and 2.
  for (int i = 0; i < 5; ++i) {
    engine.step();
    held.push_back(engine.input().getKey(engine::Key::W));
    vertical.push_back(engine.input().getAxis("Vertical"));
  }
  EXPECT_EQ(held, (std::vector<bool>{false, true, true, false, false}));
  // The axis climbs 0.375 in each of the two held frames, then falls back 0.375 a frame to 0.
  EXPECT_EQ(vertical, (std::vector<float>{0, 0.375f, 0.75f, 0.375f, 0}))
      << "the axis smooths with the engine's unscaled frame time";
  // The touch began in frame 4 and the script never ends it, so it is still listed after frame 5.
  EXPECT_EQ(engine.input().touchCount(), 1) << "0.5 s is frame 4 at 1/8 s";
}

}  // namespace
