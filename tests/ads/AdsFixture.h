#pragma once
// An engine with a canvas and the local ads SDK in lockstep: loads take `latency` seconds,
// full-screen ads can be closed after 1 s (rewarded: after their 2 s and the reward), paid
// values are in EUR. Log lines read back as their text, errors marked "E: ".

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/sdk/AdCreatives.h"
#include "engine/sdk/AdsSystem.h"
#include "engine/ui/Canvas.h"

namespace test {

class AdsFixture : public ::testing::Test {
 protected:
  explicit AdsFixture(double step = 1.0 / 64.0, double latency = 0.5, double failRate = 0.0)
      : engine{{.fixedStep = step}},
        ads{engine,
            {.loadLatency = latency,
             .latencyJitter = 0.0,
             .failRate = failRate,
             .interstitialCountdown = 1.0f,
             .rewardedLength = 2.0f,
             .appOpenCountdown = 1.0f,
             .currencyCode = "EUR"}} {}

  std::shared_ptr<engine::MemorySink> logged = std::make_shared<engine::MemorySink>();
  engine::ScopedSink sink{logged};
  engine::Engine engine;
  engine::Canvas canvas{engine};
  engine::ads::AdsSystem ads;

  void TearDown() override { engine.unloadScene(); }

  template <class Build>
  engine::Scene& load(Build&& build) {
    engine.loadScene("Test", std::forward<Build>(build));
    return *engine.scene();
  }
  void frames(int n) { engine.runFrames(n); }
  void seconds(double s) { engine.runFor(s); }

  // The lines logged since the last call.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (const auto& l : logged->lines())
      out.push_back(l.level == engine::LogLevel::Error ? "E: " + l.text : l.text);
    logged->clear();
    return out;
  }

  // The value the ad on the screen pays, as its paid line shows it.
  std::string paidOnScreen() const {
    const auto& s = ads.screen();
    if (s.fullScreen)
      return std::to_string(
          engine::ads::creative(s.fullScreen->format, s.fullScreen->creative).value);
    if (s.banner)
      return std::to_string(
          engine::ads::creative(engine::ads::AdFormat::Banner, s.banner->creative).value);
    return "(nothing on the screen)";
  }

  // Waits out the countdown and presses the full-screen ad's close button.
  void closeAd() {
    seconds(2.5);
    ASSERT_TRUE(ads.screen().fullScreen);
    engine.input().mouseMovedTo(ads.screen().fullScreen->closeButton.center());
    engine.input().mouseButtonDown(0);
    engine.step();
    engine.input().mouseButtonUp(0);
    engine.step();
  }
};

}  // namespace test
