// The four ad managers over the local SDK: their exact log lines and order, the gates, one ad
// at a time, reloads after close, the app-open ad's four-hour expiry, and the buttons.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads/Admob_Banner.h"
#include "ads/Admob_Interstitial_Ads.h"
#include "ads/Admob_Open_Ad.h"
#include "ads/Admob_Reward_Ads.h"
#include "ads/AdsFixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Uses the fixture's defaults: frames of 1/64 s, a load latency of 0.5 s and a fail rate of 0, so
// seconds(1) leaves ample time for a load to finish and log.
class AdManagers : public test::AdsFixture {
 protected:
  template <class T>
  T& single() {
    // The component is made inside the build callback, so its address is carried out through this
    // pointer. The returned reference belongs to the scene and must not be used after the scene is
    // unloaded.
    T* made = nullptr;
    load([&](engine::Scene& s) {
      made = &s.createObject(engine::typeName<T>()).template addComponent<T>();
    });
    return *made;
  }
};

TEST_F(AdManagers, TheBannerLoadsOnlyThroughAnOpenGateAndLogsEveryEventOfItsView) {
  auto& banner = single<Admob_Banner>();
  frames(1);
  banner.LoadAd();
  // Sixty frames are about 0.94 s, longer than the 0.5 s latency, so a load that slipped past the
  // gate would have shown up by now.
  frames(60);
  EXPECT_THAT(lines(), IsEmpty()) << "gate shut: nothing, no view";
  EXPECT_FALSE(ads.screen().banner);

  // Opening the gate creates the view and starts the load by itself; LoadAd is not called again.
  banner.OpenAdGate();
  EXPECT_TRUE(banner.can_show_ad);
  EXPECT_THAT(lines(), ElementsAre("Creating banner view", "Loading banner ad. fuck"));
  seconds(1);
  ASSERT_TRUE(ads.screen().banner);
  // Reading the lines also clears them, so they are kept in a copy to be compared one at a time.
  const auto loaded = lines();
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_THAT(loaded[0],
              StartsWith("Banner view loaded an ad with response : Response ID: local-"));
  EXPECT_EQ(loaded[1], "Banner view recorded an impression.");
  EXPECT_EQ(loaded[2], "Banner view paid " + paidOnScreen() + " EUR.");

  // A click opens the ad's page over the game; leaving it closes it.
  const engine::Vec2 at = ads.screen().banner->rect.center();
  // Press and release fall in different frames, so the engine sees the button down before it sees
  // it up.
  engine.input().mouseMovedTo(at);
  engine.input().mouseButtonDown(0);
  frames(1);
  engine.input().mouseButtonUp(0);
  frames(2);
  engine.input().keyDown(engine::Key::Escape);
  frames(2);
  EXPECT_THAT(lines(),
              ElementsAre("Banner view was clicked.", "Banner view full screen content opened.",
                          "Banner view full screen content closed."));

  // Creating a view while one exists replaces it. The "Creating" line comes first because the old
  // view is destroyed inside the same call.
  banner.CreateBannerView();
  EXPECT_THAT(lines(), ElementsAre("Creating banner view", "Destroying banner view."));
  frames(1);
  EXPECT_FALSE(ads.screen().banner) << "the new view has loaded nothing yet";
  banner.DestroyBannerView();
  // A second destroy finds no view and logs nothing, which is why only one line is expected for
  // the two calls.
  banner.DestroyBannerView();
  EXPECT_THAT(lines(), ElementsAre("Destroying banner view."));
}

class FailingAds : public test::AdsFixture {
 protected:
  // A fail rate of 1.0 makes the loads fail, after the same 0.5 s latency as a successful one.
  FailingAds() : AdsFixture(1.0 / 64.0, 0.5, 1.0) {}
};

TEST_F(FailingAds, LoadFailuresAreErrorLinesWithTheSdkTextAndNothingRetries) {
  load([](engine::Scene& s) {
    // The flag is set directly instead of through OpenAdGate, which would start a load of its own
    // before the explicit LoadAd below.
    s.createObject("banner").addComponent<Admob_Banner>().can_show_ad = true;
    s.createObject("interstitial").addComponent<Admob_Interstitial_Ads>();
    s.createObject("rewarded").addComponent<Admob_Reward_Ads>();
    s.createObject("open").addComponent<Admob_Open_Ad>();
  });
  frames(1);
  Admob_Banner::Instance().LoadAd();
  // Ten seconds are twenty times the latency. A retry would add lines, and the exact list below
  // would no longer match.
  seconds(10);
  const std::string error = "Code: 3, Message: No fill., Domain: local-ad-network";
  // The errors come in the order the loads began: three at start, then the banner. The app-open ad
  // appears only among the errors because it logs nothing when its load begins.
  EXPECT_THAT(lines(), ElementsAre("Loading the interstitial ad.", "Loading the rewarded ad.",
                                   "Creating banner view", "Loading banner ad. fuck",
                                   "E: interstitial ad failed to load an ad with error : " + error,
                                   "E: Rewarded ad failed to load an ad with error : " + error,
                                   "E: App open ad failed to load an ad with error : " + error,
                                   "E: Banner view failed to load an ad with error : " + error));
  // With the gate open, a show after the failed load reports that no ad is ready and does not
  // start another load.
  Admob_Interstitial_Ads::Instance().can_show_ad = true;
  Admob_Interstitial_Ads::Instance().ShowInterstitialAd();
  EXPECT_THAT(lines(), ElementsAre("E: Interstitial ad is not ready yet."));
}

TEST_F(AdManagers, AnInterstitialShowsFromItsButtonOnceEnabledAndReloadsAfterClosing) {
  Admob_Interstitial_Ads* manager = nullptr;
  engine::Button* button = nullptr;
  load([&](engine::Scene& s) {
    auto& b = s.createObject("button");
    button = &b.addComponent<engine::Button>();
    manager = &s.createObject("ads").addComponent<Admob_Interstitial_Ads>();
    // The manager gets its button during the build, before the first frame. From here the test
    // only invokes onClick and never calls the show method, so the wiring is tested too.
    manager->show_ad_button = button;
  });
  frames(1);
  EXPECT_THAT(lines(), ElementsAre("Loading the interstitial ad."));
  button->onClick.invoke();  // during the loading screen
  EXPECT_THAT(lines(), IsEmpty());

  // The gate is checked before readiness: the click above met a shut gate and was silent, while
  // the same click with the gate open reports the missing ad as an error.
  manager->OpenAdGate();
  button->onClick.invoke();  // before the first ad has loaded
  EXPECT_THAT(lines(), ElementsAre("E: Interstitial ad is not ready yet."));
  seconds(1);
  const auto loaded = lines();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_THAT(loaded[0], StartsWith("Interstitial ad loaded with response : Response ID: local-"));

  button->onClick.invoke();
  EXPECT_THAT(lines(), ElementsAre("Showing interstitial ad."));
  button->onClick.invoke();  // the shown ad cannot show again
  EXPECT_THAT(lines(), ElementsAre("E: Interstitial ad is not ready yet."));
  // Thirty frames are about 0.47 s, less than the 1 s countdown, so the ad is still on the screen
  // when paidOnScreen reads its value.
  frames(30);
  EXPECT_THAT(lines(), ElementsAre("Interstitial ad full screen content opened.",
                                   "Interstitial ad recorded an impression.",
                                   "Interstitial ad paid " + paidOnScreen() + " EUR."));
  closeAd();
  frames(1);
  EXPECT_THAT(lines(), ElementsAre("Interstitial Ad full screen content closed.",
                                   "Loading the interstitial ad."));
  // The reload started by closing needs its 0.5 s before the next click can show an ad.
  seconds(1);
  EXPECT_THAT(lines()[0], StartsWith("Interstitial ad loaded with response : "));
  button->onClick.invoke();
  EXPECT_THAT(lines(), ElementsAre("Showing interstitial ad.")) << "the next ad shows";
}

TEST_F(AdManagers, ARewardedAdIsSilentUntilReadyLogsItsRewardAndReloadsAfterClosing) {
  auto& manager = single<Admob_Reward_Ads>();
  frames(1);
  manager.OpenAdGate();
  manager.ShowRewardedAd();  // not loaded yet: silent
  // One list covers the load at start, the gate and the early show, so it also proves that the
  // last two log nothing.
  EXPECT_THAT(lines(), ElementsAre("Loading the rewarded ad."));
  seconds(1);
  // Drops the line of the finished load, so that the four lines counted below all come from the
  // showing.
  lines();
  manager.ShowRewardedAd();
  // The rewarded ad runs for 2 s, so 2.5 s takes it past the point where the reward is given.
  seconds(2.5);  // watched to the end
  const auto watched = lines();
  ASSERT_EQ(watched.size(), 4u);
  EXPECT_EQ(watched[0], "Rewarded ad full screen content opened.");
  EXPECT_EQ(watched[1], "Rewarded ad recorded an impression.");
  EXPECT_EQ(watched[3], "Rewarded ad rewarded the user. Type: coins, amount: 10.");
  closeAd();
  frames(1);
  EXPECT_THAT(lines(),
              ElementsAre("Rewarded Ad full screen content closed.", "Loading the rewarded ad."));
}

TEST_F(AdManagers, TheAppOpenAdShowsOnlyThroughItsGateAndReloadsAfterClosing) {
  auto& manager = single<Admob_Open_Ad>();
  seconds(3);  // it loads at start, with no line for the load itself
  const auto loaded = lines();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_THAT(loaded[0], StartsWith("App open ad loaded with response : Response ID: local-"));
  manager.ShowOpenAd();
  EXPECT_THAT(lines(), IsEmpty()) << "gate shut";
  manager.LogResponseInfo();
  EXPECT_THAT(lines()[0], StartsWith("Response ID: local-"));

  // Opening this gate shows the loaded ad at once, without a call to ShowOpenAd.
  manager.OpenAdGate();
  EXPECT_THAT(lines(), ElementsAre("Showing app open ad."));
  frames(30);
  // Discards the lines logged while the ad opened, leaving only those of the close for the next
  // check.
  lines();
  closeAd();
  frames(1);
  EXPECT_THAT(lines(),
              ElementsAre("App open ad full screen content closed.", "Destroying app open ad."));
  // The reload begins silently, so the proof that it happened is the loaded line, which arrives
  // after the latency.
  seconds(1);
  EXPECT_THAT(lines()[0], StartsWith("App open ad loaded with response : ")) << "a new load";
  // The gate is open and a new ad is loaded, yet a change to Background only logs the state and
  // shows nothing.
  manager.OnAppStateChanged(Admob_Open_Ad::AppState::Background);
  EXPECT_THAT(lines(), ElementsAre("App State changed to : Background"));
}

TEST_F(AdManagers, AnAppOpenAdThatHasNotLoadedIsNotReadyAndIsNotShownLater) {
  auto& manager = single<Admob_Open_Ad>();
  manager.OpenAdGate();  // before its load has completed
  EXPECT_THAT(lines(), ElementsAre("E: App open ad is not ready yet."));
  // Two seconds are four times the latency, so the ad has loaded by now. The screen must still be
  // empty: a show that came too early is not remembered.
  seconds(2);
  lines();
  EXPECT_FALSE(ads.screen().fullScreen);
}

// Thirty-second frames, so that four hours of the engine's clock pass in 480 frames.
class AppOpenExpiry : public test::AdsFixture {
 protected:
  AppOpenExpiry() : AdsFixture(30.0, 0.5) {}
};

TEST_F(AppOpenExpiry, AnAdHeldForFourHoursOrLongerIsNotShown) {
  // The two ages sit on either side of the limit: 14370 s is 479 frames and still shows, while
  // 14400 s is 480 frames and counts as expired, so exactly four hours is already too old.
  for (const auto& [age, shown] :
       {std::pair{4 * 3600.0 - 30.0, true}, std::pair{4 * 3600.0, false}}) {
    auto& manager = *[&] {
      Admob_Open_Ad* made = nullptr;
      load([&](engine::Scene& s) { made = &s.createObject("open").addComponent<Admob_Open_Ad>(); });
      return made;
    }();
    // Loaded in the frame whose main-thread queue runs the completion.
    while (lines().empty())
      frames(1);
    // Taken in the frame whose loaded line ended the wait, so the age is measured from the
    // completed load and not from the start of the scene.
    const double loadedAt = engine.time().realtimeSinceStartup();
    frames(static_cast<int>(age / 30.0));
    // Stops the test if the clock did not advance by exactly the intended age, since a drift of
    // one frame would move the case across the limit.
    ASSERT_DOUBLE_EQ(engine.time().realtimeSinceStartup() - loadedAt, age);
    manager.OpenAdGate();
    EXPECT_THAT(lines(),
                ElementsAre(shown ? "Showing app open ad." : "E: App open ad is not ready yet."))
        << "held " << age << " s";
    // Each pass needs a fresh manager and an empty log: a leftover line would end the next pass's
    // wait before its ad had loaded.
    engine.unloadScene();
    frames(2);
    lines();
  }
}

}  // namespace
