// Clip events call registered operations by name on the playing object's components: the
// splash sequence from its own assets, the conversion of event arguments, and the error lines
// for what an event cannot call.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/reflection/Registration.h"
#include "support/RuntimeFixture.h"

namespace {

// Notes every operation called on it, with the game time of the call.
class Probe : public engine::Component {
 public:
  bool failing = false;  // Boom throws
  std::vector<std::string> heard;
  std::vector<double> times;

  void flash_sound() { note("flash_sound"); }
  void disappear() {
    note("disappear");
    // What the splash screen does: the logo's exit follows its flash.
    gameObject().getComponent<engine::Animator>()->play("disappear");
  }
  void on_splash_end() { note("on_splash_end"); }
  void SendEvent(const std::string& name) { note("SendEvent " + name); }
  void Weigh(float kilograms) { note("Weigh " + std::to_string(kilograms)); }
  void Count(int n) { note("Count " + std::to_string(n)); }
  void Ping() { note("Ping"); }
  void Pair(const std::string& a, int b) { note("Pair " + a + std::to_string(b)); }
  void Boom() {
    note("Boom");
    if (failing) throw engine::ArgumentError("boom");
  }

 private:
  void note(std::string what) {
    heard.push_back(std::move(what));
    times.push_back(engine::time().time());
  }
};

[[maybe_unused]] const auto kProbe =
    engine::registerComponent<Probe>("TestEventProbe", [](auto& t) {
      t.field("failing", &Probe::failing);
      t.operation("flash_sound", &Probe::flash_sound);
      t.operation("disappear", &Probe::disappear);
      t.operation("on_splash_end", &Probe::on_splash_end);
      t.operation("SendEvent", &Probe::SendEvent);
      t.operation("Weigh", &Probe::Weigh);
      t.operation("Count", &Probe::Count);
      t.operation("Ping", &Probe::Ping);
      t.operation("Pair", &Probe::Pair);
      t.operation("Boom", &Probe::Boom);
    });

using Argument = engine::ClipEvent::Argument;

engine::ClipEvent event(std::string function, Argument argument = Argument::None,
                        std::string text = {}, float number = 0, int integer = 0) {
  engine::ClipEvent e;
  e.time = 0.1f;
  e.function = std::move(function);
  e.argument = argument;
  e.stringArgument = std::move(text);
  e.floatArgument = number;
  e.intArgument = integer;
  return e;
}

// A clip of 1 s with nothing but the event at 0.1 s.
engine::AnimationClipPtr clipWith(const engine::ClipEvent& e, bool loop = false) {
  return std::make_shared<const engine::AnimationClip>(
      "Beat", 1.0f, loop, std::vector<engine::ClipCurve>{}, std::vector<engine::ClipEvent>{e});
}

class OperationDispatch : public test::RuntimeFixture {
 protected:
  // An object playing `clip` through a clip player, with `probes` probes on it.
  std::vector<Probe*> dancer(engine::Scene& s, const char* name,
                             const engine::AnimationClipPtr& clip, int probes = 1) {
    auto& o = s.createObject(name);
    std::vector<Probe*> out;
    for (int i = 0; i < probes; ++i)
      out.push_back(&o.addComponent<Probe>());
    auto& player = o.addComponent<engine::ClipPlayer>();
    player.clip = clip;
    return out;
  }
};

TEST_F(OperationDispatch, TheSplashAssetsFlashTheSoundThenDisappearThenEnd) {
  loadText(R"({"objects": [{"name": "Splash",
      "components": [{"type": "Animator",
                      "fields": {"controller": "animation/splash/Splash.controller.json"}},
                     {"type": "TestEventProbe"}],
      "children": [{"name": "Logo"}]}]})");
  auto& splash = object("Splash");
  auto& probe = *splash.getComponent<Probe>();
  splash.getComponent<engine::Animator>()->play("flash");
  frames(3 * 64);

  ASSERT_EQ(probe.heard, (std::vector<std::string>{"flash_sound", "disappear", "on_splash_end"}))
      << "each once, in the order of the clips";
  // Each in the frame whose step reaches its time (1/64 s frames); the exit clip starts in the
  // frame after the flash's end, so its end comes up to a frame later than 2.0 + 0.6 s.
  EXPECT_GE(probe.times[0], 0.3);
  EXPECT_LT(probe.times[0], 0.3 + kStep);
  EXPECT_GE(probe.times[1], 2.0);
  EXPECT_LT(probe.times[1], 2.0 + kStep);
  EXPECT_GE(probe.times[2], 2.6);
  EXPECT_LT(probe.times[2], 2.6 + 2 * kStep);
  EXPECT_TRUE(splash.getComponent<engine::Animator>()->isPlaying("disappear"));
  EXPECT_FLOAT_EQ(object("Splash/Logo").transform().localPosition().y, 1.5f)
      << "the logo ends where the exit clip leaves it";
  EXPECT_TRUE(logged->errors().empty()) << logged->errors().front();
}

TEST_F(OperationDispatch, TheEventArgumentGoesThroughTheParameterType) {
  struct Case {
    engine::ClipEvent event;
    std::string heard;  // empty: nothing is called
    std::string error;  // empty: no error line
  };
  const Case cases[] = {
      {event("SendEvent", Argument::String, "Punch"), "SendEvent Punch", ""},
      {event("Weigh", Argument::Float, {}, 2.5f), "Weigh 2.500000", ""},
      {event("Weigh", Argument::Int, {}, 0, 3), "Weigh 3.000000", ""},
      {event("Count", Argument::Int, {}, 0, 7), "Count 7", ""},
      {event("Count", Argument::Float, {}, 4.0f), "Count 4", ""},
      {event("Ping", Argument::String, "ignored"), "Ping", ""},
      {event("Count", Argument::Float, {}, 4.5f), "", "Count(a whole number): "},
      {event("SendEvent", Argument::Float, {}, 1.0f), "", "expects a string"},
      {event("SendEvent"), "", "SendEvent(a string) takes an argument, and the event gives none"},
      {event("Pair", Argument::String, "x"), "", "takes 2 arguments"},
      {event("Jump"), "", "no component there has an operation of that name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event.function);
    logged->clear();
    Probe* probe = nullptr;
    load([&](engine::Scene& s) { probe = dancer(s, "Dancer", clipWith(c.event)).front(); });
    frames(16);
    EXPECT_EQ(probe->heard,
              c.heard.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.heard});
    if (c.error.empty()) {
      EXPECT_TRUE(logged->errors().empty()) << logged->errors().front();
    } else {
      ASSERT_EQ(logged->errors().size(), 1u);
      const std::string line = logged->errors().front();
      EXPECT_NE(line.find(c.error), std::string::npos) << line;
      EXPECT_NE(line.find("ArgumentError: animation event '" + c.event.function +
                          "' of clip 'Beat' on 'Dancer'"),
                std::string::npos)
          << line;
    }
  }
}

TEST_F(OperationDispatch, AnUnknownOperationIsReportedOncePerObjectAndFunction) {
  const auto beat = clipWith(event("Jump"), /*loop=*/true);
  load([&](engine::Scene& s) {
    dancer(s, "A", beat);
    dancer(s, "B", beat);
  });
  frames(64 * 5);  // five passes over the event on each object
  const std::vector<std::string> errors = logged->errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("on 'A'"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("on 'B'"), std::string::npos) << errors[1];
}

TEST_F(OperationDispatch, EveryComponentWithTheOperationHearsItEvenAfterOneFails) {
  const auto beat = clipWith(event("Boom"), /*loop=*/true);
  std::vector<Probe*> probes;
  load([&](engine::Scene& s) { probes = dancer(s, "Drum", beat, 2); });
  probes[0]->failing = true;
  frames(64 * 2 - 1);  // two passes over the event at 0.1 s
  EXPECT_EQ(probes[0]->heard.size(), 2u);
  EXPECT_EQ(probes[1]->heard.size(), 2u) << "the first one's error did not stop the event";
  const std::vector<std::string> errors = logged->errors();
  ASSERT_EQ(errors.size(), 2u) << "an operation's own error is logged every time, like any hook's";
  EXPECT_EQ(errors[0], "ArgumentError: boom");
}

}  // namespace
