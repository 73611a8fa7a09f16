// What the renderer draws of the ads, built from the SDK's screen: the banner's creative where
// the SDK put it, a full-screen ad's countdown in place of its close button until it can close,
// and a rewarded ad's time to its reward.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/AdOverlay.h"
#include "engine/sdk/AdCreatives.h"

namespace {

using engine::AdOverlay;
using engine::ads::AdFormat;
using engine::ads::AdScreen;

std::vector<std::string> texts(const AdOverlay& o) {
  std::vector<std::string> out;
  for (const auto& t : o.texts)
    out.emplace_back(t.text);
  return out;
}

bool has(const std::vector<std::string>& all, const std::string& text) {
  return std::find(all.begin(), all.end(), text) != all.end();
}

TEST(AdOverlay, TheBannerDrawsItsCreativeInTheSdksRectangle) {
  AdScreen screen;
  screen.banner = AdScreen::Banner{{{320, 620}, {960, 720}}, 1};
  AdOverlay overlay;
  engine::buildAdOverlay(screen, 2.0f, overlay);
  const auto& creative = engine::ads::creative(AdFormat::Banner, 1);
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

  screen.fullScreen->closable = true;
  screen.fullScreen->rewarded = true;
  screen.fullScreen->secondsLeft = 0;
  engine::buildAdOverlay(screen, 2.0f, overlay);
  all = texts(overlay);
  EXPECT_TRUE(has(all, "X"));
  EXPECT_TRUE(has(all, "Reward earned: 10 coins"));
  EXPECT_FALSE(has(all, "Reward in 0 s"));

  screen.fullScreen.reset();
  engine::buildAdOverlay(screen, 2.0f, overlay);
  EXPECT_TRUE(overlay.quads.empty());
  EXPECT_TRUE(overlay.texts.empty());
}

}  // namespace
