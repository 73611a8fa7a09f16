#pragma once
// The house creatives the local ad network serves: the project's own ads, a few per format.

#include <span>

#include "engine/math/Math.h"
#include "engine/sdk/Ads.h"

namespace engine::ads {

struct Creative {
  const char* name;      // in the response info
  const char* headline;  // the big line
  const char* body;      // the small line
  const char* action;    // the call-to-action button
  Rgba background;
  Rgba accent;
  int64_t value;           // paid per impression, micro-units of the currency
  const char* rewardType;  // rewarded ads: what the user earns
  double rewardAmount;
};

// The creatives of one format, never empty.
std::span<const Creative> creatives(AdFormat format);
const Creative& creative(AdFormat format, int index);

}  // namespace engine::ads
