// The ads SDK's thread against the main thread: thousands of seeds, each a different order and
// timing of load completions, events, rewards, shows, presses, destroyed ads and scenes
// unloaded with callbacks in flight, while the main thread runs frames. Under ThreadSanitizer
// (make test) any manager state touched off the main thread is a reported race; here also no
// completion is lost or doubled, no event of a destroyed ad reaches a handler, and no ad
// object outlives its owners.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <string>

#include "ads/Admob_Banner.h"
#include "ads/Admob_Interstitial_Ads.h"
#include "ads/Admob_Open_Ad.h"
#include "ads/Admob_Reward_Ads.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/sdk/AdState.h"
#include "engine/sdk/AdsSystem.h"

namespace {

using namespace engine::ads;

constexpr int kSeeds = 2000;
constexpr int kFrames = 30;

int count(const engine::MemorySink& sink, const std::string& start) {
  int n = 0;
  for (const auto& l : sink.lines())
    if (l.text.rfind(start, 0) == 0) ++n;
  return n;
}

void buildAds(engine::Scene& s) {
  auto& o = s.createObject("Ads");
  o.addComponent<Admob_Banner>();
  o.addComponent<Admob_Interstitial_Ads>();
  o.addComponent<Admob_Reward_Ads>();
  o.addComponent<Admob_Open_Ad>();
}

void press(engine::Engine& engine, engine::Vec2 at) {
  engine.input().mouseMovedTo(at);
  engine.input().mouseButtonDown(0);
  engine.input().mouseButtonUp(0);
}

TEST(AdsHandover, RandomOrdersOfCompletionsAndEventsAgainstTheMainThread) {
  const int liveBefore = detail::liveAdStates();
  for (int seed = 0; seed < kSeeds; ++seed) {
    std::mt19937 random(static_cast<uint32_t>(seed));
    auto chance = [&](double p) { return std::uniform_real_distribution<>(0, 1)(random) < p; };
    auto seconds = [&](double most) { return std::uniform_real_distribution<>(0, most)(random); };

    auto logged = std::make_shared<engine::MemorySink>();
    engine::ScopedSink sink(logged);
    engine::Engine engine({.fixedStep = 1.0 / 64});
    bool reloaded = false;
    {
      AdsSystem ads(engine, {.loadLatency = seconds(0.05),
                             .latencyJitter = seconds(0.05),
                             .failRate = seconds(0.4),
                             .openFailRate = seconds(0.3),
                             .interstitialCountdown = static_cast<float>(seconds(0.05)),
                             .rewardedLength = static_cast<float>(seconds(0.05)),
                             .appOpenCountdown = static_cast<float>(seconds(0.05)),
                             .seed = static_cast<uint64_t>(seed),
                             .lockstep = false,
                             .threadJitter = 40});
      engine.loadScene("ads", buildAds);
      engine.step();
      Admob_Open_Ad::Instance().OpenAdGate();
      Admob_Banner::Instance().OpenAdGate();
      Admob_Interstitial_Ads::Instance().OpenAdGate();
      Admob_Reward_Ads::Instance().OpenAdGate();
      for (int frame = 0; frame < kFrames; ++frame) {
        if (chance(0.3)) Admob_Interstitial_Ads::Instance().ShowInterstitialAd();
        if (chance(0.3)) Admob_Reward_Ads::Instance().ShowRewardedAd();
        if (chance(0.1)) Admob_Open_Ad::Instance().ShowOpenAd();
        if (chance(0.05)) Admob_Banner::Instance().LoadAd();
        if (chance(0.3) && ads.screen().fullScreen)
          press(engine, chance(0.5) ? ads.screen().fullScreen->closeButton.center()
                                    : ads.screen().fullScreen->rect.center());
        if (chance(0.1) && ads.screen().banner) press(engine, ads.screen().banner->rect.center());
        if (chance(0.02)) {
          engine.loadScene("ads", buildAds);  // callbacks in flight lose their managers
          reloaded = true;
          Admob_Interstitial_Ads::Instance().OpenAdGate();
          Admob_Reward_Ads::Instance().OpenAdGate();
        }
        engine.step();
      }
      // Close what is open, let every load complete and every hand-over run.
      for (int i = 0; i < 20 && ads.screen().fullScreen; ++i) {
        engine.runFor(0.06);
        if (ads.screen().fullScreen) press(engine, ads.screen().fullScreen->closeButton.center());
        engine.step();
      }
      // The network's thread may lag many frames behind (nothing waits for it here): each
      // round runs what was handed over, which may start a load, and then waits until the
      // network has run everything due, its completion included.
      for (int round = 0; round < 4; ++round) {
        engine.runFor(0.2);
        ads.settle();
      }
      engine.runFrames(2);
      if (!reloaded) {
        // Exactly one completion per load: a loaded or a failed line for each loading line.
        EXPECT_EQ(count(*logged, "Loading the interstitial ad."),
                  count(*logged, "Interstitial ad loaded") +
                      count(*logged, "interstitial ad failed to load"))
            << "seed " << seed;
        EXPECT_EQ(
            count(*logged, "Loading the rewarded ad."),
            count(*logged, "Rewarded ad loaded") + count(*logged, "Rewarded ad failed to load"))
            << "seed " << seed;
        EXPECT_EQ(
            count(*logged, "Loading banner ad. fuck"),
            count(*logged, "Banner view loaded") + count(*logged, "Banner view failed to load"))
            << "seed " << seed;
      }
      // A closed line for each shown ad at most, never an error of the engine's own kinds.
      EXPECT_LE(count(*logged, "Interstitial Ad full screen content closed."),
                count(*logged, "Showing interstitial ad."))
          << "seed " << seed;
      for (const std::string& e : logged->errors())
        ASSERT_EQ(e.find("Error:"), std::string::npos) << "seed " << seed << ": " << e;
      engine.unloadScene();
    }
    engine.runFrames(1);  // what was posted for managers now gone runs and finds nothing
    ASSERT_EQ(detail::liveAdStates(), liveBefore) << "seed " << seed << ": an ad object leaked";
    if (HasFailure()) break;
  }
}

}  // namespace
