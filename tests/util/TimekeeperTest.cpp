#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "util/Timekeeper.h"

namespace {

using Quillmark::Helpers::Timekeeper;

// Real frames of 0.01 s, so the real clock and the frame time are under the test's control.
class TimekeeperTest : public ::testing::Test {
 protected:
  engine::Engine engine;  // real clock: each frame gets the duration the test passes
};

TEST_F(TimekeeperTest, UndoesTheTimeScale) {
  Timekeeper keeper;
  engine.time().setTimeScale(0.5f);
  engine.frame(0.01);
  keeper.UpdateTime();
  EXPECT_FLOAT_EQ(engine.time().deltaTime(), 0.005f);
  EXPECT_FLOAT_EQ(keeper.deltaTime(), 0.01f) << "0.005 s of game time at scale 0.5";
  engine.time().setTimeScale(2.0f);
  engine.frame(0.01);
  EXPECT_FLOAT_EQ(keeper.deltaTime(), 0.01f);
}

class PausedTimekeeper : public test::EngineFixture {};

TEST_F(PausedTimekeeper, AtTimeScaleZeroMeasuresRealTimeSinceTheUpdateBeforeTheLatest) {
  // Fixed steps of 1/64 s: real time since start-up is frames x 1/64.
  Timekeeper keeper;
  engine.time().setTimeScale(0.0f);
  frames(2);
  EXPECT_FLOAT_EQ(keeper.deltaTime(), 2.0f / 64) << "before any update: all real time so far";
  keeper.UpdateTime();
  EXPECT_FLOAT_EQ(keeper.deltaTime(), 2.0f / 64) << "the first update leaves the previous at 0";
  frames(1);
  keeper.UpdateTime();
  EXPECT_FLOAT_EQ(keeper.deltaTime(), 1.0f / 64) << "one frame since the update before";
  frames(3);
  keeper.UpdateTime();
  EXPECT_FLOAT_EQ(keeper.deltaTime(), 3.0f / 64);
}

}  // namespace
