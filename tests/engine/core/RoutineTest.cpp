/*
 * Follows coroutines started on a component through the frame: where they resume, what ends them,
 * and what stays in the engine's routine table afterwards. Host holds the scripted routines, which
 * journal their steps or count ticks, and the fixture loads one Host for each test. A routine runs
 * up to its first co_await inside startRoutine; later steps come from frames. The frame counts in
 * the expectations rely on the fixture's step of 1/64 s.
 */
#include <gtest/gtest.h>

#include "engine/core/FramePool.h"
#include "support/EngineFixture.h"
#include "support/Recorder.h"

namespace {

using test::Journal;

// Runs scripted routines and journals where each step of a routine lands in the frame.
class Host : public test::Recorder {
 public:
  // Journals "begin" before any wait, then one "frame" for each of the n frames waited.
  engine::Routine waitFrames(int n) {
    note("begin");
    for (int i = 0; i < n; ++i) {
      co_await engine::NextFrame{};
      note("frame");
    }
  }
  // Puts the number of the resuming frame in the entry, so a test can check exactly when the wait
  // ended.
  engine::Routine waitSeconds(float s) {
    co_await engine::WaitSeconds{s};
    note("seconds@" + std::to_string(engine::time().frameCount()));
  }
  engine::Routine waitEnd() {
    co_await engine::EndOfFrame{};
    note("end");
  }
  engine::Routine forever() {
    // Has no end of its own, so it shows whether stopping, deactivation or unloading really ends a
    // routine.
    for (;;) {
      co_await engine::NextFrame{};
      ++ticks;
    }
  }
  engine::Routine failing() {
    co_await engine::NextFrame{};
    throw engine::ArgumentError("bad step");
  }
  engine::Routine stopsItself() {
    co_await engine::NextFrame{};
    stopAllRoutines();
    note("after stop");  // the step still finishes; the routine ends when it suspends
    co_await engine::NextFrame{};
    note("never");
  }
  int ticks = 0;
};

class Routines : public test::EngineFixture {
 protected:
  Journal journal;
  Host* host = nullptr;
  void SetUp() override {
    load([&](engine::Scene& s) {
      host = &s.createObject("host").addComponent<Host>();
      host->journal = &journal;
      host->label = "h";
    });
    // Removes the creation entry. The start hook has not run yet, so a test that compares whole
    // journals first runs a frame and clears again.
    journal.clear();
  }
};

TEST_F(Routines, FirstStepRunsInsideStartAndOneFrameWaitLandsBetweenUpdateAndLate) {
  frames(1);
  journal.clear();
  host->startRoutine(host->waitFrames(2));
  EXPECT_EQ(journal, (Journal{"h.begin"}));
  frames(2);
  EXPECT_EQ(journal,
            (Journal{"h.begin", "h.update", "h.frame", "h.late", "h.update", "h.frame", "h.late"}));
  EXPECT_EQ(engine.routines().count(), 0u) << "a finished routine frees its slot";
}

TEST_F(Routines, SecondsWaitResumesInTheFirstFrameThatReachesTheTime) {
  // 1/64 s per frame: 0.5 s after the start is frame 32 exactly, 0.51 s is frame 33.
  struct Case {
    float seconds;
    int64_t frame;
  };
  // At 64 frames a second 0.51 s is 32.64 frames, rounded up to 33. A wait of 0 s still suspends
  // and resumes in the next frame.
  for (Case c : {Case{0.5f, 32}, Case{0.51f, 33}, Case{0.0f, 1}}) {
    journal.clear();
    // The frame count carries on from one case to the next, so the expected frame is relative to
    // this one.
    const int64_t start = engine.time().frameCount();
    host->startRoutine(host->waitSeconds(c.seconds));
    // Enough for the longest case, which needs 33 frames.
    frames(40);
    const std::string expected = "h.seconds@" + std::to_string(start + c.frame);
    EXPECT_NE(std::find(journal.begin(), journal.end(), expected), journal.end())
        << "wait of " << c.seconds << " s should resume at frame " << start + c.frame;
  }
}

TEST_F(Routines, SecondsWaitNeverResumesAtTimeScaleZeroButOneFrameWaitsDo) {
  engine.time().setTimeScale(0.0f);
  host->startRoutine(host->waitSeconds(0.25f));
  host->startRoutine(host->forever());
  frames(100);
  EXPECT_EQ(journal.end(), std::find_if(journal.begin(), journal.end(), [](const std::string& e) {
              return e.starts_with("h.seconds");
            }));
  EXPECT_EQ(host->ticks, 100);
  // Game time stood still at 0; from frame 101 on it advances 1/64 s a frame.
  engine.time().setTimeScale(1.0f);
  frames(15);
  // After 15 running frames game time is 15/64 s, just short of the 0.25 s asked for; the 16th,
  // frame 116, reaches it.
  EXPECT_EQ(std::find(journal.begin(), journal.end(), "h.seconds@115"), journal.end());
  frames(1);
  EXPECT_NE(std::find(journal.begin(), journal.end(), "h.seconds@116"), journal.end());
}

TEST_F(Routines, EndOfFrameResumesAfterLateUpdateInTheSameFrame) {
  struct Starter : test::Recorder {
    Host* host = nullptr;
    void onUpdate() override {
      // Starting from inside an update, in the last frame that is run, shows that the wait ends in
      // that same frame and not in the next.
      if (engine::time().frameCount() == 2) host->startRoutine(host->waitEnd());
    }
  };
  auto& starter = engine.scene()->createObject("s").addComponent<Starter>();
  // The starter's own journal is left unset, so the entries at the end of the journal are the
  // host's.
  starter.host = host;
  frames(2);
  ASSERT_GE(journal.size(), 2u);
  EXPECT_EQ(journal[journal.size() - 2], "h.late");
  EXPECT_EQ(journal.back(), "h.end");
}

TEST_F(Routines, StoppingOneOrAllEndsThem) {
  const engine::RoutineId a = host->startRoutine(host->forever());
  host->startRoutine(host->forever());
  frames(2);
  // Two routines tick in each of two frames. After one is stopped, two more frames add only 2,
  // giving 6.
  EXPECT_EQ(host->ticks, 4);
  host->stopRoutine(a);
  EXPECT_FALSE(engine.routines().running(a));
  frames(2);
  EXPECT_EQ(host->ticks, 6);
  host->stopAllRoutines();
  frames(2);
  EXPECT_EQ(host->ticks, 6);
  EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(Routines, ARoutineThatStopsItselfFinishesItsStepThenEnds) {
  host->startRoutine(host->stopsItself());
  frames(3);
  EXPECT_NE(std::find(journal.begin(), journal.end(), "h.after stop"), journal.end());
  EXPECT_EQ(std::find(journal.begin(), journal.end(), "h.never"), journal.end());
  // The stop takes hold when the step suspends again, and the slot is then freed.
  EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(Routines, AnErrorEndsTheRoutineAndIsLogged) {
  host->startRoutine(host->failing());
  host->startRoutine(host->forever());
  frames(3);
  EXPECT_EQ(logged->errors(), (std::vector<std::string>{"ArgumentError: bad step"}));
  // The failed routine is dropped at its first error, so it logs once and only the endless one
  // remains.
  EXPECT_EQ(engine.routines().count(), 1u);
  EXPECT_EQ(host->ticks, 3) << "the other routine and the frame go on";
}

TEST_F(Routines, RoutinesEndWithTheirObjectOrItsDeactivation) {
  host->startRoutine(host->forever());
  frames(1);
  host->gameObject().setActive(false);
  EXPECT_EQ(engine.routines().count(), 0u) << "deactivation ends routines at once";
  host->gameObject().setActive(true);
  host->startRoutine(host->forever());
  // Unlike deactivation, destruction ends the routine only when the object goes at the end of the
  // frame.
  engine.scene()->destroy(host->gameObject());
  frames(1);
  EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(Routines, UnloadingTheSceneWhileRoutinesWaitEndsThemCleanly) {
  // The three routines wait in different ways, for a time, for the next frame and for the frame's
  // end, so unloading has to clear each kind of wait.
  host->startRoutine(host->waitSeconds(10.0f));
  host->startRoutine(host->forever());
  host->startRoutine(host->waitEnd());
  engine.unloadScene();
  EXPECT_EQ(engine.routines().count(), 0u);
  frames(2);  // nothing left to resume; the sanitizer run would catch a dangling frame
  EXPECT_TRUE(logged->errors().empty());
}

TEST_F(Routines, StartingOnAnInactiveObjectIsAnError) {
  host->gameObject().setActive(false);
  EXPECT_THROW(host->startRoutine(host->forever()), engine::ArgumentError);
  // The refusal comes before a slot is taken.
  EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(Routines, FramesAreReusedFromThePool) {
  // Warms the pool up with one coroutine frame of this size. Each later routine finishes before
  // the next one starts, so that block can serve all 100 and the reserved count must not grow.
  host->startRoutine(host->waitFrames(1));
  frames(1);
  const size_t reserved = engine::frame_pool::reservedBlocks();
  for (int i = 0; i < 100; ++i) {
    host->startRoutine(host->waitFrames(1));
    frames(1);
  }
  EXPECT_EQ(engine::frame_pool::reservedBlocks(), reserved);
}

}  // namespace
