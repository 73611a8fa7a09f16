// The frame's thirteen steps in order: a journal written by a probe at every step (the input
// source, each subsystem step, the main-thread queue, every hook kind, every routine wait,
// destruction and the scene switch) must read exactly as the frame is documented. Any swap of
// two steps changes the journal. And step timing: each step's time in its place.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/core/Routine.h"
#include "engine/input/InputSource.h"
#include "support/EngineFixture.h"
#include "support/Recorder.h"

namespace {

using test::Journal;

// Writes the frame step it runs at.
struct StepProbe final : engine::FrameSystem {
  Journal* journal = nullptr;
  std::string name;
  void runFrameStep() override { journal->push_back(name); }
};

// Presses or releases a key at every input step and notes the frame time says then: the
// frame's time has begun.
struct SourceProbe final : engine::InputSource {
  Journal* journal = nullptr;
  void pump(engine::Input& input, const engine::Time& time) override {
    journal->push_back("input.pump@" + std::to_string(time.frameCount()));
    if (time.frameCount() % 2 == 1)
      input.keyDown(engine::Key::Space);
    else
      input.keyUp(engine::Key::Space);
  }
};

// Every hook kind and routine wait of one component, on the frame it happens.
struct Probe final : engine::Component {
  Journal* journal = nullptr;
  bool routinesStarted = false;
  void note(const std::string& what) {
    journal->push_back(what + "@" + std::to_string(engine::time().frameCount()));
  }
  void onCreate() override { journal->push_back("create"); }
  void onStart() override { note("start"); }
  void onUpdate() override {
    // The key change fed by the source in this frame's input step is seen by the updates.
    const engine::Input& in = engine::input();
    note(in.getKeyDown(engine::Key::Space) || in.getKeyUp(engine::Key::Space) ? "update(key)"
                                                                              : "update");
    if (routinesStarted) return;
    routinesStarted = true;
    startRoutine(waits());
    engine::currentEngine().mainThread().post([this] { note("queue"); });
    // Destroyed at the end of frame 3, after that frame's late update and rendering.
    startRoutine(destroyInTwoFrames());
  }
  void onLateUpdate() override { note("late"); }
  void onDestroy() override { note("destroy"); }

  engine::Routine waits() {
    note("routine.first step");  // inside startRoutine
    co_await engine::NextFrame{};
    note("routine.next frame");
    co_await engine::EndOfFrame{};
    note("routine.end of frame");
    co_await engine::WaitSeconds{1.0f / 64};
    note("routine.one step later");
  }
  engine::Routine destroyInTwoFrames() {
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    destroy(gameObject());
    co_await engine::EndOfFrame{};  // still alive: destruction comes after this wait
    note("destroyer.end of frame");
  }
};

class FrameOrder : public test::EngineFixture {
 protected:
  Journal journal;
  StepProbe physics, overlay, ui, animation, audio, render;
  SourceProbe source;

  void SetUp() override {
    for (auto [probe, step, name] : {std::tuple{&physics, engine::FrameStep::Physics, "physics"},
                                     {&overlay, engine::FrameStep::Overlay, "overlay"},
                                     {&ui, engine::FrameStep::UserInterface, "ui events"},
                                     {&animation, engine::FrameStep::Animation, "animation"},
                                     {&audio, engine::FrameStep::Audio, "audio"},
                                     {&render, engine::FrameStep::Render, "render"}}) {
      probe->journal = &journal;
      probe->name = name;
      engine.addSystem(step, *probe);
    }
    source.journal = &journal;
    engine.addInputSource(source);
  }
  void TearDown() override {
    engine.removeInputSource(source);
    for (engine::FrameSystem* s : {&physics, &overlay, &ui, &animation, &audio, &render})
      engine.removeSystem(*s);
    test::EngineFixture::TearDown();
  }
};

TEST_F(FrameOrder, EveryStepOfTheFrameRunsInItsPlace) {
  load([&](engine::Scene& s) { s.createObject("probe").addComponent<Probe>().journal = &journal; });
  // A scene switch asked for during the frame waits until the frame's destruction step.
  bool switched = false;
  frames(2);
  engine.mainThread().post([&] {
    engine.loadScene("Next", [&](engine::Scene&) {
      journal.push_back("next scene built");
      switched = true;
    });
  });
  frames(2);
  EXPECT_TRUE(switched);
  const Journal expected = {
      "create",
      // Frame 1.
      "input.pump@1", "physics", "overlay", "ui events", "start@1", "update(key)@1",
      "routine.first step@1", "animation", "late@1", "audio", "render",
      // Frame 2.
      "input.pump@2", "queue@2", "physics", "overlay", "ui events", "update(key)@2",
      "routine.next frame@2", "animation", "late@2", "audio", "render", "routine.end of frame@2",
      // Frame 3: the switch was posted before it.
      "input.pump@3", "physics", "overlay", "ui events", "update(key)@3",
      "routine.one step later@3", "animation", "late@3", "audio", "render",
      "destroyer.end of frame@3", "destroy@3", "next scene built",
      // Frame 4.
      "input.pump@4", "physics", "overlay", "ui events", "animation", "audio", "render"};
  EXPECT_EQ(journal, expected);
}

}  // namespace

namespace {

// Takes `milliseconds` of wall time at its step.
struct SlowStep final : engine::FrameSystem {
  int milliseconds = 0;
  void runFrameStep() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

struct SlowUpdate final : engine::Component {
  void onUpdate() override { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }
};

using StepTiming = test::EngineFixture;

// Each step's time lands in its own place, skipped steps read 0, and nothing is timed while
// timing is off.
TEST_F(StepTiming, EachPartOfTheFrameTakesItsOwnTime) {
  using engine::TimedStep;
  SlowStep physics, render;
  physics.milliseconds = 3;
  render.milliseconds = 5;
  engine.addSystem(engine::FrameStep::Physics, physics);
  engine.addSystem(engine::FrameStep::Render, render);
  load([](engine::Scene& s) { s.createObject("Slow").addComponent<SlowUpdate>(); });

  engine.runFrames(2);
  EXPECT_EQ(engine.stepTimes().total(), 0.0) << "timed while off";

  engine.setStepTiming(true);
  engine.step();
  const engine::StepTimes& t = engine.stepTimes();
  EXPECT_GE(t.of(TimedStep::Physics), 0.003);
  EXPECT_GE(t.of(TimedStep::Updates), 0.002);
  EXPECT_GE(t.of(TimedStep::Render), 0.005);
  EXPECT_GE(t.total(), 0.010);

  engine.pause();
  engine.step();
  EXPECT_EQ(t.of(TimedStep::Physics), 0.0) << "a paused frame runs no physics";
  EXPECT_EQ(t.of(TimedStep::Updates), 0.0);
  EXPECT_GE(t.of(TimedStep::Render), 0.005);
  engine.resume();

  engine.removeSystem(physics);
  engine.removeSystem(render);
}

}  // namespace
