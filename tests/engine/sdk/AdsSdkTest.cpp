// The local ads SDK: latencies and fill on the network clock, completions and events on its own
// thread, the screen it puts ads on (banner, full-screen with a countdown, reward), the pause
// around full-screen ads, and nothing raised once an ad is destroyed.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/sdk/AdCreatives.h"
#include "engine/sdk/AdState.h"
#include "engine/sdk/AdsSystem.h"
#include "support/EngineFixture.h"

namespace {

using namespace engine::ads;

// What the SDK called, in order, and whether any call came on the main thread.
class Calls {
 public:
  void add(std::string what) {
    std::lock_guard lock(mutex_);
    if (std::this_thread::get_id() == main_) onMain_ = true;
    calls_.push_back(std::move(what));
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(calls_, {});
  }
  bool onMain() const {
    std::lock_guard lock(mutex_);
    return onMain_;
  }

 private:
  mutable std::mutex mutex_;
  std::thread::id main_ = std::this_thread::get_id();
  std::vector<std::string> calls_;
  bool onMain_ = false;
};

class AdsSdk : public test::EngineFixture {
 protected:
  // 1/64 s frames: a 0.5 s latency is 32 frames.
  static AdsSettings settings() {
    return {.loadLatency = 0.5,
            .latencyJitter = 0.0,
            .interstitialCountdown = 1.0f,
            .rewardedLength = 2.0f,
            .appOpenCountdown = 0.5f,
            .currencyCode = "EUR"};
  }
  void SetUp() override { emptyScene(); }
  void TearDown() override {
    ads.reset();
    EngineFixture::TearDown();
  }
  void restart(AdsSettings s) {
    ads.reset();
    ads = std::make_unique<AdsSystem>(engine, s);
  }

  template <class Ad>
  std::shared_ptr<Ad> loaded() {
    std::shared_ptr<Ad> ad;
    std::mutex m;
    Ad::load("unit", {}, [&](std::shared_ptr<Ad> a, std::optional<LoadAdError> e) {
      std::lock_guard lock(m);
      ad = std::move(a);
      if (e) calls.add("load failed: " + e->toString());
    });
    frames(40);
    std::lock_guard lock(m);
    return ad;
  }
  FullScreenEvents recording(const std::string& who) {
    return {
        .paid =
            [this, who](const AdValue& v) {
              calls.add(who + " paid " + std::to_string(v.value) + " " + v.currencyCode);
            },
        .impression = [this, who] { calls.add(who + " impression"); },
        .clicked = [this, who] { calls.add(who + " clicked"); },
        .opened = [this, who] { calls.add(who + " opened"); },
        .closed = [this, who] { calls.add(who + " closed"); },
        .failedToOpen =
            [this, who](const AdError& e) { calls.add(who + " failed to open: " + e.message); },
    };
  }
  void pressAt(engine::Vec2 p) {
    engine.input().mouseMovedTo(p);
    engine.input().mouseButtonDown(0);
    engine.step();
    engine.input().mouseButtonUp(0);
    engine.step();
  }

  Calls calls;
  std::unique_ptr<AdsSystem> ads = std::make_unique<AdsSystem>(engine, settings());
};

TEST_F(AdsSdk, ALoadCompletesOnceOnTheSdkThreadAfterItsLatencyAndNoFillFailsIt) {
  int completions = 0;
  std::shared_ptr<InterstitialAd> ad;
  InterstitialAd::load("unit", {}, [&](std::shared_ptr<InterstitialAd> a, auto error) {
    ++completions;  // read by the main thread only after the lockstep frame that ran it
    ad = std::move(a);
    calls.add(error ? "error" : "ad");
  });
  frames(31);  // 0.484 s
  EXPECT_TRUE(calls.take().empty());
  frames(1);  // 0.5 s: due in this frame's network step
  EXPECT_EQ(calls.take(), (std::vector<std::string>{"ad"}));
  frames(60);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(calls.onMain());
  ASSERT_TRUE(ad);
  EXPECT_TRUE(ad->canShowAd());
  ASSERT_TRUE(ad->responseInfo());
  EXPECT_NE(ad->responseInfo()->toString().find("LocalAdNetwork"), std::string::npos);

  restart({.loadLatency = 0.0, .latencyJitter = 0.0, .failRate = 1.0});
  std::optional<LoadAdError> error;
  RewardedAd::load("unit", {}, [&](std::shared_ptr<RewardedAd> a, auto e) {
    EXPECT_FALSE(a);
    error = e;
  });
  frames(2);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->toString(), "Code: 3, Message: No fill., Domain: local-ad-network");
}

TEST_F(AdsSdk, AShownInterstitialPausesTheGameRaisesItsEventsAndClosesAfterItsCountdown) {
  auto ad = loaded<InterstitialAd>();
  ASSERT_TRUE(ad);
  ad->subscribe(recording("ad"));
  engine.input().setCursorLock(engine::CursorLock::Locked);  // mouse look
  ad->show();
  EXPECT_FALSE(ad->canShowAd()) << "shown once";
  frames(1);
  EXPECT_TRUE(engine.paused());
  EXPECT_EQ(engine.input().cursorLock(), engine::CursorLock::None) << "free for the close button";
  const double gameTime = engine.time().time();
  ASSERT_TRUE(ads->screen().fullScreen);
  const AdScreen::FullScreen shown = *ads->screen().fullScreen;
  EXPECT_EQ(shown.format, AdFormat::Interstitial);
  EXPECT_FALSE(shown.closable);
  frames(20);
  EXPECT_EQ(
      calls.take(),
      (std::vector<std::string>{
          "ad opened", "ad impression",
          "ad paid " + std::to_string(creative(AdFormat::Interstitial, shown.creative).value) +
              " EUR"}));

  // A press on the ad is a click, once; the close button does nothing before the countdown.
  const engine::Vec2 close = shown.closeButton.center();
  pressAt(ads->screen().fullScreen->rect.center());
  pressAt(ads->screen().fullScreen->rect.center());
  pressAt(close);
  frames(1);
  EXPECT_EQ(calls.take(), (std::vector<std::string>{"ad clicked"}));
  EXPECT_TRUE(ads->screen().fullScreen);

  frames(64);  // past the 1 s countdown
  EXPECT_TRUE(ads->screen().fullScreen->closable);
  pressAt(close);
  EXPECT_FALSE(ads->screen().fullScreen);
  EXPECT_FALSE(engine.paused());
  EXPECT_EQ(engine.input().cursorLock(), engine::CursorLock::Locked);
  EXPECT_DOUBLE_EQ(engine.time().time(), gameTime + 1.0 / 64) << "game time stood still";
  frames(1);
  EXPECT_EQ(calls.take(), (std::vector<std::string>{"ad closed"}));

  ad->show();  // a shown ad does not show again
  frames(1);
  EXPECT_EQ(calls.take(),
            (std::vector<std::string>{"ad failed to open: The ad has already been shown."}));
  EXPECT_FALSE(engine.paused());
}

TEST_F(AdsSdk, ARewardedAdGrantsItsRewardWhenWatchedToTheEndThenCanClose) {
  auto ad = loaded<RewardedAd>();
  ASSERT_TRUE(ad);
  ad->show([this](const Reward& r) {
    calls.add("reward " + r.type + " " + std::to_string(static_cast<int>(r.amount)));
  });
  frames(64);  // 1 s of the 2 s
  calls.take();
  EXPECT_FALSE(ads->screen().fullScreen->closable);
  EXPECT_FALSE(ads->screen().fullScreen->rewarded);
  frames(66);
  EXPECT_EQ(calls.take(), (std::vector<std::string>{"reward coins 10"}));
  EXPECT_TRUE(ads->screen().fullScreen->closable);
  // Escape, a phone's back key, closes a closable ad.
  engine.input().keyDown(engine::Key::Escape);
  frames(2);
  EXPECT_FALSE(ads->screen().fullScreen);
}

TEST_F(AdsSdk, ALoadedBannerShowsAtTheTopCountsOneImpressionAndItsClickOpensAPage) {
  BannerView view("unit", AdSize::banner(), AdPosition::Top);
  view.subscribe({.loaded = [this] { calls.add("loaded"); },
                  .loadFailed = [this](const LoadAdError&) { calls.add("failed"); },
                  .paid = [this](const AdValue&) { calls.add("paid"); },
                  .impression = [this] { calls.add("impression"); },
                  .clicked = [this] { calls.add("clicked"); },
                  .opened = [this] { calls.add("opened"); },
                  .closed = [this] { calls.add("closed"); }});
  EXPECT_FALSE(ads->screen().banner);
  view.loadAd({});
  frames(60);
  ASSERT_TRUE(ads->screen().banner);
  // 320 x 50 density-independent pixels, 2 px each on the 720 px screen, centred at the top.
  const engine::Rect r = ads->screen().banner->rect;
  EXPECT_EQ(r.min, engine::Vec2(320, 620));
  EXPECT_EQ(r.max, engine::Vec2(960, 720));
  EXPECT_EQ(calls.take(), (std::vector<std::string>{"loaded", "impression", "paid"}));

  pressAt(r.center());
  EXPECT_TRUE(engine.paused()) << "the page covers the game";
  pressAt(ads->screen().fullScreen->closeButton.center());
  frames(1);
  EXPECT_FALSE(engine.paused());
  EXPECT_EQ(calls.take(), (std::vector<std::string>{"clicked", "opened", "closed"}));

  view.destroy();
  frames(1);
  EXPECT_FALSE(ads->screen().banner);
}

TEST_F(AdsSdk, ADestroyedAdRaisesNothingLeavesTheScreenAndIsReleased) {
  const int before = detail::liveAdStates();
  {
    auto ad = loaded<AppOpenAd>();
    ASSERT_TRUE(ad);
    ad->subscribe(recording("ad"));
    ad->show();
    ad->destroy();
    // The opened event may already be on its way on the network's thread (it is due at once);
    // what follows the destroy is what must not come: the impression, the countdown, the close.
    ads->settle();
    calls.take();
    frames(30);
    EXPECT_TRUE(calls.take().empty());
    EXPECT_FALSE(ads->screen().fullScreen);
    EXPECT_FALSE(engine.paused());
    EXPECT_FALSE(ad->canShowAd());
  }
  // An ad let go without destroy is released too.
  loaded<InterstitialAd>();
  frames(1);
  EXPECT_EQ(detail::liveAdStates(), before);
}

TEST_F(AdsSdk, WithoutTheSdkLoadsFailAtOnceAndBadSettingsAreRefused) {
  ads.reset();
  std::optional<LoadAdError> error;
  InterstitialAd::load("unit", {}, [&](auto ad, auto e) {
    EXPECT_FALSE(ad);
    error = e;
  });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, "The ads SDK is not running.");
  for (const AdsSettings& bad :
       {AdsSettings{.loadLatency = -1}, AdsSettings{.failRate = 1.5},
        AdsSettings{.openFailRate = -0.1}, AdsSettings{.rewardedLength = NAN}})
    EXPECT_THROW(AdsSystem(engine, bad), engine::ArgumentError);
  ads = std::make_unique<AdsSystem>(engine, settings());
  EXPECT_THROW(AdsSystem(engine, settings()), engine::ArgumentError) << "one at a time";
}

}  // namespace
