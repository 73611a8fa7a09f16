#pragma once
// What the renderer draws of the ads over the canvas: the SDK's screen (engine/sdk/AdsSystem.h)
// turned into coloured quads and lines of text in screen pixels, from the house creatives.
//
// A banner: its creative's background, an accent edge, the "Ad" mark, the headline and the
// line under it, the call-to-action button. A full-screen ad: the creative over the whole
// screen, the headline, the body, the call to action; at the top right its close button once
// it can close, or the seconds left until then; a rewarded ad also shows how long until its
// reward, and a bar of its progress along the bottom. The page a banner's click opens shows the
// banner's creative with a close button at once.
//
// Building allocates nothing once the lists have grown: texts point at the creatives or at the
// overlay's own small buffers.

#include <array>
#include <vector>

#include "engine/math/Math.h"
#include "engine/sdk/AdsSystem.h"

namespace engine {

struct AdOverlay {
  struct Quad {
    Rect rect;
    Rgba color;
    bool disc = false;  // the disc inscribed in the rectangle
  };
  struct Text {
    const char* text;
    Vec2 centre;       // pixels
    float lineHeight;  // pixels
    Rgba color;
  };

  AdOverlay() = default;
  AdOverlay(const AdOverlay&) = delete;  // texts point into the buffers below
  AdOverlay& operator=(const AdOverlay&) = delete;

  std::vector<Quad> quads;  // drawn first, in order
  std::vector<Text> texts;  // then these, over them
  std::array<char, 16> countdown{};
  std::array<char, 32> reward{};
};

// Fills `out` (cleared first) for `screen`; `density` is the SDK's pixels per
// density-independent pixel.
void buildAdOverlay(const ads::AdScreen& screen, float density, AdOverlay& out);

}  // namespace engine
