// The launch sequence in a headless run: the splash once per process, the loading screen's
// delay on scaled game time, the gates opened in order, the screen and frame-rate settings,
// analytics started, and a missing game manager reported before the screen goes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ads/Admob_Banner.h"
#include "ads/Admob_Interstitial_Ads.h"
#include "ads/Admob_Open_Ad.h"
#include "ads/Admob_Reward_Ads.h"
#include "engine/sdk/Analytics.h"
#include "shell/Splash_Manager.h"
#include "support/RuntimeFixture.h"
#include "support/TempDir.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Holds two objects without an enclosing array, so that launch can join it with other fragments.
constexpr const char* kSplashAndLoading = R"(
  {"name": "Splash", "components": [
     {"type": "Animator", "fields": {"controller": "animation/splash/Splash.controller.json"}},
     {"type": "AudioSource", "fields": {"clip": "sounds/splash_chime.wav"}},
     {"type": "Splash_Manager", "fields": {"splash_object": "Splash"}}],
   "children": [{"name": "Logo"}]},
  {"name": "Loading", "components": [{"type": "Loading_Manager"}]})";

constexpr const char* kManagers = R"(
  {"name": "Game", "components": [{"type": "GameManager"}, {"type": "KeepScreenAwake"},
                                  {"type": "UnlockFrameRate"}, {"type": "GA"}]})";

constexpr const char* kAds = R"(
  {"name": "Ads", "components": [{"type": "Admob_Banner"}, {"type": "Admob_Interstitial_Ads"},
                                 {"type": "Admob_Reward_Ads"}, {"type": "Admob_Open_Ad"}]})";

class StartupFlow : public test::RuntimeFixture {
 protected:
  // Whether the splash has played is remembered for the whole process, so it is reset for each
  // test; otherwise the result would depend on which tests ran before. Analytics gets its folder
  // here because it starts during scene creation, before a test could set it.
  StartupFlow() {
    Splash_Manager::ForgetSplashPlayed();
    engine::analytics::configure({.folder = test::tempDir("umbral-analytics")});
  }
  // Joins the fragments in the order given, with a comma before all but the first: {A, B} becomes
  // {"objects": [A,B]}. Creation hooks have run when it returns, but no frame has.
  engine::Scene& launch(std::initializer_list<const char*> parts) {
    std::string objects;
    for (const char* p : parts)
      objects += std::string(objects.empty() ? "" : ",") + p;
    return loadText(R"({"objects": [)" + objects + "]}");
  }
  // Reading also empties the log, so a call returns only the lines written since the previous one.
  // Tests call it and drop the result to discard earlier output.
  std::vector<std::string> lineTexts() {
    std::vector<std::string> out;
    for (const auto& l : logged->lines())
      out.push_back(l.text);
    logged->clear();
    return out;
  }
  // Needs all four ad components in the scene, since Instance raises for a missing one.
  bool gatesOpen() {
    return Admob_Banner::Instance().can_show_ad && Admob_Interstitial_Ads::Instance().can_show_ad &&
           Admob_Reward_Ads::Instance().can_show_ad && Admob_Open_Ad::Instance().can_show_open_ad;
  }
};

TEST_F(StartupFlow, ALaunchRunsInOrderAndASecondLoadSkipsTheSplash) {
  launch({kSplashAndLoading, kManagers, kAds});
  EXPECT_TRUE(engine::analytics::initialized()) << "on creation";
  // Read before any frame has run, so the event must reach the file during scene creation.
  std::ifstream record(engine::analytics::recordFile());
  std::string line;
  ASSERT_TRUE(std::getline(record, line));
  EXPECT_NE(line.find("\"game_started\""), std::string::npos);

  frames(1);
  // This pointer serves until the second launch replaces the scene; after that the animator is
  // looked up again.
  auto* animator = object("Splash").getComponent<engine::Animator>();
  EXPECT_TRUE(animator->isPlaying("flash"));
  EXPECT_EQ(engine.application().sleepTimeout, engine::SleepTimeout::NeverSleep);
  EXPECT_EQ(engine.application().targetFrameRate, 60);
  EXPECT_THAT(lineTexts(), ElementsAre("Loading the interstitial ad.", "Loading the rewarded ad."))
      << "the splash plays without a line; the app-open load writes none";

  frames(40);  // the flash calls flash_sound at 0.3 s
  EXPECT_TRUE(object("Splash").getComponent<engine::AudioSource>()->isPlaying());
  // The delay counts from frame 1, so frame 640 is 639/64 = 9.98 s and frame 641 is 640/64 = 10 s.
  // The step of 1/64 s is exact in binary, which lets the test name the very frame.
  frames(599);  // frame 640: 9.98 s since the loading screen's first frame
  EXPECT_TRUE(animator->isPlaying("disappear"));
  EXPECT_TRUE(object("Loading").activeSelf());
  EXPECT_FALSE(Admob_Banner::Instance().can_show_ad);
  // Drops what was logged so far, so the list below holds only the lines of frame 641.
  lineTexts();
  frames(1);  // frame 641: 10 s have passed
  EXPECT_TRUE(gatesOpen());
  EXPECT_FALSE(object("Loading").activeSelf());
  EXPECT_THAT(lineTexts(), ElementsAre("Showing app open ad.", "Creating banner view",
                                       "Loading banner ad. fuck"));

  launch({kSplashAndLoading, kManagers, kAds});
  frames(2);  // the first frame is still paused by the app-open ad, released with its scene
  EXPECT_FALSE(object("Splash").activeSelf());
  EXPECT_THAT(lineTexts(), Contains("Splash has already been played during this game launch."));
  EXPECT_FALSE(object("Splash").getComponent<engine::Animator>()->isPlaying("flash"));
}

TEST_F(StartupFlow, WithoutAGameManagerTheDelayedStepFailsBeforeTheScreenGoes) {
  launch({kSplashAndLoading, kAds});
  // Frame 641 is where the delay ends, so 700 frames pass it with room to spare. The single
  // expected error also shows that the failed step is not tried again in the remaining frames.
  frames(700);
  EXPECT_THAT(logged->errors(),
              ElementsAre("MissingReferenceError: The singleton reference to a GameManager does "
                          "not found!"));
  EXPECT_TRUE(object("Loading").activeSelf());
  EXPECT_FALSE(Admob_Banner::Instance().can_show_ad);
}

TEST_F(StartupFlow, AdsWaitForScaledGameTimeAndASceneWithOnlyABannerLoadsOnlyIt) {
  launch({kSplashAndLoading, kManagers, kAds});
  engine.time().setTimeScale(0.0f);
  // 1000 frames are about 15.6 s of unscaled steps, well over the 10 s delay, so a wait on
  // unscaled time would have ended.
  frames(1000);
  EXPECT_FALSE(Admob_Open_Ad::Instance().can_show_open_ad) << "time scale 0: never enabled";
  EXPECT_TRUE(object("Loading").activeSelf());

  // The splash already played in the first launch of this test, hence the skip line expected
  // below.
  launch({kSplashAndLoading, kManagers,
          R"({"name": "Ads", "components": [{"type": "Admob_Banner"}]})"});
  engine.time().setTimeScale(1.0f);
  // Clears the lines of the first launch, whose scene had the other ad components too.
  lineTexts();
  frames(641);
  EXPECT_THAT(lineTexts(), ElementsAre("Splash has already been played during this game launch.",
                                       "Creating banner view", "Loading banner ad. fuck"));
  // Checks the banner's own flag because gatesOpen would raise here for the three absent
  // components.
  EXPECT_TRUE(Admob_Banner::Instance().can_show_ad);
}

}  // namespace
