#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Errors.h"

namespace {

using engine::AnimationClip;
using engine::ClipEvent;
using engine::Vec3;
using engine::Vec4;
using nlohmann::json;

engine::AnimationClipPtr clipFrom(const char* text) {
  return engine::loadAnimationClip(std::string_view(text), "test");
}

std::string refusal(const char* text) {
  try {
    clipFrom(text);
  } catch (const engine::ArgumentError& e) {
    return e.what();
  }
  return "accepted";
}

TEST(AnimationClipLoad, ReadsCurvesEventsAndLength) {
  const auto clip = clipFrom(R"({
    "name": "Wave", "loop": true,
    "curves": [
      {"path": "Arm/Hand", "property": "position", "keys": [[0, 0, 0, 0], [1, 2, 4, 6]]},
      {"path": "", "property": "rotation", "keys": [[0, 0, 0, 0], [0.5, 0, 90, 0]]}],
    "events": [{"time": 0.75, "function": "SendEvent", "string": "Wave"},
               {"time": 0.25, "function": "PlayFootstep"}]})");
  EXPECT_EQ(clip->name(), "Wave");
  EXPECT_TRUE(clip->loop());
  EXPECT_FLOAT_EQ(clip->length(), 1.0f) << "without a length, the last key's time";
  ASSERT_EQ(clip->events().size(), 2u);
  EXPECT_EQ(clip->events()[0].function, "PlayFootstep") << "events are sorted by time";
  EXPECT_EQ(clip->events()[1].argument, ClipEvent::Argument::String);
  EXPECT_EQ(clip->events()[1].stringArgument, "Wave");

  const Vec4 mid = clip->sample(0, 0.25f);
  EXPECT_FLOAT_EQ(mid.x, 0.5f);
  EXPECT_FLOAT_EQ(mid.z, 1.5f);
  // Half-way from no turn to a quarter turn about +y (Euler degrees in the file).
  const Vec4 q = clip->sample(1, 0.25f);
  const engine::Quat turn(q.w, q.x, q.y, q.z);
  const Vec3 forward = engine::rotate(turn, engine::kForward);
  EXPECT_NEAR(forward.x, std::sin(45.0f * engine::kDegToRad), 1e-5f);
  EXPECT_NEAR(forward.z, std::cos(45.0f * engine::kDegToRad), 1e-5f);
  // Outside the keys the curve holds its ends.
  EXPECT_FLOAT_EQ(clip->sample(0, -1.0f).x, 0.0f);
  EXPECT_FLOAT_EQ(clip->sample(0, 9.0f).y, 4.0f);
}

TEST(AnimationClipLoad, InterpolationShapes) {
  const auto clip = clipFrom(R"({"curves": [
      {"path": "a", "property": "position", "interpolation": "linear", "keys": [[0, 0, 0, 0], [1, 1, 0, 0]]},
      {"path": "b", "property": "position", "interpolation": "ease", "keys": [[0, 0, 0, 0], [1, 1, 0, 0]]},
      {"path": "c", "property": "position", "interpolation": "step", "keys": [[0, 0, 0, 0], [1, 1, 0, 0]]}]})");
  struct Case {
    float time;
    float linear, ease, step;
  };
  for (Case c : {Case{0.25f, 0.25f, 0.15625f, 0.0f}, Case{0.5f, 0.5f, 0.5f, 0.0f},
                 Case{1.0f, 1.0f, 1.0f, 1.0f}}) {
    EXPECT_FLOAT_EQ(clip->sample(0, c.time).x, c.linear) << c.time;
    EXPECT_FLOAT_EQ(clip->sample(1, c.time).x, c.ease) << c.time;
    EXPECT_FLOAT_EQ(clip->sample(2, c.time).x, c.step) << c.time;
  }
}

TEST(AnimationClipLoad, RotationKeysOnOppositeSidesBlendTheShortWay) {
  // 170 and -170 degrees are 20 degrees apart; a naive blend of their quaternions would turn
  // through 340 and pass 0 on the way.
  const auto clip = clipFrom(R"({"curves": [
      {"path": "", "property": "rotation", "keys": [[0, 0, 170, 0], [1, 0, -170, 0]]}]})");
  const Vec4 q = clip->sample(0, 0.5f);
  const Vec3 forward = engine::rotate(engine::Quat(q.w, q.x, q.y, q.z), engine::kForward);
  EXPECT_NEAR(forward.z, -1.0f, 1e-5f) << "half-way is 180 degrees, facing back";
}

TEST(AnimationClipLoad, BadDataIsRefusedWithWhereAndWhat) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"{", "not valid JSON"},
      {"[]", "expected an object"},
      {R"({"curves": [{"path": "a", "keys": [[0, 0, 0, 0]]}]})",
       "curves[0]: 'property' is missing"},
      {R"({"curves": [{"property": "scale", "keys": [[0, 1, 1, 1]]}]})",
       "'scale' is not a property"},
      {R"({"curves": [{"property": "position", "keys": [[0, 1, 1]]}]})",
       "curves[0].keys[0]: expected 4 numbers, found 3"},
      {R"({"curves": [{"property": "position", "keys": [[0, 0, 0, 0], [0, 1, 1, 1]]}]})",
       "keys[1]: the key's time 0.000000 s is not after the previous key's"},
      {R"({"curves": [{"property": "position", "keys": []}]})", "at least one key"},
      {R"({"curves": [{"property": "position", "keys": [[0, "x", 0, 0]]}]})",
       "keys[0][1]: expected a number, found string"},
      {R"({"curves": [{"property": "position", "interpolation": "cubic", "keys": [[0, 0, 0, 0]]}]})",
       "'cubic' is not an interpolation"},
      {R"({"curves": [{"property": "position", "keys": [[0, 0, 0, 0]]},
                      {"property": "position", "keys": [[0, 1, 0, 0]]}]})",
       "animates the same path and property as an earlier curve"},
      {R"({"length": 1, "events": [{"time": 2, "function": "f"}]})", "lies outside the clip"},
      {R"({"events": [{"time": 0}]})", "events[0]: 'function' is missing"},
      {R"({"events": [{"time": 0, "function": "f", "string": "a", "int": 1}]})",
       "an event takes one argument"},
      {R"({"length": -1})", "the length must be a finite number of seconds >= 0"},
  };
  for (const Case& c : cases) {
    const std::string message = refusal(c.text);
    EXPECT_NE(message.find("animation clip"), std::string::npos) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.text << "\n  gave: " << message;
  }
}

// --- Events passed by playback ---

std::string fired(const AnimationClip& clip, double from, double to, bool loop) {
  std::string out;
  engine::forEachPassedEvent(clip, from, to, loop, [&](const ClipEvent& e) {
    out += e.function;
    return true;
  });
  return out;
}

TEST(AnimationClipEvents, FireOncePerPassAlsoWhenAStepJumpsOverThem) {
  // Events a at 0, b at 0.5 s, c at the end, in a clip of 1 s (normalised times 0, 0.5, 1).
  const auto clip = clipFrom(R"({"length": 1, "events": [
      {"time": 0, "function": "a"}, {"time": 0.5, "function": "b"}, {"time": 1, "function": "c"}]})");
  struct Case {
    double from, to;
    bool loop;
    const char* fired;
  };
  const Case cases[] = {
      {0.0, 0.1, true, "a"},        // the first frame of a pass fires what is at its start
      {0.1, 0.4, true, ""},         // nothing in between
      {0.4, 0.5, true, ""},         // [from, to): b fires in the frame that starts at it
      {0.5, 0.6, true, "b"},        //
      {0.1, 0.9, true, "b"},        // a jump over b fires it
      {0.9, 1.1, true, "ca"},       // the wrap: the end of one pass, the start of the next
      {0.4, 2.6, true, "bcabcab"},  // two whole passes in one step, each event once a pass
      {0.9, 1.0, false, "c"},       // once: the very end fires when playback reaches it
      {1.0, 1.5, false, ""},        // ... and not again while it holds there
      {0.4, 2.6, false, "bc"},      // once: a single pass however far the time runs
      {0.6, 0.4, true, "b"},        // backwards
      {1.1, 0.9, true, "ac"},       // backwards over the wrap
      {0.3, 0.3, true, ""},         // standing still
  };
  for (const Case& c : cases)
    EXPECT_EQ(fired(*clip, c.from, c.to, c.loop), c.fired)
        << c.from << " -> " << c.to << (c.loop ? " loop" : " once");
}

TEST(AnimationClipEvents, StopsWhenTheReceiverIsFull) {
  const auto clip = clipFrom(R"({"length": 1, "events": [{"time": 0.5, "function": "a"}]})");
  int calls = 0;
  const bool finished = engine::forEachPassedEvent(*clip, 0.0, 1e9, true,
                                                   [&](const ClipEvent&) { return ++calls < 3; });
  EXPECT_FALSE(finished);
  EXPECT_EQ(calls, 3) << "a huge step is bounded by the receiver, not by the passes";
}

}  // namespace
