/*
 * Checks the engine's math functions against worked values, from scalars and rounding through
 * angles, damping and quaternions to vectors and matrices. Many tests walk a table of cases, with
 * SCOPED_TRACE naming the row in a failure. Rotations are mainly compared by where they send the
 * right, up and forward vectors, because q and -q are the same rotation and several Euler triples
 * can describe one. The tests share no mutable state, except that one changes the thread's
 * floating-point rounding mode and must put it back.
 */
#include "engine/math/Math.h"

#include <cfenv>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr float kHalfSqrt2 = 0.70710678f;
constexpr float kSqrt3Over2 = 0.86602540f;

std::string str(Vec3 v) {
  std::ostringstream out;
  out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return out.str();
}

::testing::AssertionResult near(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
  for (int i = 0; i < 3; ++i) {
    // Written as a negated <= so that a NaN difference fails: an ordered comparison with NaN is
    // false, and a plain > would let it pass.
    if (!(std::fabs(actual[i] - expected[i]) <= tolerance)) {
      return ::testing::AssertionFailure()
             << str(actual) << " is not within " << tolerance << " of " << str(expected);
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult near(Vec2 actual, Vec2 expected, float tolerance = 1e-5f) {
  return near(Vec3{actual, 0}, Vec3{expected, 0}, tolerance);
}

// Two quaternions are the same rotation when they move every basis vector to the same place
// (q and -q included).
::testing::AssertionResult sameRotation(Quat actual, Quat expected, float tolerance = 1e-5f) {
  for (Vec3 axis : {kRight, kUp, kForward}) {
    auto result = near(actual * axis, expected * axis, tolerance);
    if (!result) return result << " (image of " << str(axis) << ")";
  }
  return ::testing::AssertionSuccess();
}

// Where each basis vector ends up.
struct Basis {
  Vec3 right, up, forward;
};

::testing::AssertionResult mapsBasis(Quat q, const Basis& expected, float tolerance = 1e-5f) {
  // Stops at the first basis vector that lands elsewhere and appends its name. All three have to
  // match, so a result twisted about one correct direction cannot pass.
  if (auto r = near(q * kRight, expected.right, tolerance); !r) return r << " (right)";
  if (auto r = near(q * kUp, expected.up, tolerance); !r) return r << " (up)";
  if (auto r = near(q * kForward, expected.forward, tolerance); !r) return r << " (forward)";
  return ::testing::AssertionSuccess();
}

// Goes straight to glm, so rotations built here do not depend on the engine's own angleAxis or
// quatFromEuler. A positive angle turns forward towards right: yaw(90) takes (0, 0, 1) to (1, 0,
// 0).
Quat yaw(float degrees) {
  return glm::angleAxis(glm::radians(degrees), Vec3{0, 1, 0});
}

// ---------------------------------------------------------------------------------------------
// Types and constants
// ---------------------------------------------------------------------------------------------

TEST(MathConstants, DirectionsFormALeftHandedFrame) {
  static_assert(kForward.z == 1.0f && kUp.y == 1.0f && kIdentity.w == 1.0f,
                "constants must be usable at compile time");
  // With x right, y up and z forward, this product fixes the handedness that the signs of the
  // turns expected further down rely on.
  EXPECT_EQ(glm::cross(kRight, kUp), kForward);
  EXPECT_EQ(kDown, -kUp);
  EXPECT_EQ(kBack, -kForward);
  EXPECT_EQ(kLeft, -kRight);
  EXPECT_EQ(kZero3, Vec3(0.0f));
  EXPECT_EQ(kOne3, Vec3(1.0f));
  EXPECT_TRUE(mapsBasis(kIdentity, {kRight, kUp, kForward}));
  EXPECT_FLOAT_EQ(180.0f * kDegToRad, 3.14159265f);
  EXPECT_FLOAT_EQ(3.14159265f * kRadToDeg, 180.0f);
}

TEST(Rgba, DefaultsToOpaqueBlackAndConvertsToVec4) {
  constexpr Rgba black;
  EXPECT_EQ(black, Rgba(0, 0, 0, 1));
  EXPECT_EQ(Rgba(1, 0.5f, 0.25f).a, 1.0f);
  EXPECT_FALSE(Rgba(1, 0.5f, 0.25f) == Rgba(1, 0.5f, 0.25f, 0.5f));
  EXPECT_EQ(Rgba(0.1f, 0.2f, 0.3f, 0.4f).toVec4(), Vec4(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(Rgba::fromVec4(Vec4(0.1f, 0.2f, 0.3f, 0.4f)), Rgba(0.1f, 0.2f, 0.3f, 0.4f));
}

// ---------------------------------------------------------------------------------------------
// Scalars
// ---------------------------------------------------------------------------------------------

TEST(Lerp, ClampsTAndHitsTheEndsExactly) {
  EXPECT_FLOAT_EQ(lerp(0, 10, 0.25f), 2.5f);
  EXPECT_EQ(lerp(0, 10, -1), 0.0f);
  EXPECT_EQ(lerp(0, 10, 2), 10.0f);
  // a + (b - a) * t loses b entirely here (it gives 0); t = 1 must still land on b.
  EXPECT_EQ(lerp(1e8f, 0.7f, 1), 0.7f);
  // The difference 3.4 is stored in steps four times coarser than those around 0.7, so a + (b - a)
  // * 1 would end one float above b.
  EXPECT_EQ(lerp(-2.7f, 0.7f, 1), 0.7f);

  EXPECT_FLOAT_EQ(lerpUnclamped(0, 10, 2), 20.0f);
  EXPECT_FLOAT_EQ(lerpUnclamped(0, 10, -0.5f), -5.0f);
  EXPECT_EQ(clamp01(-0.1f), 0.0f);
  EXPECT_EQ(clamp01(0.3f), 0.3f);
  EXPECT_EQ(clamp01(1.1f), 1.0f);
}

TEST(InverseLerp, FindsTheFractionAndClampsIt) {
  struct Case {
    float a, b, v, expected;
  };
  // The fraction is (v - a) / (b - a), then clamped: 5 in 10..20 gives -0.5 and so 0, 25 gives 1.5
  // and so 1. Reversed, (12.5 - 20) / (10 - 20) = 0.75.
  const Case cases[] = {
      {10, 20, 15, 0.5f},
      {10, 20, 5, 0},
      {10, 20, 25, 1},
      {20, 10, 12.5f, 0.75f},  // reversed range
      // Empty range: 0, not a division by zero.
      {5, 5, 5, 0},
      {5, 5, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << ", " << c.b << ", " << c.v);
    EXPECT_FLOAT_EQ(inverseLerp(c.a, c.b, c.v), c.expected);
  }
}

TEST(Repeat, WrapsIntoZeroToLength) {
  struct Case {
    float t, length, expected;
  };
  // Negative input wraps upwards, unlike std::fmod, which keeps the sign: -1 in length 3 becomes
  // 2, and -725 + 3 * 360 = 355.
  const Case cases[] = {
      {5, 3, 2},        {-1, 3, 2},           {3, 3, 0},
      {-3, 3, 0},       {0.75f, 0.5f, 0.25f}, {370, 360, 10},
      {-725, 360, 355}, {1090, 360, 10},      {0, 360, 0},
      {7, 0, 0},  // no length: 0 rather than NaN
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "repeat(" << c.t << ", " << c.length << ")");
    EXPECT_NEAR(repeat(c.t, c.length), c.expected, 1e-4f);
  }
}

TEST(Repeat, NeverReturnsLengthItself) {
  // Just below a multiple of 360, the exact answer rounds up to 360 in float.
  for (float t : {-1e-6f, -1e-9f, 719.99999f, -360.00002f}) {
    SCOPED_TRACE(t);
    // Floats just under 360 lie about 3e-5 apart, so 360 - 1e-6 has no closer float than 360
    // itself. The upper bound is exclusive, so such an answer needs its own handling.
    const float r = repeat(t, 360);
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 360.0f);
  }
}

TEST(Approximately, ToleratesRoundingButNotRealDifferences) {
  struct Case {
    float a, b;
    bool expected;
  };
  // The tolerance grows with the values: 0.5 is accepted at 1e6, while 1e-5 is already too much at
  // 1. Near 0 a small absolute tolerance is needed, or 0 would equal only itself. Infinity needs
  // care twice: infinity - infinity is NaN, and a tolerance scaled by infinity would accept 1e30.
  const Case cases[] = {
      {0.1f + 0.2f, 0.3f, true}, {1, 1 + 1e-7f, true},    {1, 1.00001f, false},
      {1e6f, 1e6f + 0.5f, true}, {1e6f, 1e6f + 2, false}, {0, 1e-7f, true},
      {0, 1e-5f, false},         {-1, 1, false},          {kInfinity, kInfinity, true},
      {kInfinity, 1e30f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " vs " << c.b);
    EXPECT_EQ(approximately(c.a, c.b), c.expected);
    EXPECT_EQ(approximately(c.b, c.a), c.expected);
  }
}

// ---------------------------------------------------------------------------------------------
// Rounding
// ---------------------------------------------------------------------------------------------

struct RoundCase {
  float x, expected;
};
const RoundCase kRoundCases[] = {
    {0.5f, 0},      {1.5f, 2},
    {2.5f, 2},      {3.5f, 4},
    {-0.5f, -0.0f}, {-1.5f, -2},
    {-2.5f, -2},    {0.67f, 1},
    {2.2f, 2},      {-2.2f, -2},
    {-2.7f, -3},    {0.49999997f, 0},
    {-0.3f, -0.0f}, {8388607.5f, 8388608},
    {1e10f, 1e10f},  // already whole
};

TEST(RoundToEven, RoundsTiesToTheEvenNeighbour) {
  for (const RoundCase& c : kRoundCases) {
    SCOPED_TRACE(c.x);
    const float r = roundToEven(c.x);
    EXPECT_EQ(r, c.expected);
    // -0.0f == 0.0f holds, so only the sign bit can tell that -0.5 and -0.3 round to negative
    // zero.
    EXPECT_EQ(std::signbit(r), std::signbit(c.expected)) << "sign of zero";
  }
}

TEST(RoundToEven, IgnoresTheCurrentRoundingMode) {
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    // Results are collected first and compared only after the default mode is back, so the checks
    // and their messages do not run under a changed mode. Nothing between setting and restoring
    // may leave the function, or later tests would inherit the mode.
    std::vector<float> got;
    ASSERT_EQ(std::fesetround(mode), 0);
    for (const RoundCase& c : kRoundCases)
      got.push_back(roundToEven(c.x));
    std::fesetround(FE_TONEAREST);

    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << ", x = " << kRoundCases[i].x);
      EXPECT_EQ(got[i], kRoundCases[i].expected);
      EXPECT_EQ(std::signbit(got[i]), std::signbit(kRoundCases[i].expected));
    }
  }
}

TEST(RoundToEven, IntFormRoundsAndSaturates) {
  struct Case {
    float x;
    int expected;
  };
  // 3e9 is beyond a 32-bit int (about 2.147e9), and converting such a float or a NaN with a plain
  // cast is undefined behaviour. The result is held at the nearest limit instead, and NaN gives 0.
  const Case cases[] = {
      {2.5f, 2},   {3.5f, 4},       {-2.5f, -2},      {0.67f, 1},
      {-1.5f, -2}, {3e9f, INT_MAX}, {-3e9f, INT_MIN}, {std::nanf(""), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(roundToEvenInt(c.x), c.expected);
  }
}

// ---------------------------------------------------------------------------------------------
// Move towards
// ---------------------------------------------------------------------------------------------

TEST(MoveTowards, ScalarStepsWithoutPassingTheTarget) {
  struct Case {
    float current, target, maxDelta, expected;
  };
  // maxDelta is a distance along the way to the target, not a signed offset: from 10 to 0, a step
  // of 3 gives 7 and a step of -3 gives 13.
  const Case cases[] = {
      {0, 10, 3, 3},
      {10, 0, 3, 7},
      {0, 10, 10, 10},
      {0, 10, 20, 10},
      {5, 5, 1, 5},
      // A negative step moves away, however close the target.
      {0, 10, -3, -3},
      {10, 0, -3, 13},
      {0, 10, -20, -20},
      {5, 5, -1, 5},  // no direction to move away in
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
    EXPECT_FLOAT_EQ(moveTowards(c.current, c.target, c.maxDelta), c.expected);
  }
}

TEST(MoveTowards, VectorsStepByDistanceAndLandExactly) {
  // (3, 4) is 5 away: a step of 2 covers 2/5 of it.
  EXPECT_TRUE(near(moveTowards(Vec2{0, 0}, Vec2{3, 4}, 2), Vec2{1.2f, 1.6f}));
  EXPECT_EQ(moveTowards(Vec2{0, 0}, Vec2{3, 4}, 5), Vec2(3, 4));
  EXPECT_EQ(moveTowards(Vec2{0, 0}, Vec2{3, 4}, 6), Vec2(3, 4));
  EXPECT_TRUE(near(moveTowards(Vec2{0, 0}, Vec2{3, 4}, -2), Vec2{-1.2f, -1.6f}));
  EXPECT_TRUE(near(moveTowards(Vec2{0, 0}, Vec2{3, 4}, -6), Vec2{-3.6f, -4.8f}));  // even close
  // Start and target coincide, so there is no direction to step in; dividing by the zero distance
  // would give NaN.
  EXPECT_EQ(moveTowards(Vec3{1, 1, 1}, Vec3{1, 1, 1}, -2), Vec3(1, 1, 1));

  const Vec3 start{0.1f, -2, 3};
  const Vec3 target{1, 2, -3};
  Vec3 p = start;
  int steps = 0;
  // Ends only on exact equality, so a walk that merely stays close would run into the limit of
  // 100. The distance is sqrt(0.81 + 16 + 36), about 7.27, which takes 25 steps of 0.3.
  while (p != target) {
    ASSERT_LT(++steps, 100) << "never arrived";
    const float before = distance(p, target);
    p = moveTowards(p, target, 0.3f);
    const float after = distance(p, target);
    // What remains is compared with the original direction; the dot product turns negative once
    // the target lies behind.
    EXPECT_GE(glm::dot(target - p, target - start), 0.0f) << "passed the target";
    // The last step is exempt: after 24 steps only about 0.07 is left to cover.
    if (p != target) {
      EXPECT_NEAR(before - after, 0.3f, 1e-5f);
    }
  }
}

TEST(MoveTowards, ColoursMoveEachChannelSeparately) {
  // Each channel moves by up to 0.1 on its own; a 4D step of 0.1 would move r and b by ~0.07.
  const Rgba from{0, 0.5f, 1, 1};
  const Rgba to{1, 0.5f, 0, 0.95f};
  const Rgba got = moveTowards(from, to, 0.1f);
  EXPECT_FLOAT_EQ(got.r, 0.1f);
  EXPECT_FLOAT_EQ(got.g, 0.5f);
  EXPECT_FLOAT_EQ(got.b, 0.9f);
  EXPECT_FLOAT_EQ(got.a, 0.95f);
}

// ---------------------------------------------------------------------------------------------
// Angles
// ---------------------------------------------------------------------------------------------

TEST(DeltaAngle, TakesTheShortWayRound) {
  struct Case {
    float a, b, expected;
  };
  // The values follow from wrapping b - a into 0..360 and taking 360 off anything above 180. From
  // -1000 to 0: 1000 wraps to 280, then 280 - 360 = -80. Exactly 180 is left alone, which is why
  // half a turn comes out positive in both directions.
  const Case cases[] = {
      // Half a turn either way is +180, never -180.
      {0, 180, 180},
      {0, -180, 180},
      {180, 0, 180},
      {90, -90, 180},
      {0, 179.5f, 179.5f},
      {0, 180.5f, -179.5f},
      {0, -179.5f, -179.5f},
      // Across 0 / 360, and inputs several turns out.
      {350, 10, 20},
      {10, 350, -20},
      {0, 720, 0},
      {720, 725, 5},
      {0, 1090, 10},
      {-1000, 0, -80},
      {45, 45, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "deltaAngle(" << c.a << ", " << c.b << ")");
    EXPECT_NEAR(deltaAngle(c.a, c.b), c.expected, 1e-4f);
  }
}

TEST(LerpAngle, GoesThroughThreeSixtyNotOneEighty) {
  struct Case {
    float a, b, t, expected;
  };
  // The result is a plus the short difference times the clamped t, and it is not wrapped back: 350
  // + 20 * 0.5 = 360, and 0 to 270 goes by -90, so halfway is -45. Callers must accept values
  // outside 0..360.
  const Case cases[] = {
      {350, 10, 0.5f, 360}, {350, 10, 0.25f, 355}, {350, 10, 1, 370},   {350, 10, 2, 370},
      {350, 10, -1, 350},   {10, 350, 0.5f, 0},    {0, 270, 0.5f, -45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " -> " << c.b << " at " << c.t);
    EXPECT_NEAR(lerpAngle(c.a, c.b, c.t), c.expected, 1e-4f);
  }
}

TEST(MoveTowardsAngle, StepsAcrossZeroAndLandsOnTheTarget) {
  float angle = 350;
  std::vector<float> path;
  for (int i = 0; i < 5; ++i)
    path.push_back(angle = moveTowardsAngle(angle, 10, 5));
  // Intermediate values run on past 360, but the last step returns the target as given: from 365
  // the way to 10 is exactly 5, so the result is 10, not 370.
  EXPECT_EQ(path, (std::vector<float>{355, 360, 365, 10, 10}));

  // The short way is -20, within the step of 30, so the target itself is returned. From 0 to 180
  // the tie goes upwards, and a negative step moves away from the target.
  EXPECT_FLOAT_EQ(moveTowardsAngle(10, 350, 30), 350.0f);
  EXPECT_FLOAT_EQ(moveTowardsAngle(0, 180, 10), 10.0f);
  EXPECT_FLOAT_EQ(moveTowardsAngle(0, 90, -10), -10.0f);
}

// ---------------------------------------------------------------------------------------------
// Smoothing. Worked numbers for smoothTime 0.3 s and a 0.02 s step:
//   omega = 2 / 0.3 = 6.666667, x = omega * 0.02 = 0.133333,
//   decay = 1 / (1 + x + 0.48 x^2 + 0.235 x^3) = 1 / 1.142424 = 0.875332.
// ---------------------------------------------------------------------------------------------

TEST(SmoothDamp, FirstStepsMatchWorkedNumbers) {
  struct Case {
    const char* name;
    float current, target, velocity, maxSpeed;
    float expected, expectedVelocity;
  };
  const Case cases[] = {
      // change = -10, temp = -1.333333; out = 10 - 11.333333 * decay.
      {"from rest", 0, 10, 0, kInfinity, 0.0795709f, 7.7807287f},
      // Change limited to 5 * 0.3 = 1.5: temp = -0.2; out = 1.5 - 1.7 * decay.
      {"speed limited", 0, 10, 0, 5, 0.0119356f, 1.1671093f},
      // Fast incoming velocity would reach 10.776: stop on the target instead.
      {"overshoot up", 9.9f, 10, 50, kInfinity, 10, 0},
      {"overshoot down", 10.1f, 10, -50, kInfinity, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float velocity = c.velocity;
    EXPECT_NEAR(smoothDamp(c.current, c.target, velocity, 0.3f, 0.02f, c.maxSpeed), c.expected,
                1e-5f);
    // Expected as (velocity - omega * temp) * decay; from rest that is 6.666667 * 1.333333 *
    // 0.875332 = 7.7807. When the value is stopped on the target, the velocity becomes 0.
    EXPECT_NEAR(velocity, c.expectedVelocity, 1e-4f);
  }
}

TEST(SmoothDamp, ZeroOrNegativeTimeStepLeavesEverythingAlone) {
  for (float dt : {0.0f, -0.02f}) {
    float velocity = 3;
    // Compared exactly: without elapsed time neither the value nor the velocity may change, and a
    // negative step counts as none.
    EXPECT_EQ(smoothDamp(4, 10, velocity, 0.3f, dt), 4.0f);
    EXPECT_EQ(velocity, 3.0f);

    Vec3 velocity3{1, 2, 3};
    EXPECT_EQ(smoothDamp(Vec3{4, 5, 6}, Vec3{0, 0, 0}, velocity3, 0.3f, dt), Vec3(4, 5, 6));
    EXPECT_EQ(velocity3, Vec3(1, 2, 3));
  }
}

TEST(SmoothDamp, ZeroSmoothTimeSnapsWithoutBlowingUp) {
  float velocity = 0;
  // omega = 2 / smoothTime would be infinite for 0 and could turn the velocity into NaN, so a time
  // of 0 cannot be used as it is.
  const float got = smoothDamp(0, 10, velocity, 0, 0.02f);
  EXPECT_NEAR(got, 10.0f, 1e-3f);
  EXPECT_TRUE(std::isfinite(velocity));
}

TEST(SmoothDamp, SettlesMonotonicallyWithinTheSpeedLimit) {
  float position = 0;
  // Carried from call to call: each step starts from the velocity the previous one left, so it has
  // to live outside the loop.
  float velocity = 0;
  const float dt = 1.0f / 60.0f;
  for (int frame = 0; frame < 300; ++frame) {  // 5 s: 2 s at the limit, then settling
    const float next = smoothDamp(position, 10, velocity, 0.3f, dt, 5);
    ASSERT_GE(next, position) << "frame " << frame;
    ASSERT_LE(next, 10.0f) << "frame " << frame;
    ASSERT_LE((next - position) / dt, 5.0f * 1.001f) << "frame " << frame;
    position = next;
  }
  EXPECT_NEAR(position, 10.0f, 1e-3f);
}

TEST(SmoothDamp, AngleHeadsAcrossZero) {
  // 350 -> 10 is +20: like 0 -> 20, out = 370 - 22.666667 * decay, velocity 17.777778 * decay.
  float velocity = 0;
  EXPECT_NEAR(smoothDampAngle(350, 10, velocity, 0.3f, 0.02f), 350.159142f, 1e-4f);
  EXPECT_NEAR(velocity, 15.561457f, 1e-4f);
}

TEST(SmoothDamp, VectorFormUsesLengthAndDotProduct) {
  {
    SCOPED_TRACE("sideways velocity is kept and does not count as overshoot");
    Vec3 velocity{0, 50, 0};
    // temp = (-1.333333, 1, 0); out = (10 - 11.333333 d, d, 0).
    EXPECT_TRUE(near(smoothDamp(Vec3{0, 0, 0}, Vec3{10, 0, 0}, velocity, 0.3f, 0.02f),
                     Vec3{0.0795709f, 0.875332f, 0}));
    // Sideways, (50 - 6.666667 * 1) * 0.875332 = 37.931. Overshoot is judged along the line to the
    // target, where the value is still about 9.92 short.
    EXPECT_TRUE(near(velocity, Vec3{7.7807287f, 37.931052f, 0}, 1e-4f));
  }
  {
    SCOPED_TRACE("speed limit applies to the length, keeping the direction");
    Vec3 velocity{0, 0, 0};
    // Target 10 away along (0.6, 0.8): the 1D speed-limited step, along that direction.
    EXPECT_TRUE(near(smoothDamp(Vec3{0, 0, 0}, Vec3{6, 8, 0}, velocity, 0.3f, 0.02f, 5),
                     Vec3{0.0071614f, 0.0095485f, 0}));
    // These are the 1D results 0.0119356 and 1.1671093 split by 0.6 and 0.8. Limiting each axis by
    // itself would cut (6, 8) to (1.5, 1.5) and bend the path.
    EXPECT_TRUE(near(velocity, Vec3{0.7002656f, 0.9336874f, 0}, 1e-4f));
  }
  {
    SCOPED_TRACE("overshoot stops on the target");
    Vec3 velocity{50, 20, 0};
    EXPECT_EQ(smoothDamp(Vec3{9.9f, 0, 0}, Vec3{10, 0, 0}, velocity, 0.3f, 0.02f), Vec3(10, 0, 0));
    // Stopping clears the whole velocity, including the sideways 20 that took no part in the
    // overshoot.
    EXPECT_EQ(velocity, Vec3(0, 0, 0));
  }
}

TEST(SmoothDamp, EulerAnglesDampEachComponentTheShortWay) {
  // Each axis is a 20 degree turn: up across 360, plain up, and down across 0.
  Vec3 velocity{0, 0, 0};
  const Vec3 got =
      smoothDampEulerAngles(Vec3{350, 0, 10}, Vec3{10, 20, 350}, velocity, 0.3f, 0.02f);
  // The third axis goes down by 20, so its change mirrors the others: 10 - 0.159142 = 9.840858.
  EXPECT_TRUE(near(got, Vec3{350.159142f, 0.159142f, 9.840858f}, 1e-4f));
  EXPECT_TRUE(near(velocity, Vec3{15.561457f, 15.561457f, -15.561457f}, 1e-4f));
}

// ---------------------------------------------------------------------------------------------
// Euler angles
// ---------------------------------------------------------------------------------------------

TEST(QuatFromEuler, AppliesRollThenPitchThenYaw) {
  struct Case {
    Vec3 euler;
    Basis expected;
  };
  const float h = kSqrt3Over2;
  // Each row lists the images of right, up and forward. Single-axis rows fix the sign of each
  // angle, combined ones the order: for {90, 90, 0}, yaw first would send right to back and pitch
  // would then tip it to up, instead of leaving it at back. In the last row pitch 30 takes up to
  // (0, h, 0.5), and yaw 90 turns that to (0.5, h, 0).
  const Case cases[] = {
      {{0, 90, 0}, {kBack, kUp, kRight}},
      {{90, 0, 0}, {kRight, kForward, kDown}},  // positive pitch looks down
      {{0, 0, 90}, {kUp, kLeft, kForward}},
      {{0, 30, 0}, {{h, 0, -0.5f}, kUp, {0.5f, 0, h}}},
      // Pitch tips forward to down, yaw leaves down alone; up tips to forward, yaw turns it right.
      {{90, 90, 0}, {kBack, kRight, kDown}},
      // Roll turns up to left, then yaw turns left to forward.
      {{0, 90, 90}, {kUp, kForward, kRight}},
      // Roll turns right to up, then pitch tips up to forward.
      {{90, 0, 90}, {kForward, kLeft, kDown}},
      {{90, 90, 90}, {kRight, kForward, kDown}},
      {{30, 90, 0}, {kBack, {0.5f, h, 0}, {h, -0.5f, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(str(c.euler));
    EXPECT_TRUE(mapsBasis(quatFromEuler(c.euler), c.expected));
  }
}

TEST(EulerFromQuat, RecoversAnglesInZeroTo360) {
  struct Case {
    Vec3 euler, expected;
  };
  // Angles come back wrapped, so -30 reads 330 and 740 reads 20. In gimbal lock only one
  // combination of yaw and roll is defined; roll is reported as 0 and yaw takes it all: 30 - 40 =
  // -10, read as 350, at pitch 90, and 30 + 40 = 70 at pitch -90.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{30, 45, 60}, {30, 45, 60}},
      {{-30, -45, -60}, {330, 315, 300}},
      {{0, -90, 0}, {0, 270, 0}},
      {{10, 740, -370}, {10, 20, 350}},
      // Pitch past 90 is the same as pitch 60 facing the other way, upside down.
      {{120, 0, 0}, {60, 180, 180}},
      // Gimbal lock: at pitch +90 roll acts like negative yaw, at -90 like positive yaw.
      {{90, 30, 40}, {90, 350, 0}},
      {{-90, 30, 40}, {270, 70, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(str(c.euler));
    EXPECT_TRUE(near(eulerFromQuat(quatFromEuler(c.euler)), c.expected, 1e-3f));
  }
}

TEST(EulerFromQuat, RoundTripsToTheSameRotation) {
  const Vec3 cases[] = {
      {0, 0, 0},         {30, 45, 60},         {-30, -45, -60}, {10, 200, 300},
      {120, 0, 0},       {179, 1, 2},          {45, 750, -400}, {89.9f, 20, 30},
      {89.999f, 20, 30}, {90, 30, 40},         {-90, 30, 40},   {270, 10, 0},
      {90.001f, -5, 80}, {-89.99f, 170, -170}, {0, 0, -1e-5f},  {-1e-5f, -1e-5f, 0},
  };
  for (const Vec3& e : cases) {
    SCOPED_TRACE(str(e));
    const Quat q = quatFromEuler(e);
    const Vec3 back = eulerFromQuat(q);
    // Tiny negative angles such as -1e-5 are the hard rows: adding 360 rounds to 360 in float,
    // which is out of range.
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    // Rotations are compared, not angles, because a row like {179, 1, 2} comes back as a different
    // triple for the same turn.
    EXPECT_TRUE(sameRotation(quatFromEuler(back), q, 2e-5f)) << "got " << str(back);
  }
}

TEST(EulerFromQuat, StaysAccurateJustShortOfGimbalLock) {
  // Close to pitch +-90 yaw and roll are read from matrix entries of size cos(pitch); small
  // rounding errors there turn into large angle errors unless handled with care.
  for (float offset : {1e-1f, 1e-2f, 3e-3f, 1e-3f, 3e-4f, 1e-4f, 1e-5f}) {
    // Both sides of both poles. At the smallest offset cos(pitch) is about 1.7e-7, barely above
    // float's rounding error near 1, so matrix entries of that size hold almost no usable digits.
    for (float pitch : {90 - offset, 90 + offset, -90 - offset, -90 + offset}) {
      for (Vec2 yawRoll : {Vec2{17, -81}, Vec2{-284, -81}, Vec2{123, 250}}) {
        const Vec3 e{pitch, yawRoll.x, yawRoll.y};
        SCOPED_TRACE(str(e));
        const Quat q = quatFromEuler(e);
        EXPECT_TRUE(sameRotation(quatFromEuler(eulerFromQuat(q)), q, 2e-5f));
      }
    }
  }
}

TEST(EulerFromQuat, AcceptsUnnormalisedAndNegatedQuaternions) {
  const Quat q = quatFromEuler({20, 30, 40});
  // Matrix entries are built from products of two quaternion components: a factor of 3 would scale
  // them by 9 unless divided out, while the sign of -q cancels.
  EXPECT_TRUE(near(eulerFromQuat(q * 3.0f), Vec3{20, 30, 40}, 1e-3f));
  EXPECT_TRUE(near(eulerFromQuat(-q), Vec3{20, 30, 40}, 1e-3f));
}

// ---------------------------------------------------------------------------------------------
// Rotations
// ---------------------------------------------------------------------------------------------

TEST(AngleAxis, TakesDegreesAndAnyAxisLength) {
  EXPECT_TRUE(mapsBasis(angleAxis(90, Vec3{0, 5, 0}), {kBack, kUp, kRight}));
  EXPECT_TRUE(mapsBasis(angleAxis(-90, kRight), {kRight, kBack, kUp}));
  // No axis means no turn; normalising a zero vector by its length would give NaN.
  EXPECT_TRUE(sameRotation(angleAxis(45, kZero3), kIdentity));
  EXPECT_FLOAT_EQ(glm::length(angleAxis(45, Vec3{1, 2, 3})), 1.0f);
}

TEST(AngleBetween, VectorsIncludingParallelOppositeAndZero) {
  struct Case {
    Vec3 from, to;
    float expected, tolerance;
  };
  // Each row has its own tolerance. A vector of zero or nearly zero length (1e-6) counts as having
  // no direction and gives 0. 1e-4 radians is 0.00572958 degrees, and its cosine differs from 1 by
  // only 5e-9, which float cannot hold.
  const Case cases[] = {
      {{1, 0, 0}, {1, 0, 0}, 0, 1e-6f},
      {{1, 2, 3}, {2, 4, 6}, 0, 1e-3f},
      {{1, 0, 0}, {-1, 0, 0}, 180, 1e-4f},
      {{1, 2, 3}, {-2, -4, -6}, 180, 1e-3f},
      {{1, 0, 0}, {0, 1, 0}, 90, 1e-4f},
      {{1, 0, 0}, {1, 1, 0}, 45, 1e-4f},
      {{1, 0, 0}, {-1, 1, 0}, 135, 1e-4f},
      {{0, 0, 0}, {1, 0, 0}, 0, 0},
      {{1, 0, 0}, {0, 0, 0}, 0, 0},
      {{1e-6f, 0, 0}, {0, 1, 0}, 0, 0},
      // acos of the dot product rounds both of these to exactly 0 and 180.
      {{1, 0, 0}, {1, 1e-4f, 0}, 0.00572958f, 1e-7f},
      {{1, 0, 0}, {-1, 1e-4f, 0}, 179.99427f, 5e-5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(str(c.from) + " to " + str(c.to));
    EXPECT_NEAR(angleBetween(c.from, c.to), c.expected, c.tolerance);
  }
}

TEST(SignedAngle, SignFollowsTheAxis) {
  struct Case {
    Vec3 from, to, axis;
    float expected;
  };
  // The sign is that of the turn about the axis, so flipping the axis from up to down flips it.
  // Opposite vectors have a zero cross product that gives no sign, and the result is then +180.
  const Case cases[] = {
      {kForward, kRight, kUp, 90},   {kForward, kLeft, kUp, -90},    {kForward, kRight, kDown, -90},
      {kRight, kForward, kUp, -90},  {kForward, {1, 0, 1}, kUp, 45}, {kForward, kBack, kUp, 180},
      {kForward, kDown, kRight, 90},  // positive pitch tips forward down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(str(c.from) + " to " + str(c.to) + " about " + str(c.axis));
    EXPECT_NEAR(signedAngle(c.from, c.to, c.axis), c.expected, 1e-4f);
  }

  // Whatever angleAxis turns by, signedAngle about the same axis reads back.
  const Vec3 axis{1, 2, 3};
  // A vector not square to the axis would sweep a cone, and the angle between its two positions
  // would be smaller than the turn.
  const Vec3 from = glm::cross(axis, kUp);  // square to the axis
  for (float degrees : {-150.0f, -30.0f, 60.0f, 170.0f}) {
    SCOPED_TRACE(degrees);
    EXPECT_NEAR(signedAngle(from, angleAxis(degrees, axis) * from, axis), degrees, 1e-3f);
  }
}

TEST(AngleBetween, QuaternionsTakeTheSmallerTurn) {
  struct Case {
    const char* name;
    Quat a, b;
    float expected;
  };
  const Quat q = quatFromEuler({10, 20, 30});
  const Case cases[] = {
      {"quarter turn", kIdentity, yaw(90), 90},
      {"three quarters is a quarter the other way", kIdentity, yaw(270), 90},
      {"half turn", kIdentity, glm::angleAxis(glm::radians(180.0f), kRight), 180},
      {"q and -q", q, -q, 0},
      {"relative", yaw(30), yaw(100), 70},
      // acos of a dot product this close to 1 would give 0.
      {"tiny", kIdentity, yaw(0.01f), 0.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tiny row expects 0.01, a hundred times the tolerance, so a result flattened to 0 fails.
    EXPECT_NEAR(angleBetween(c.a, c.b), c.expected, 1e-4f);
  }
}

TEST(Slerp, ClampsTAndTakesTheShortWay) {
  const Quat a = quatFromEuler({10, 20, 30});
  const Quat b = quatFromEuler({-40, 100, 5});
  // Taking both addresses in one list needs identical signatures and no overloads of either name
  // in reach.
  for (auto blend : {&slerp, &nlerp}) {
    EXPECT_TRUE(sameRotation(blend(a, b, -1), a));
    EXPECT_TRUE(sameRotation(blend(a, b, 2), b));
    // 270 degrees of yaw is 90 the other way: halfway is -45, not +135.
    EXPECT_TRUE(mapsBasis(blend(kIdentity, yaw(270), 0.5f),
                          {{kHalfSqrt2, 0, kHalfSqrt2}, kUp, {-kHalfSqrt2, 0, kHalfSqrt2}}));
    // b = -a is the same rotation: nothing to blend.
    EXPECT_TRUE(sameRotation(blend(a, -a, 0.5f), a));
    // Unnormalised inputs still give a unit result.
    const Quat mid = blend(kIdentity * 2.0f, yaw(90) * 3.0f, 0.5f);
    EXPECT_NEAR(glm::length(mid), 1.0f, 1e-6f);
    // The inputs have to be normalised before blending: weighted by their lengths 2 and 3, nlerp
    // would end near 54.5 degrees instead of 45.
    EXPECT_TRUE(sameRotation(mid, yaw(45)));
  }
}

TEST(Slerp, TurnsAtConstantSpeedUnlikeNlerp) {
  // A quarter of 120 degrees: slerp gives 30. nlerp blends (1, 0, 0, 0) and
  // (cos 60, 0, sin 60, 0) to (0.875, 0, 0.216506, 0), which is 2 atan(0.216506 / 0.875) =
  // 27.7958 degrees.
  EXPECT_NEAR(angleBetween(kIdentity, slerp(kIdentity, yaw(120), 0.25f)), 30.0f, 1e-3f);
  EXPECT_NEAR(angleBetween(kIdentity, nlerp(kIdentity, yaw(120), 0.25f)), 27.7958f, 1e-3f);
  // Nearly equal inputs (the linear fallback) still land in between.
  EXPECT_TRUE(sameRotation(slerp(yaw(10), yaw(10.02f), 0.5f), yaw(10.01f)));
}

TEST(Slerp, UnclampedKeepsTurning) {
  // t scales the angle: 2 * 90 = 180, and -1 turns 90 backwards.
  EXPECT_TRUE(sameRotation(slerpUnclamped(kIdentity, yaw(90), 2), yaw(180)));
  EXPECT_TRUE(sameRotation(slerpUnclamped(kIdentity, yaw(90), -1), yaw(-90)));
  EXPECT_TRUE(sameRotation(slerpUnclamped(kIdentity, yaw(90), 0.5f), yaw(45)));
}

TEST(LookRotation, PointsForwardAndKeepsUpClose) {
  struct Case {
    const char* name;
    Vec3 forward, up;
    Basis expected;
  };
  const float s = kHalfSqrt2;
  // Right follows as cross(up, forward): in the rolled row, (s, s, 0) x (0, 0, 1) = (s, -s, 0). In
  // the slanted row, (1, 1, 0) loses its part along (1, 0, 0) and leaves (0, 1, 0). A zero forward
  // gives the identity.
  const Case cases[] = {
      {"ahead", kForward, kUp, {kRight, kUp, kForward}},
      {"right", kRight, kUp, {kBack, kUp, kRight}},
      {"behind, any length", {0, 0, -5}, kUp, {kLeft, kUp, kBack}},
      // Looking 45 degrees up tips up backwards.
      {"up and ahead", {0, 1, 1}, kUp, {kRight, {0, s, -s}, {0, s, s}}},
      // Up not square to forward: the part along forward is dropped.
      {"slanted up", kRight, {1, 1, 0}, {kBack, kUp, kRight}},
      {"rolled", kForward, {1, 1, 0}, {{s, -s, 0}, {s, s, 0}, kForward}},
      // Up along forward gives no roll reference: the smallest turn, a pitch of -90.
      {"straight up", kUp, kUp, {kRight, kBack, kUp}},
      {"no forward", kZero3, kUp, {kRight, kUp, kForward}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Quat q = lookRotation(c.forward, c.up);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
    EXPECT_TRUE(mapsBasis(q, c.expected));
  }
}

TEST(FromToRotation, TurnsOneDirectionOntoAnother) {
  struct Case {
    Vec3 from, to;
  };
  // Opposite vectors have a zero cross product and so no axis; any axis square to them makes a
  // valid half turn, so the loop checks the image of from and not the whole basis. The last row is
  // close to that case without reaching it.
  const Case cases[] = {
      {kForward, kRight},
      {{1, 2, 3}, {-2, 0, 5}},
      {{1, 0, 0}, {2, 0, 0}},
      {kRight, kLeft},
      {kUp, kDown},
      {kForward, kBack},
      {{1, 2, 3}, {-1, -2, -3}},
      {{1, 0, 0}, {-1, 1e-3f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(str(c.from) + " to " + str(c.to));
    const Quat q = fromToRotation(c.from, c.to);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
    EXPECT_TRUE(near(q * glm::normalize(c.from), glm::normalize(c.to), 1e-4f));
    // The smallest turn is exactly the angle between them (any more would also twist).
    EXPECT_NEAR(angleBetween(kIdentity, q), angleBetween(c.from, c.to), 1e-3f);
  }
  // A quarter turn from forward to right is a pure yaw: up stays up.
  EXPECT_TRUE(mapsBasis(fromToRotation(kForward, kRight), {kBack, kUp, kRight}));
  EXPECT_TRUE(sameRotation(fromToRotation(kZero3, kUp), kIdentity));
}

TEST(Rotate, InverseUndoesTheRotation) {
  EXPECT_TRUE(near(rotate(yaw(90), kForward), kRight));
  EXPECT_TRUE(near(rotate(inverse(yaw(90)), kRight), kForward));
  const Quat q = quatFromEuler({15, -70, 200});
  const Vec3 v{1, -2, 3};
  // Three unequal angles, so an inverse that works about a single axis only would fail here.
  EXPECT_TRUE(near(rotate(inverse(q), rotate(q, v)), v));
}

// ---------------------------------------------------------------------------------------------
// Vectors
// ---------------------------------------------------------------------------------------------

TEST(VectorHelpers, LengthsAndNormalising) {
  EXPECT_FLOAT_EQ(magnitude(Vec3{3, 0, 4}), 5.0f);
  EXPECT_FLOAT_EQ(sqrMagnitude(Vec3{3, 0, 4}), 25.0f);
  EXPECT_FLOAT_EQ(distance(Vec3{1, 2, 3}, Vec3{4, 6, 3}), 5.0f);

  EXPECT_TRUE(near(normalizeSafe(Vec3{3, 0, 4}), Vec3{0.6f, 0, 0.8f}));
  // The limit lies between these lengths: 2e-5 is still stretched to 1, while 9e-6 counts as zero.
  EXPECT_TRUE(near(normalizeSafe(Vec3{2e-5f, 0, 0}), kRight));
  EXPECT_EQ(normalizeSafe(Vec3{9e-6f, 0, 0}), kZero3);
  EXPECT_EQ(normalizeSafe(kZero3), kZero3);

  // Scaled by 2 / 5. At or below the limit the vector is returned unchanged, hence the exact
  // checks; a negative limit gives zero rather than a reversed vector.
  EXPECT_TRUE(near(clampMagnitude(Vec3{3, 0, 4}, 2), Vec3{1.2f, 0, 1.6f}));
  EXPECT_EQ(clampMagnitude(Vec3{3, 0, 4}, 5), Vec3(3, 0, 4));
  EXPECT_EQ(clampMagnitude(Vec3{3, 0, 4}, 10), Vec3(3, 0, 4));
  EXPECT_EQ(clampMagnitude(Vec3{3, 0, 4}, -1), kZero3);
}

TEST(VectorHelpers, ProjectionsOntoLinesAndPlanes) {
  struct Case {
    Vec3 v, normal, onLine, onPlane;
  };
  // The part along the normal is normal * dot(v, normal) / dot(normal, normal), so the normal's
  // length and sign drop out: (0, 5, 0) * 10 / 25 = (0, 2, 0). The part on the plane is the rest,
  // and both add up to v. A zero normal would divide by 0.
  const Case cases[] = {
      {{1, 2, 3}, {0, 5, 0}, {0, 2, 0}, {1, 0, 3}},
      {{1, 2, 3}, {1, 1, 0}, {1.5f, 1.5f, 0}, {-0.5f, 0.5f, 3}},
      {{1, 2, 3}, {0, 0, -2}, {0, 0, 3}, {1, 2, 0}},
      {{1, 2, 3}, {0, 0, 0}, {0, 0, 0}, {1, 2, 3}},  // no normal: nothing to remove
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(str(c.v) + " with normal " + str(c.normal));
    EXPECT_TRUE(near(project(c.v, c.normal), c.onLine));
    EXPECT_TRUE(near(projectOnPlane(c.v, c.normal), c.onPlane));
  }
}

TEST(VectorHelpers, ComponentWiseLerpScaleAndClamp) {
  const Vec3 a{0, 10, -4};
  const Vec3 b{4, 20, 4};
  EXPECT_TRUE(near(lerp(a, b, 0.25f), Vec3{1, 12.5f, -2}));
  EXPECT_EQ(lerp(a, b, -1), a);
  EXPECT_EQ(lerp(a, b, 2), b);

  EXPECT_EQ(scale(Vec3{1, 2, 3}, Vec3{4, -5, 0.5f}), Vec3(4, -10, 1.5f));

  EXPECT_EQ(clamp(Vec3{-2, 0.5f, 3}, 0, 1), Vec3(0, 0.5f, 1));
  // Inverted bounds are still defined: below min gives min, anything else above max gives max.
  EXPECT_EQ(clamp(Vec3{-2, 0.5f, 3}, 1, 0), Vec3(1, 1, 0));
}

// ---------------------------------------------------------------------------------------------
// Matrices
// ---------------------------------------------------------------------------------------------

TEST(Trs, ScalesThenRotatesThenTranslates) {
  const Mat4 m = trs(Vec3{10, 20, 30}, yaw(90), Vec3{2, 3, 4});
  // (1, 1, 1) scales to (2, 3, 4); yaw 90 takes (x, y, z) to (z, y, -x): (4, 3, -2).
  EXPECT_TRUE(near(Vec3(m * Vec4{1, 1, 1, 1}), Vec3{14, 23, 28}));
  // w = 0 leaves out the translation: (1, 0, 0) scales to (2, 0, 0), and yaw 90 turns right to
  // back, giving (0, 0, -2).
  EXPECT_TRUE(near(Vec3(m * Vec4{1, 0, 0, 0}), Vec3{0, 0, -2})) << "directions ignore position";
  EXPECT_EQ(m * Vec4(0, 0, 0, 1), Vec4(10, 20, 30, 1));
  EXPECT_EQ(trs(kZero3, kIdentity, kOne3), Mat4(1.0f));
}

}  // namespace
}  // namespace engine
