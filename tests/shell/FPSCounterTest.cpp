// The frame-rate counter on chosen frame times (the real-clock engine takes each frame's
// duration as given): the current rate and the average, rounding ties to even, a missing
// label, and the average before any rate has been counted.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "shell/FPSCounter.h"

namespace {

class FrameRate : public ::testing::Test {
 protected:
  std::shared_ptr<engine::MemorySink> logged = std::make_shared<engine::MemorySink>();
  engine::ScopedSink sink{logged};
  engine::Engine engine;  // real clock: frame(dt) is a frame of dt seconds
  FPSCounter* counter = nullptr;
  engine::Label* fps = nullptr;
  engine::Label* avg = nullptr;

  void SetUp() override {
    engine.loadScene("fps", [&](engine::Scene& s) {
      fps = &s.createObject("fps").addComponent<engine::Label>();
      avg = &s.createObject("avg").addComponent<engine::Label>();
      counter = &s.createObject("counter").addComponent<FPSCounter>();
      counter->fpsText = fps;
      counter->avgFpsText = avg;
    });
  }
  void run(const std::vector<double>& frameTimes) {
    for (double dt : frameTimes)
      engine.frame(dt);
  }
};

TEST_F(FrameRate, TheRateAndTheAverageRoundHalfToEven) {
  struct Case {
    std::vector<double> frames;
    const char* shown;
  };
  const Case cases[] = {
      {std::vector<double>(64, 1.0 / 64), "FPS: 64"},                // steady: after one second
      {{1.5}, "FPS: 1"},                                             // 1 / 1.5 = 0.67
      {{0.125, 0.125, 0.125, 0.125, 1.5}, "FPS: 2"},                 // 5 / 2 = 2.5
      {{0.125, 0.125, 0.125, 0.125, 0.125, 0.125, 1.25}, "FPS: 4"},  // 7 / 2 = 3.5
  };
  for (const Case& c : cases) {
    SetUp();
    run(c.frames);
    EXPECT_EQ(fps->text, c.shown);
  }
}

TEST_F(FrameRate, AtASteadyRateTheAverageOfFiveSecondsShowsIt) {
  run(std::vector<double>(63, 1.0 / 64));
  EXPECT_EQ(fps->text, "") << "not yet a second";
  run({1.0 / 64});
  EXPECT_EQ(fps->text, "FPS: 64");
  run(std::vector<double>(4 * 64 - 1, 1.0 / 64));
  EXPECT_EQ(avg->text, "");
  run({1.0 / 64});
  EXPECT_EQ(avg->text, "Avg FPS (5s): 64");
}

TEST_F(FrameRate, TheAverageWaitsForItsFirstRateAndAMissingLabelIsAnError) {
  counter->avgUpdateInterval = 0.5f;  // shorter than the rate's interval: nothing to average yet
  run(std::vector<double>(40, 1.0 / 64));
  EXPECT_EQ(avg->text, "");
  EXPECT_TRUE(logged->errors().empty());
  run(std::vector<double>(24, 1.0 / 64));
  EXPECT_EQ(fps->text, "FPS: 64");
  EXPECT_EQ(avg->text, "Avg FPS (5s): 64");

  engine.scene()->destroy(fps->gameObject());
  run(std::vector<double>(66, 1.0 / 64));
  // Due from the 64th frame on, the refresh fails every frame and keeps its counts.
  EXPECT_EQ(logged->errors().size(), 3u);
  EXPECT_EQ(logged->errors()[0],
            "MissingReferenceError: The label fpsText of FPSCounter is not set");
  EXPECT_EQ(avg->text, "Avg FPS (5s): 64");
}

}  // namespace
