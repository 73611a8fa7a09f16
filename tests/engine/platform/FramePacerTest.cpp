#include "engine/platform/FramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// Time moves only when the test works or the pacer sleeps; sleeps wake a little late, as real
// ones do, so that any drift would add up where the test can see it.
class FakeClock final : public PacerClock {
 public:
  double t = 100.0;
  double overshoot = 0.0003;
  std::vector<double> sleeps;  // deadlines asked for

  double now() override { return t; }
  void sleepUntil(double deadline) override {
    sleeps.push_back(deadline);
    t = std::max(t, deadline + overshoot);
  }
  void work(double seconds) { t += seconds; }
};

constexpr double kSixtieth = 1.0 / 60.0;

TEST(FramePacer, PacedFramesStartOnAbsoluteDeadlinesWithoutDrift) {
  FakeClock clock;
  FramePacer pacer(clock);
  pacer.setTargetFrameRate(60);
  const double start = pacer.frameStart();
  for (int frame = 1; frame <= 600; ++frame) {
    clock.work(0.004);
    const double duration = pacer.finishFrame();
    // Each deadline is the previous one plus 1/60, whatever the sleep overshot by.
    EXPECT_NEAR(clock.sleeps.back(), start + frame * kSixtieth, 1e-9) << "frame " << frame;
    EXPECT_NEAR(duration, kSixtieth, clock.overshoot + 1e-9) << "frame " << frame;
  }
  // Ten seconds of frames, still one overshoot off the schedule rather than 600 of them.
  EXPECT_NEAR(pacer.frameStart(), start + 10.0 + clock.overshoot, 1e-9);
  EXPECT_NEAR(pacer.nextDeadline(), start + 601 * kSixtieth, 1e-9);
}

TEST(FramePacer, LateFramesCatchUpWithinAFrameAndResyncAfterAStall) {
  FakeClock clock;
  clock.overshoot = 0.0;
  FramePacer pacer(clock);
  pacer.setTargetFrameRate(60);
  const double start = pacer.frameStart();

  // Half a frame late: the next frame starts at once and the schedule is kept.
  clock.work(1.5 * kSixtieth);
  EXPECT_NEAR(pacer.finishFrame(), 1.5 * kSixtieth, 1e-9);
  EXPECT_TRUE(clock.sleeps.empty());
  EXPECT_NEAR(pacer.nextDeadline(), start + 2 * kSixtieth, 1e-9);
  clock.work(0.001);
  pacer.finishFrame();
  EXPECT_NEAR(pacer.frameStart(), start + 2 * kSixtieth, 1e-9);

  // A stall of half a second: no burst of frames to make it up; the schedule restarts from
  // the end of the stall.
  clock.work(0.5);
  const double stallEnd = clock.t;
  EXPECT_NEAR(pacer.finishFrame(), 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(pacer.frameStart(), stallEnd);
  EXPECT_NEAR(pacer.nextDeadline(), stallEnd + kSixtieth, 1e-9);
  for (int frame = 1; frame <= 3; ++frame) {
    clock.work(0.002);
    EXPECT_NEAR(pacer.finishFrame(), kSixtieth, 1e-9) << "frame " << frame << " after the stall";
    EXPECT_NEAR(pacer.frameStart(), stallEnd + frame * kSixtieth, 1e-9);
  }
}

TEST(FramePacer, RateChangesTakeEffectFromTheFrameInProgress) {
  FakeClock clock;
  clock.overshoot = 0.0;
  FramePacer pacer(clock);
  EXPECT_FALSE(pacer.paced());

  pacer.setTargetFrameRate(30);
  clock.work(0.001);
  EXPECT_NEAR(pacer.finishFrame(), 1.0 / 30.0, 1e-9);

  // From 30 to 60 during a frame: that frame is due 1/60 s after its start.
  const double changedIn = pacer.frameStart();
  clock.work(0.001);
  pacer.setTargetFrameRate(60);
  EXPECT_NEAR(pacer.nextDeadline(), changedIn + kSixtieth, 1e-9);
  EXPECT_NEAR(pacer.finishFrame(), kSixtieth, 1e-9);
  clock.work(0.001);
  EXPECT_NEAR(pacer.finishFrame(), kSixtieth, 1e-9);

  // Setting the same rate again changes nothing.
  const double due = pacer.nextDeadline();
  pacer.setTargetFrameRate(60);
  EXPECT_DOUBLE_EQ(pacer.nextDeadline(), due);
}

TEST(FramePacer, RatesBelowOneLeaveThePaceToTheDisplay) {
  for (const int rate : {-1, 0, -30}) {
    FakeClock clock;
    FramePacer pacer(clock);
    pacer.setTargetFrameRate(60);
    pacer.setTargetFrameRate(rate);
    EXPECT_FALSE(pacer.paced()) << rate;
    EXPECT_EQ(pacer.targetFrameRate(), -1) << rate;
    clock.work(0.004);
    EXPECT_NEAR(pacer.finishFrame(), 0.004, 1e-12) << rate;
    clock.work(0.007);
    EXPECT_NEAR(pacer.finishFrame(), 0.007, 1e-12) << rate;
    EXPECT_TRUE(clock.sleeps.empty()) << rate;
  }
}

TEST(FramePacer, TheSteadyClockSleepsUntilTheDeadline) {
  SteadyPacerClock clock;
  const double deadline = clock.now() + 0.005;
  clock.sleepUntil(deadline);
  EXPECT_GE(clock.now(), deadline);
  const double before = clock.now();
  clock.sleepUntil(before - 1.0);  // passed: returns at once
  EXPECT_LT(clock.now() - before, 0.5);
}

}  // namespace
}  // namespace engine
