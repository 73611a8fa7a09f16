/*
 * Turns the ads SDK's screen state into two flat lists, quads and texts, appended in drawing
 * order, so each helper pushes a background before what lies on it. buildAdOverlay empties both
 * lists, then adds the banner and after it the full-screen ad. Main positions are shares of the
 * ad's rectangle with y growing upwards, while small fixed sizes are multiplied by the density to
 * become pixels.
 */
#include "engine/render/AdOverlay.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/sdk/AdCreatives.h"

namespace engine {
namespace {

using ads::AdFormat;
using ads::AdScreen;

constexpr Rgba kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Rgba kInk{0.05f, 0.05f, 0.08f, 1.0f};
constexpr Rgba kShade{0.0f, 0.0f, 0.0f, 0.55f};
constexpr Rgba kMark{0.98f, 0.78f, 0.25f, 1.0f};

Rect centred(Vec2 centre, Vec2 size) {
  return {centre - size * 0.5f, centre + size * 0.5f};
}

// The "Ad" mark every ad carries, at the top-left corner of `area`.
void mark(const Rect& area, float dp, AdOverlay& out) {
  // The top edge is max.y, so the mark is measured down from it. At a density of 2 it spans 8 to
  // 52 pixels from the left and 8 to 32 below the top.
  const Rect r{{area.min.x + 4 * dp, area.max.y - 16 * dp},
               {area.min.x + 26 * dp, area.max.y - 4 * dp}};
  out.quads.push_back({r, kMark});
  out.texts.push_back({"Ad", r.center(), 10 * dp, kInk});
}

void banner(const AdScreen::Banner& b, float dp, AdOverlay& out) {
  const ads::Creative& c = ads::creative(AdFormat::Banner, b.creative);
  const Rect r = b.rect;
  const Vec2 size = r.size();
  out.quads.push_back({r, c.background});
  out.quads.push_back({{r.min, {r.min.x + 4 * dp, r.max.y}}, c.accent});
  mark(r, dp, out);
  // Texts are centred on their point, so this is the middle of both lines, not their left edge.
  const float textX = r.min.x + size.x * 0.38f;
  out.texts.push_back({c.headline, {textX, r.min.y + size.y * 0.66f}, size.y * 0.36f, c.accent});
  out.texts.push_back({c.body, {textX, r.min.y + size.y * 0.26f}, size.y * 0.24f, kWhite});
  // From 74% of the width to 6 dp short of the right edge, over the middle 60% of the height.
  const Rect button{{r.max.x - size.x * 0.26f, r.min.y + size.y * 0.2f},
                    {r.max.x - 6 * dp, r.max.y - size.y * 0.2f}};
  out.quads.push_back({button, c.accent});
  out.texts.push_back({c.action, button.center(), button.size().y * 0.55f, kInk});
}

void fullScreen(const AdScreen::FullScreen& f, float dp, AdOverlay& out) {
  const ads::Creative& c = ads::creative(f.format, f.creative);
  const Rect r = f.rect;
  const Vec2 size = r.size();
  const float cx = r.center().x;
  out.quads.push_back({r, c.background});
  mark(r, dp, out);
  out.texts.push_back({c.headline, {cx, r.min.y + size.y * 0.64f}, size.y * 0.1f, c.accent});
  out.texts.push_back({c.body, {cx, r.min.y + size.y * 0.5f}, size.y * 0.055f, kWhite});
  const Rect action = centred({cx, r.min.y + size.y * 0.3f}, {size.x * 0.34f, size.y * 0.11f});
  out.quads.push_back({action, c.accent});
  out.texts.push_back({c.action, action.center(), action.size().y * 0.5f, kInk});

  // The close button once it can close; until then the seconds left, in its place.
  const Rect close = f.closeButton;
  out.quads.push_back({close, kShade, true});
  if (f.closable) {
    out.texts.push_back({"X", close.center(), close.size().y * 0.6f, kWhite});
  } else {
    // Rounded up, so 0.2 s still reads 1 rather than 0. The formatting stops one short of the
    // buffer's size, which leaves room for the terminator written where it ended.
    const auto left = static_cast<int>(std::ceil(f.secondsLeft));
    *fmt::format_to_n(out.countdown.data(), out.countdown.size() - 1, "{0}", left).out = '\0';
    out.texts.push_back({out.countdown.data(), close.center(), close.size().y * 0.55f, kWhite});
  }

  if (f.format != AdFormat::Rewarded) return;
  const float bar = 6 * dp;
  out.quads.push_back({{r.min, {r.max.x, r.min.y + bar}}, kShade});
  // A progress of 0.25 on a 1080 pixel wide ad fills 270 pixels.
  out.quads.push_back({{r.min, {r.min.x + size.x * f.progress, r.min.y + bar}}, c.accent});
  if (f.rewarded) {
    *fmt::format_to_n(out.reward.data(), out.reward.size() - 1, "Reward earned: {0} {1}",
                      c.rewardAmount, c.rewardType)
         .out = '\0';
  } else {
    *fmt::format_to_n(out.reward.data(), out.reward.size() - 1, "Reward in {0} s",
                      static_cast<int>(std::ceil(f.secondsLeft)))
         .out = '\0';
  }
  // Points into `out`, so the text holds only until the next build rewrites the buffer.
  out.texts.push_back({out.reward.data(), {cx, r.max.y - 28 * dp}, 16 * dp, kWhite});
}

}  // namespace

void buildAdOverlay(const AdScreen& screen, float density, AdOverlay& out) {
  out.quads.clear();
  out.texts.clear();
  if (screen.banner) banner(*screen.banner, density, out);
  if (screen.fullScreen) fullScreen(*screen.fullScreen, density, out);
}

}  // namespace engine
