/*
 * Checks the frame clock and the random generator directly, without an engine or a scene. A Time
 * built with a step advances by that step and ignores the duration given to beginFrame; one built
 * without a step uses that duration. Scale and maximum shape game time, while unscaled time takes
 * neither into account. Exact comparisons appear where the values can be represented exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Errors.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace {

TEST(Time, FixedStepTimeIsDerivedFromTheFrameCountAndDoesNotDrift) {
  engine::Time t(1.0 / 60.0);
  for (int i = 0; i < 30; ++i)
    t.beginFrame(0);
  EXPECT_EQ(t.frameCount(), 30);
  EXPECT_EQ(t.time(), 0.5) << "summing 1/60 thirty times would give 0.49999...";
  EXPECT_EQ(t.unscaledTime(), 0.5);
  // With a fixed step even the real-time reading comes from the frame count, so runs are
  // repeatable.
  EXPECT_EQ(t.realtimeSinceStartup(), 0.5);
}

TEST(Time, ScaleAndMaximumShapeTheFrameTime) {
  struct Case {
    double real;
    float scale;
    float max;
    float delta;
    float unscaled;
  };
  const Case cases[] = {
      {0.02, 1.0f, 1.0f / 3.0f, 0.02f, 0.02f},
      {0.02, 0.5f, 1.0f / 3.0f, 0.01f, 0.02f},
      {0.02, 0.0f, 1.0f / 3.0f, 0.0f, 0.02f},
      {2.0, 1.0f, 0.25f, 0.25f, 2.0f},  // a long hitch is clamped
      {2.0, 2.0f, 0.25f, 0.5f, 2.0f},   // clamped before scaling
      {-1.0, 1.0f, 0.25f, 0.0f, 0.0f},  // a clock that steps back gives no negative time
  };
  for (const Case& c : cases) {
    // A new clock for each case, so no setting or elapsed time carries over.
    engine::Time t;
    t.setTimeScale(c.scale);
    t.setMaximumDeltaTime(c.max);
    t.beginFrame(c.real);
    EXPECT_FLOAT_EQ(t.deltaTime(), c.delta) << c.real << " s at scale " << c.scale;
    EXPECT_FLOAT_EQ(t.unscaledDeltaTime(), c.unscaled);
  }
}

TEST(Time, ChangingTheScaleMidRunContinuesGameTimeFromWhereItWas) {
  engine::Time t(0.125);
  t.beginFrame(0);
  t.beginFrame(0);  // 0.25
  t.setTimeScale(0.0f);
  t.beginFrame(0);
  t.beginFrame(0);
  EXPECT_EQ(t.time(), 0.25);
  EXPECT_EQ(t.unscaledTime(), 0.5);
  t.setTimeScale(2.0f);
  t.beginFrame(0);
  // Game time gains 0.125 * 2 on top of 0.25. Multiplying the whole run by the current scale would
  // instead jump to 5 * 0.125 * 2 = 1.25.
  EXPECT_EQ(t.time(), 0.5);
  EXPECT_FLOAT_EQ(t.deltaTime(), 0.25f);
}

TEST(Time, SmoothedFrameTimeFollowsAChange) {
  engine::Time t;
  t.beginFrame(0.01);
  // The first frame is taken as it is, with no earlier value to blend with.
  EXPECT_FLOAT_EQ(t.smoothDeltaTime(), 0.01f);
  for (int i = 0; i < 5; ++i)
    t.beginFrame(0.03);
  EXPECT_GT(t.smoothDeltaTime(), 0.02f);
  EXPECT_LT(t.smoothDeltaTime(), 0.03f);
  for (int i = 0; i < 100; ++i)
    t.beginFrame(0.03);
  EXPECT_NEAR(t.smoothDeltaTime(), 0.03f, 1e-6f);
}

TEST(Time, BadValuesAreRefusedAndTheOldOnesKept) {
  engine::Time t;
  t.setTimeScale(0.5f);
  EXPECT_THROW(t.setTimeScale(-1.0f), engine::ArgumentError);
  EXPECT_THROW(t.setTimeScale(NAN), engine::ArgumentError);
  EXPECT_THROW(t.setTimeScale(INFINITY), engine::ArgumentError);
  EXPECT_EQ(t.timeScale(), 0.5f);
  // A maximum of zero is refused, whereas a time scale of zero is valid and means paused.
  EXPECT_THROW(t.setMaximumDeltaTime(0.0f), engine::ArgumentError);
  EXPECT_THROW(engine::Time(-0.01), engine::ArgumentError);
}

TEST(Time, RealClockRunsWhilePaused) {
  engine::Time t;
  t.setTimeScale(0.0f);
  const double before = t.realtimeSinceStartup();
  t.beginFrame(0.5);
  // Without a fixed step this reads a running clock, so only its direction can be checked.
  EXPECT_GE(t.realtimeSinceStartup(), before);
  EXPECT_EQ(t.time(), 0.0);
  EXPECT_EQ(t.unscaledTime(), 0.5);
}

TEST(Random, RangesAreUniformAndSeedable) {
  engine::Random a(7), b(7);
  int counts[5] = {};
  for (int i = 0; i < 50000; ++i) {
    const int64_t v = a.range(-2, 3);
    // Both generators draw once per pass, which keeps them in step.
    ASSERT_EQ(v, b.range(-2, 3)) << "same seed, same sequence";
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    // Maps -2..2 to indexes 0..4; the assertions above keep the index inside the array.
    ++counts[v + 2];
  }
  for (int c : counts)
    EXPECT_NEAR(c, 10000, 500);
  // The upper bound is exclusive, so equal bounds leave nothing to draw from.
  EXPECT_THROW(a.range(3, 3), engine::ArgumentError);
  for (int i = 0; i < 1000; ++i) {
    const float f = a.value();
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
  }
}

TEST(Random, Uuid4CarriesItsVersionAndVariant) {
  engine::Random r(1);
  const auto u = r.uuid4();
  // The high half of byte 6 holds version 4, and the top two bits of byte 8 are binary 10, the
  // standard variant.
  EXPECT_EQ(u[6] >> 4, 4);
  EXPECT_EQ(u[8] >> 6, 2);
  EXPECT_NE(u, r.uuid4());
}

}  // namespace
