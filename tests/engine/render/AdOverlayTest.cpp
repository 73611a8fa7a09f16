// What the renderer draws of the ads, built from the SDK's screen: the banner's creative where
// the SDK put it, a full-screen ad's countdown in place of its close button until it can close,
// and a rewarded ad's time to its reward.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/render/AdOverlay.h"
#include "engine/sdk/AdCreatives.h"
#include "engine/ui/Canvas.h"

namespace {

using engine::AdOverlay;
using engine::ads::AdFormat;
using engine::ads::AdScreen;

// Checks the ad overlay at two levels. The first tests fill in an AdScreen by hand, build an
// AdOverlay from it and inspect the resulting quads and texts without a renderer. The AdPicture
// fixture then runs the ads system for real, loads and shows ads, and compares pixels of the drawn
// picture with the background colours of the creatives the screen reports. Loading takes frames to
// complete, so those tests advance a few before they look at the result.
std::vector<std::string> texts(const AdOverlay& o) {
  std::vector<std::string> out;
  for (const auto& t : o.texts)
    out.emplace_back(t.text);
  return out;
}

// Matches whole strings, so "7" is not found inside "Reward in 7 s".
bool has(const std::vector<std::string>& all, const std::string& text) {
  return std::find(all.begin(), all.end(), text) != all.end();
}

TEST(AdOverlay, TheBannerDrawsItsCreativeInTheSdksRectangle) {
  AdScreen screen;
  screen.banner = AdScreen::Banner{{{320, 620}, {960, 720}}, 1};
  AdOverlay overlay;
  engine::buildAdOverlay(screen, 2.0f, overlay);
  const auto& creative = engine::ads::creative(AdFormat::Banner, 1);
  // Fatal, since quads[0] is read next. The background has to be the first quad in the list.
  ASSERT_FALSE(overlay.quads.empty());
  EXPECT_EQ(overlay.quads[0].rect.min, engine::Vec2(320, 620));
  EXPECT_EQ(overlay.quads[0].rect.max, engine::Vec2(960, 720));
  EXPECT_EQ(overlay.quads[0].color, creative.background);
  for (const auto& q : overlay.quads) {
    EXPECT_GE(q.rect.min.x, 320.0f);
    EXPECT_LE(q.rect.max.y, 720.0f) << "nothing outside the banner";
  }
  const auto all = texts(overlay);
  EXPECT_TRUE(has(all, creative.headline));
  EXPECT_TRUE(has(all, creative.action));
  EXPECT_TRUE(has(all, "Ad"));
}

TEST(AdOverlay, AFullScreenAdCountsDownInPlaceOfItsCloseButtonAndARewardedOneToItsReward) {
  AdScreen screen;
  // With 6.2 seconds left and closing not yet allowed, both the countdown and the reward line
  // should show 7. The progress of 0.38 puts the right edge of the bar's fill at 1280 * 0.38 =
  // 486.4, and that fill must be the last quad.
  screen.fullScreen = AdScreen::FullScreen{.format = AdFormat::Rewarded,
                                           .creative = 0,
                                           .rect = {{0, 0}, {1280, 720}},
                                           .closeButton = {{1184, 624}, {1264, 704}},
                                           .closable = false,
                                           .secondsLeft = 6.2f,
                                           .progress = 0.38f,
                                           .rewarded = false};
  AdOverlay overlay;
  engine::buildAdOverlay(screen, 2.0f, overlay);
  auto all = texts(overlay);
  EXPECT_TRUE(has(all, "7")) << "the seconds left, rounded up";
  EXPECT_FALSE(has(all, "X"));
  EXPECT_TRUE(has(all, "Reward in 7 s"));
  // The progress bar's fill along the bottom.
  EXPECT_FLOAT_EQ(overlay.quads.back().rect.max.x, 1280 * 0.38f);

  // The same overlay is built again, so the new content has to replace the old. The texts are
  // copied out, which is why they are fetched anew after the build.
  screen.fullScreen->closable = true;
  screen.fullScreen->rewarded = true;
  screen.fullScreen->secondsLeft = 0;
  engine::buildAdOverlay(screen, 2.0f, overlay);
  all = texts(overlay);
  EXPECT_TRUE(has(all, "X"));
  EXPECT_TRUE(has(all, "Reward earned: 10 coins"));
  EXPECT_FALSE(has(all, "Reward in 0 s"));

  // With neither a banner nor a full-screen ad, a build must empty the lists left by the previous
  // one.
  screen.fullScreen.reset();
  engine::buildAdOverlay(screen, 2.0f, overlay);
  EXPECT_TRUE(overlay.quads.empty());
  EXPECT_TRUE(overlay.texts.empty());
}

}  // namespace

namespace {

using namespace engine::ads;

// The renderer draws the overlay over the canvas: at 640 x 360 a density-independent pixel is
// one pixel, so the banner is 320 x 50 at the top.
class AdPicture : public test::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // A skip raised in the base SetUp returns from that function alone, so it has to be checked
    // here before the renderer is touched.
    if (IsSkipped()) return;
    renderer->resize(640, 360);
  }
  // Sums the differences of the three colour channels and ignores alpha, so the result runs from 0
  // to 3 for colours within 0..1.
  static float distance(engine::Rgba a, engine::Rgba b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  }
  // The picture's pixel at `p`, in pixels from the bottom-left as the SDK's rectangles are.
  static engine::Rgba pixel(const engine::PixelImage& image, engine::Vec2 p) {
    // Image rows count from the top while `p` counts from the bottom: in a picture 360 high, y = 5
    // reads row 354.
    return image.at(static_cast<int>(p.x), image.height - 1 - static_cast<int>(p.y));
  }

  engine::Canvas canvas{engine};
  // Zero latency and jitter let a load finish within the few frames the test runs. As a member of
  // the derived fixture, the system is destroyed before the base's engine that it was given.
  std::unique_ptr<AdsSystem> ads =
      std::make_unique<AdsSystem>(engine, AdsSettings{.loadLatency = 0.0, .latencyJitter = 0.0});
};

TEST_F(AdPicture, TheBannerAndAFullScreenAdAreDrawnOverTheGame) {
  BannerView view("unit", AdSize::banner(), AdPosition::Top);
  view.loadAd({});
  frames(3);
  engine::PixelImage image = draw();
  ASSERT_TRUE(ads->screen().banner);
  const engine::Rect r = ads->screen().banner->rect;
  const engine::Rgba banner = creative(AdFormat::Banner, ads->screen().banner->creative).background;
  EXPECT_LT(distance(pixel(image, r.min + engine::Vec2(12, 5)), banner), 0.05f) << "its background";
  EXPECT_GT(distance(pixel(image, {10, 180}), banner), 0.2f) << "the game below it";

  std::shared_ptr<InterstitialAd> ad;
  // The callback writes to the local `ad` through a reference, so `ad` must still exist when the
  // load completes. It stays null until then, which the assertion after the frames catches.
  InterstitialAd::load("unit", {}, [&](std::shared_ptr<InterstitialAd> a, auto) { ad = a; });
  frames(3);
  ASSERT_TRUE(ad);
  ad->show();
  image = draw();
  ASSERT_TRUE(ads->screen().fullScreen);
  const engine::Rgba cover =
      creative(AdFormat::Interstitial, ads->screen().fullScreen->creative).background;
  // The banner is 50 pixels high at the top, rows 310 to 360, so the point (320, 355) shows that
  // the full-screen ad covers the banner as well as the game.
  for (const engine::Vec2& p :
       {engine::Vec2(10, 180), engine::Vec2(630, 20), engine::Vec2(320, 355)})
    EXPECT_LT(distance(pixel(image, p), cover), 0.05f)
        << "covers the screen at " << p.x << ", " << p.y;
}

}  // namespace
