#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"
#include "support/ProjectAssets.h"

namespace {

using engine::Animator;
using engine::Vec3;

// Remembers each event with the frame it fired in and where the bone was when it did.
struct EventLog : engine::AnimationEventDispatcher {
  struct Call {
    std::string function;
    std::string argument;
    int64_t frame;
  };
  std::vector<Call> calls;
  std::function<void(engine::Component&, const engine::ClipEvent&)> also;

  void dispatch(engine::Component& player, const engine::AnimationClip&,
                const engine::ClipEvent& e) override {
    calls.push_back({e.function, e.stringArgument, engine::time().frameCount()});
    if (also) also(player, e);
  }
  int count(const std::string& function) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const Call& c) { return c.function == function; }));
  }
};

// One clip moves Bone along x from 0 to 1 over 1 s and fires "step" at 0.5 s; the other holds
// Bone at y = 10. A bool "Up" switches between them with a blend of 0.25 s (16 frames).
constexpr const char* kTwoStates = R"({
  "name": "TwoStates",
  "parameters": [{"name": "Up", "type": "bool"}, {"name": "Rate", "type": "float", "default": 1}],
  "layers": [{"name": "Base", "defaultState": "Low",
    "states": [
      {"name": "Low", "speedParameter": "Rate", "clip": {"name": "Slide", "loop": true, "length": 1,
        "curves": [{"path": "Bone", "property": "position", "keys": [[0, 0, 0, 0], [1, 1, 0, 0]]}],
        "events": [{"time": 0.5, "function": "step"}]}},
      {"name": "High", "clip": {"name": "Hold", "loop": true, "length": 1,
        "curves": [{"path": "Bone", "property": "position", "keys": [[0, 0, 10, 0]]}]}}],
    "transitions": [
      {"from": "Low", "to": "High", "duration": 0.25, "conditions": [{"parameter": "Up", "is": true}]},
      {"from": "High", "to": "Low", "duration": 0.25, "conditions": [{"parameter": "Up", "is": false}]}]},
   {"name": "Upper", "defaultState": "Empty",
    "states": [
      {"name": "Empty"},
      {"name": "Wave", "clip": {"name": "Wave", "loop": true, "length": 2,
        "curves": [{"path": "Bone/Tip", "property": "rotation", "keys": [[0, 0, 0, 0], [2, 0, 90, 0]]}]}},
      {"name": "PUNCH", "clip": {"name": "Punch", "length": 0.5,
        "curves": [{"path": "Bone/Tip", "property": "position", "keys": [[0, 0, 0, 5], [0.5, 0, 0, 5]]}]}},
      {"name": "Shift", "clip": {"name": "Shift", "length": 1,
        "curves": [{"path": "Bone", "property": "position", "keys": [[0, 8, 0, 0]]}]}}],
    "transitions": [{"from": "PUNCH", "to": "Empty", "exitTime": 1, "duration": 0.125}]}]})";

class AnimatorScene : public test::EngineFixture {
 protected:
  engine::AnimationSystem animation{engine};
  EventLog events;
  Animator* animator = nullptr;
  engine::Transform* bone = nullptr;
  engine::Transform* tip = nullptr;

  void SetUp() override {
    animation.setEventDispatcher(&events);
    const auto controller = engine::loadAnimatorController(std::string_view(kTwoStates), "test");
    load([&](engine::Scene& s) {
      auto& body = s.createObject("Body");
      bone = &s.createObject("Bone", &body).transform();
      tip = &s.createObject("Tip", &bone->gameObject()).transform();
      tip->setLocalPosition({0, 0, 1});
      animator = &body.addComponent<Animator>();
      animator->controller = controller;
    });
  }
  float x() const { return bone->localPosition().x; }
  float y() const { return bone->localPosition().y; }
};

TEST_F(AnimatorScene, BoolTransitionSwitchesStatesAndBlendsOverItsTime) {
  frames(16);
  EXPECT_EQ(animator->currentState(), "Low");
  EXPECT_FLOAT_EQ(x(), 0.25f) << "16 frames of 1/64 s along a 1 m/s curve";
  EXPECT_FLOAT_EQ(y(), 0.0f);

  animator->setBool("Up", true);
  frames(1);
  EXPECT_EQ(animator->currentState(), "High");
  EXPECT_TRUE(animator->isInTransition());
  // One frame of a 16-frame blend: 1/16 of the way from Low (x at 17/64 s) to High.
  EXPECT_FLOAT_EQ(y(), 10.0f / 16.0f);
  EXPECT_FLOAT_EQ(x(), (17.0f / 64.0f) * (15.0f / 16.0f));
  frames(7);
  EXPECT_FLOAT_EQ(y(), 10.0f * 8.0f / 16.0f) << "half-way through the blend";
  frames(8);
  EXPECT_FALSE(animator->isInTransition());
  EXPECT_FLOAT_EQ(y(), 10.0f);
  EXPECT_FLOAT_EQ(x(), 0.0f);

  animator->setBool("Up", false);
  frames(16);
  EXPECT_EQ(animator->currentState(), "Low");
  EXPECT_FLOAT_EQ(x(), 0.25f) << "Low starts again from its beginning";
  EXPECT_TRUE(logged->errors().empty());
}

TEST_F(AnimatorScene, EventsFireOncePerPassAlsoWhenFramesJumpOverThem) {
  frames(64);
  ASSERT_EQ(events.count("step"), 1);
  EXPECT_EQ(events.calls[0].frame, 33) << "the frame whose time span starts at 0.5 s";

  // 40 times faster: each frame moves 0.625 of a pass, so frames jump the event's time; over
  // 8 frames playback runs from 1 to 6 passes and passes 1.5, 2.5, 3.5, 4.5 and 5.5.
  events.calls.clear();
  animator->speed = 40.0f;
  frames(8);
  EXPECT_EQ(events.count("step"), 5);

  // Two passes and a half in one frame: the event fires twice, in that frame.
  events.calls.clear();
  animator->speed = 160.0f;
  frames(1);
  EXPECT_EQ(events.count("step"), 2);
}

TEST_F(AnimatorScene, EventsSeeThePoseAndMayPlayStates) {
  // An event operation that plays another state (the splash's "disappear" does) acts on a
  // finished evaluation: the pose of the frame is written, and the switch shows next frame.
  float xWhenFired = -1.0f;
  events.also = [&](engine::Component&, const engine::ClipEvent&) {
    xWhenFired = x();
    animator->setBool("Up", true);  // or High would hand straight back to Low
    animator->play("High");
  };
  frames(33);
  EXPECT_FLOAT_EQ(xWhenFired, 33.0f / 64.0f);
  EXPECT_EQ(animator->currentState(), "High");
  frames(1);
  EXPECT_FLOAT_EQ(y(), 10.0f);
}

TEST_F(AnimatorScene, PlayFindsTheLayerThatHoldsTheStateAndDoesNotRestartIt) {
  animator->play("Wave");
  EXPECT_TRUE(animator->isPlaying("Wave"));
  EXPECT_TRUE(animator->isPlaying("Wave", 1));
  EXPECT_FALSE(animator->isPlaying("Wave", 0));
  EXPECT_EQ(animator->currentState(0), "Low") << "the other layer is left alone";
  frames(32);
  EXPECT_DOUBLE_EQ(animator->normalizedTime(1), 0.25) << "0.5 s of a 2 s clip";

  animator->play("Wave");  // already playing: goes on
  frames(32);
  EXPECT_DOUBLE_EQ(animator->normalizedTime(1), 0.5);
  // A quarter turn over the clip's 2 s: half of it after 1 s.
  const Vec3 forward = engine::rotate(tip->localRotation(), engine::kForward);
  EXPECT_NEAR(forward.x, std::sin(45.0f * engine::kDegToRad), 1e-5f);

  animator->play("Wave", 1, 0.0f);  // with a time: starts there
  EXPECT_DOUBLE_EQ(animator->normalizedTime(1), 0.0);
  animator->play("High");
  EXPECT_EQ(animator->currentState(0), "High") << "found on layer 0";
  EXPECT_TRUE(logged->errors().empty());
}

TEST_F(AnimatorScene, AStateWithAnExitTimeHandsBackAndTheLayerLetsGo) {
  // PUNCH (0.5 s, on the upper layer) moves Tip to z = 5; after one pass the layer goes back
  // to Empty over 0.125 s, and Tip to where it rests.
  animator->play("PUNCH", 1);
  frames(1);
  EXPECT_FLOAT_EQ(tip->localPosition().z, 5.0f);
  frames(31);
  EXPECT_EQ(animator->currentState(1), "PUNCH") << "the exit time is reached, not yet passed";
  frames(1);
  EXPECT_EQ(animator->currentState(1), "Empty");
  EXPECT_FLOAT_EQ(tip->localPosition().z, 5.0f - 4.0f / 8.0f);
  frames(7);
  EXPECT_FALSE(animator->isInTransition(1));
  EXPECT_FLOAT_EQ(tip->localPosition().z, 1.0f);
  animator->play("PUNCH", 1);
  EXPECT_TRUE(animator->isPlaying("PUNCH")) << "once it is over, a press plays it again";
}

TEST_F(AnimatorScene, AnUpperLayerReplacesThePoseByItsWeight) {
  animator->setLayerWeight(1, 0.5f);
  animator->play("Shift");  // holds Bone at x = 8
  frames(16);
  EXPECT_FLOAT_EQ(x(), 0.25f + (8.0f - 0.25f) * 0.5f);
  animator->setLayerWeight(1, 1.0f);
  frames(1);
  EXPECT_FLOAT_EQ(x(), 8.0f);
}

TEST_F(AnimatorScene, ADisabledAnimatorLeavesTheBonesAndItsTime) {
  frames(16);
  animator->setEnabled(false);
  bone->setLocalPosition({3, 3, 3});
  frames(16);
  EXPECT_EQ(bone->localPosition(), Vec3(3, 3, 3));
  animator->setEnabled(true);
  frames(1);
  EXPECT_FLOAT_EQ(x(), 17.0f / 64.0f) << "time did not run while disabled";
}

TEST_F(AnimatorScene, MistakesAreOneClearErrorLineEachAndChangeNothing) {
  for (int i = 0; i < 3; ++i) {
    animator->setBool("Jump", true);  // no such parameter
    animator->setFloat("Up", 1.0f);   // a bool
    animator->play("Fly");            // no such state
    animator->play("Wave", 0);        // on the other layer
    animator->play("Wave", 5);        // no such layer
    animator->setFloat("Rate", std::nanf(""));
  }
  EXPECT_FALSE(animator->getBool("Jump"));
  frames(1);
  const std::vector<std::string> expected = {
      "ArgumentError: Animator on 'Body': controller 'TwoStates' has no parameter 'Jump'",
      "ArgumentError: Animator on 'Body': parameter 'Up' is not a float (setFloat)",
      "ArgumentError: Animator on 'Body': no layer of 'TwoStates' has a state 'Fly'",
      "ArgumentError: Animator on 'Body': layer 'Base' has no state 'Wave'",
      "OutOfRangeError: Animator on 'Body': layer 5 does not exist ('TwoStates' has 2)",
      "ArgumentError: Animator on 'Body': parameter 'Rate' cannot be nan; it keeps 1",
      "ArgumentError: Animator on 'Body': parameter 'Rate' cannot be nan; it keeps 1",
      "ArgumentError: Animator on 'Body': parameter 'Rate' cannot be nan; it keeps 1",
  };
  EXPECT_EQ(logged->errors(), expected);
  EXPECT_EQ(animator->currentState(0), "Low");
  EXPECT_FLOAT_EQ(x(), 1.0f / 64.0f) << "the rate kept its value";
}

// --- A one-dimensional blend -----------------------------------------------------------------

class BlendScene : public test::EngineFixture {
 protected:
  engine::AnimationSystem animation{engine};
  EventLog events;
  Animator* animator = nullptr;
  engine::Transform* bone = nullptr;

  void SetUp() override {
    animation.setEventDispatcher(&events);
    // Clips that hold Bone at x = -1, 0 and 2; 1 s, 1 s and 5 s long; each fires its own
    // event at its start.
    const auto controller = engine::loadAnimatorController(std::string_view(R"({
      "parameters": [{"name": "Move", "type": "float"}],
      "layers": [{"states": [{"name": "Move", "blend": {"parameter": "Move", "clips": [
        {"threshold": -1, "clip": {"name": "Back", "loop": true, "length": 1,
          "curves": [{"path": "Bone", "property": "position", "keys": [[0, -1, 0, 0]]}],
          "events": [{"time": 0, "function": "back"}]}},
        {"threshold": 0, "clip": {"name": "Still", "loop": true, "length": 1,
          "curves": [{"path": "Bone", "property": "position", "keys": [[0, 0, 0, 0]]}],
          "events": [{"time": 0, "function": "still"}]}},
        {"threshold": 1, "clip": {"name": "Ahead", "loop": true, "length": 5,
          "curves": [{"path": "Bone", "property": "position", "keys": [[0, 2, 0, 0]]}],
          "events": [{"time": 0, "function": "ahead"}]}}]}}]}]})"),
                                                           "blend");
    load([&](engine::Scene& s) {
      auto& body = s.createObject("Body");
      bone = &s.createObject("Bone", &body).transform();
      animator = &body.addComponent<Animator>();
      animator->controller = controller;
    });
  }
};

TEST_F(BlendScene, MixesTheTwoClipsAroundTheParameterAndTheHeavierOneFires) {
  struct Case {
    float move;
    float x;
  };
  for (Case c : {Case{-5, -1}, Case{-0.5f, -0.5f}, Case{0, 0}, Case{0.25f, 0.5f}, Case{0.75f, 1.5f},
                 Case{1, 2}, Case{3, 2}}) {
    animator->setFloat("Move", c.move);
    frames(1);
    EXPECT_FLOAT_EQ(bone->localPosition().x, c.x) << "Move " << c.move;
  }
  // At 0.75 the state's pass lasts 0.25 x 1 s + 0.75 x 5 s = 4 s; only "ahead" fires.
  animator->play("Move", 0, 0.0f);
  events.calls.clear();
  animator->setFloat("Move", 0.75f);
  frames(256);  // exactly 4 s: the start of one pass and no other
  EXPECT_EQ(events.count("ahead"), 1);
  EXPECT_EQ(events.count("still"), 0);
  frames(1);
  EXPECT_EQ(events.count("ahead"), 2);
}

// --- The project's animation assets ----------------------------------------------------------

using test::assetsRoot;
using test::clipAsset;
using test::readFile;

TEST(AnimationAssets, EveryClipAndControllerLoads) {
  int clips = 0, controllers = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(assetsRoot() / "animation")) {
    const std::string name = entry.path().filename().string();
    const std::string relative = std::filesystem::relative(entry.path(), assetsRoot()).string();
    if (name.ends_with(".clip.json")) {
      EXPECT_NO_THROW(clipAsset(relative)) << relative;
      ++clips;
    } else if (name.ends_with(".controller.json")) {
      EXPECT_NO_THROW(engine::loadAnimatorController(readFile(entry.path()), relative, clipAsset))
          << relative;
      ++controllers;
    }
  }
  EXPECT_GE(clips, 17);
  EXPECT_GE(controllers, 2);
}

class BodyAsset : public test::EngineFixture {
 protected:
  engine::AnimationSystem animation{engine};
  EventLog events;
  Animator* animator = nullptr;

  void SetUp() override {
    animation.setEventDispatcher(&events);
    const auto controller = engine::loadAnimatorController(
        readFile(assetsRoot() / "animation/body/Body.controller.json"), "Body", clipAsset);
    load([&](engine::Scene& s) {
      auto& body = s.createObject("Body");
      // The rig the clips were made for: every path named by a curve, made on the way down.
      test::makeBones(*controller, s, body);
      animator = &body.addComponent<Animator>();
      animator->controller = controller;
    });
  }
};

TEST_F(BodyAsset, TheBodyMachineAnswersTheGamesParameters) {
  EXPECT_TRUE(animator->missingPaths().empty());
  for (const char* name : {"Idle", "Crouch", "ClimbLadder", "Jump", "Run", "TurningRight",
                           "TurningLeft", "Movement", "ClimbSpeed", "AnimationSpeed"})
    EXPECT_TRUE(animator->hasParameter(name)) << name;

  animator->setBool("Idle", false);
  animator->setFloat("Movement", 1.0f);
  frames(64);
  EXPECT_EQ(animator->currentState(), "Locomotion");
  EXPECT_EQ(events.count("PlayFootstep"), 2) << "a walk of 1 s steps twice";
  animator->setBool("Run", true);
  frames(32);
  EXPECT_EQ(animator->currentState(), "Run");
  animator->setBool("Jump", true);
  frames(1);
  EXPECT_EQ(animator->currentState(), "Jump");
  animator->play("PUNCH", 1);
  frames(64);
  EXPECT_EQ(animator->currentState(1), "Empty");
  ASSERT_EQ(events.count("SendEvent"), 1);
  EXPECT_EQ(std::find_if(events.calls.begin(), events.calls.end(),
                         [](const EventLog::Call& c) { return c.function == "SendEvent"; })
                ->argument,
            "Punch");
  EXPECT_TRUE(logged->errors().empty());
}

TEST(SplashAsset, FlashDrivesItselfThroughItsEvents) {
  std::shared_ptr<engine::MemorySink> sinkLines = std::make_shared<engine::MemorySink>();
  engine::ScopedSink sink(sinkLines);
  engine::Engine engine({.fixedStep = 1.0 / 64});
  engine::AnimationSystem animation(engine);
  EventLog events;
  animation.setEventDispatcher(&events);
  const auto controller = engine::loadAnimatorController(
      readFile(assetsRoot() / "animation/splash/Splash.controller.json"), "Splash", clipAsset);
  Animator* animator = nullptr;
  engine.loadScene("splash", [&](engine::Scene& s) {
    auto& splash = s.createObject("Splash");
    s.createObject("Logo", &splash);
    animator = &splash.addComponent<Animator>();
    animator->controller = controller;
  });
  // What the splash manager does: play "flash"; its "disappear" hook plays "disappear".
  events.also = [&](engine::Component&, const engine::ClipEvent& e) {
    if (e.function == "disappear") animator->play("disappear");
  };
  animator->play("flash");
  engine.runFor(3.0);
  std::vector<std::string> order;
  for (const auto& c : events.calls)
    order.push_back(c.function);
  EXPECT_EQ(order, (std::vector<std::string>{"flash_sound", "disappear", "on_splash_end"}));
  EXPECT_EQ(animator->currentState(), "disappear");
  EXPECT_TRUE(sinkLines->errors().empty());
  engine.unloadScene();
}

}  // namespace
