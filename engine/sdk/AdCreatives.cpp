/*
 * Holds the fixed tables of house ads and looks them up by format. Callers get a span over
 * constant arrays that last as long as the program, so nothing is copied and the pointers in a
 * Creative stay valid.
 */
#include "engine/sdk/AdCreatives.h"

#include <algorithm>
#include <array>

namespace engine::ads {
namespace {

constexpr Rgba kNight{0.08f, 0.10f, 0.16f, 1.0f};
constexpr Rgba kMoss{0.10f, 0.22f, 0.14f, 1.0f};
constexpr Rgba kRust{0.30f, 0.12f, 0.08f, 1.0f};
constexpr Rgba kGold{0.98f, 0.78f, 0.25f, 1.0f};
constexpr Rgba kSky{0.35f, 0.75f, 0.95f, 1.0f};
constexpr Rgba kLeaf{0.45f, 0.90f, 0.45f, 1.0f};

// The number after the colours is the value per impression in micro-units: 1500 here is 0.0015 of
// the currency.
constexpr std::array kBanners{
    Creative{"banner-ledges", "UMBRAL", "Climb every ledge", "PLAY", kNight, kGold, 1500, "", 0},
    Creative{"banner-crawl", "UMBRAL", "Fits through the crawl space?", "TRY", kMoss, kLeaf, 1200,
             "", 0},
};
constexpr std::array kInterstitials{
    Creative{"interstitial-ledge", "The 10 m ledge", "Land it softly. Or not.", "PLAY NOW", kNight,
             kGold, 25000, "", 0},
    Creative{"interstitial-slope", "Fifty degrees", "Nobody walks up the slope.", "SLIDE", kRust,
             kSky, 22000, "", 0},
};
constexpr std::array kRewarded{
    Creative{"rewarded-coins", "Watch to earn", "10 coins at the end", "KEEP WATCHING", kMoss,
             kLeaf, 40000, "coins", 10},
};
constexpr std::array kAppOpen{
    Creative{"app-open-welcome", "Welcome to Umbral", "Brought to you by Umbral", "CONTINUE",
             kNight, kSky, 20000, "", 0},
};

}  // namespace

std::span<const Creative> creatives(AdFormat format) {
  switch (format) {
    case AdFormat::Banner:
      return kBanners;
    case AdFormat::Interstitial:
      return kInterstitials;
    case AdFormat::Rewarded:
      return kRewarded;
    case AdFormat::AppOpen:
      return kAppOpen;
  }
  // Reached only by a value outside the four enumerators; falling back to the banners keeps the
  // result from ever being empty.
  return kBanners;
}

const Creative& creative(AdFormat format, int index) {
  const std::span<const Creative> all = creatives(format);
  // An index out of range takes the nearest end: with two interstitials, 5 gives entry 1 and -1
  // gives entry 0. The clamp needs at least one entry per table, or its upper bound would be -1.
  return all[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(all.size()) - 1))];
}

}  // namespace engine::ads
