/*
 * Samples perlinNoise at 4000 points, x running from -20 to just under 20, to record its extremes
 * and steepest slope, then checks its value where both coordinates are whole.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Noise.h"

namespace {

TEST(Noise, SmoothInZeroToOneAndHalfAtWholeNumbers) {
  // The bounds start swapped, so samples between 0 and 1 can only pull them apart.
  float low = 1, high = 0, steepest = 0;
  for (int i = 0; i < 4000; ++i) {
    const float x = static_cast<float>(i) * 0.01f - 20;
    const float y = static_cast<float>(i % 97) * 0.013f;
    const float v = engine::perlinNoise(x, y);
    low = std::min(low, v);
    high = std::max(high, v);
    steepest = std::max(steepest, std::abs(engine::perlinNoise(x + 0.001f, y) - v) / 0.001f);
  }
  EXPECT_GE(low, 0.0f);
  EXPECT_LE(high, 1.0f);
  EXPECT_GT(high - low, 0.5f) << "it wanders over most of its range";
  EXPECT_LT(steepest, 3.0f) << "no jumps: a small step moves it a little";
  for (float whole : {-3.0f, 0.0f, 17.0f})
    EXPECT_FLOAT_EQ(engine::perlinNoise(whole, whole), 0.5f);
}

}  // namespace
