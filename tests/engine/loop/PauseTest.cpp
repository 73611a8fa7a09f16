// Pausing the game: game time stands still, nothing of the game runs or reads input, sounds
// wait where they are, presses end; resuming goes on exactly where it stopped.

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "support/RuntimeFixture.h"

namespace {

// Counts what reaches a running game. The pause must freeze the first three counts, and a Space
// press made during it must not show up later.
struct Game : engine::Component {
  int updates = 0, lateUpdates = 0, routineSteps = 0, keyDowns = 0;
  void onStart() override {
    // The pointer is a parameter, not a capture: parameters are copied into the coroutine frame,
    // while captures live in this temporary lambda and would be gone by the first resumption.
    startRoutine([](Game* self) -> engine::Routine {
      while (true) {
        co_await engine::NextFrame{};
        ++self->routineSteps;
      }
    }(this));
  }
  void onUpdate() override {
    ++updates;
    if (engine::input().getKeyDown(engine::Key::Space)) ++keyDowns;
  }
  void onLateUpdate() override { ++lateUpdates; }
};

// A cancelled release arrives through the same onPointerUp as a real one, so it raises both
// counters.
struct Released : engine::Component, engine::PointerHandler {
  int ups = 0, cancelled = 0;
  void onPointerUp(const engine::PointerEvent& e) override {
    ++ups;
    if (e.cancelled) ++cancelled;
  }
};

class Pause : public test::RuntimeFixture {};

TEST_F(Pause, GameTimeAndTheGameStandStillAndResumeWhereTheyStopped) {
  Game* game = nullptr;
  load([&](engine::Scene& s) { game = &s.createObject("game").addComponent<Game>(); });
  frames(10);
  const double gameTime = engine.time().time();
  const float smooth = engine.time().smoothDeltaTime();
  const int updates = game->updates;

  engine.pause();
  EXPECT_FALSE(engine.paused()) << "a pause begins between frames";
  // Pauses are counted: after two requests, the first resume below leaves the engine paused and
  // the second lets the next frame run.
  engine.pause();  // a second party
  engine.input().keyDown(engine::Key::Space);
  frames(20);
  EXPECT_TRUE(engine.paused());
  EXPECT_EQ(engine.time().time(), gameTime);
  EXPECT_EQ(engine.time().deltaTime(), 0.0f);
  EXPECT_EQ(engine.time().smoothDeltaTime(), smooth) << "the game's pace is kept";
  // 10 frames before the pause plus 20 during it.
  EXPECT_EQ(engine.time().unscaledTime(), 30 * kStep) << "real time goes on";
  EXPECT_EQ(game->updates, updates);
  EXPECT_EQ(game->lateUpdates, updates);
  // The routine waits for the next frame from onStart, so it first counts in frame 2: 10 updates,
  // 9 steps.
  EXPECT_EQ(game->routineSteps, updates - 1);

  engine.resume();
  frames(1);
  EXPECT_TRUE(engine.paused()) << "the other party still pauses";
  engine.resume();
  engine.resume();  // one too many: ignored
  engine.step();
  EXPECT_FALSE(engine.paused());
  // One step on from the time before the pause: the 21 paused frames are not caught up.
  EXPECT_EQ(engine.time().time(), gameTime + kStep);
  EXPECT_EQ(game->updates, updates + 1);
  EXPECT_EQ(game->keyDowns, 0) << "a key pressed during the pause does not reach the game";
  engine.pause();
  frames(1);
  EXPECT_EQ(engine.time().timeScale(), 1.0f) << "the time scale is kept";
}

TEST_F(Pause, SoundsWaitOnTheUnpausedClockAndPressesEndCancelled) {
  engine::AudioSource* source = nullptr;
  Released* released = nullptr;
  load([&](engine::Scene& s) {
    source = &s.createObject("source").addComponent<engine::AudioSource>();
    source->clip = assets->load<engine::AudioClip>("sounds/splash_chime.wav");
    auto& button = s.createObject("button");
    auto& w = button.addComponent<engine::Widget>();
    w.anchor = {0, 0};
    w.position = {100, 100};
    w.size = {100, 100};
    released = &button.addComponent<Released>();
  });
  source->play();
  engine.input().touchBegan(0, {100, 100});
  frames(8);
  const double played = source->time();
  // Without this, a sound that never started would pass the equality check below.
  EXPECT_GT(played, 0.0);
  engine.pause();
  frames(32);
  EXPECT_DOUBLE_EQ(source->time(), played) << "the sound waits";
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(released->ups, 1);
  EXPECT_EQ(released->cancelled, 1);
  engine.resume();
  frames(2);
  EXPECT_DOUBLE_EQ(source->time(), played + 2 * kStep);
  // The finger stayed down through the pause; its real lift must not produce a second release.
  engine.input().touchEnded(0);
  frames(1);
  EXPECT_EQ(released->ups, 1) << "the press ended once";
}

}  // namespace
