#pragma once
// Inside the ads SDK: the state one ad object or banner view shares between the game's
// handle, the ad network's thread and the screen. Every field after `id` is guarded by
// stateMutex(), but a banner's size and position, set before the state is shared and never
// changed.

#include <atomic>
#include <mutex>
#include <vector>

#include "engine/sdk/Ads.h"

namespace engine::ads::detail {

enum class Status : uint8_t {
  Empty,      // a banner view before its first load
  Loading,    // a load is under way
  Loaded,     // holds an ad: can show (full screen) or is on screen (banner)
  Failed,     // the last load failed
  Showing,    // full screen: on the screen now
  Used,       // full screen: shown and closed; it does not show again
  Destroyed,  // released: raises nothing more
};

struct AdState {
  AdState(AdFormat format, std::string adUnitId);
  ~AdState();
  AdState(const AdState&) = delete;
  AdState& operator=(const AdState&) = delete;

  const AdFormat format;
  const std::string adUnitId;
  const uint64_t id;

  Status status = Status::Empty;
  int creative = -1;         // index into the creatives of this format
  uint64_t loads = 0;        // banner: loads completed, so each new ad counts one impression
  uint64_t impressions = 0;  // banner: the load whose impression was recorded
  std::optional<ResponseInfo> response;
  std::vector<FullScreenEvents> fullScreenEvents;
  std::vector<BannerEvents> bannerEvents;
  std::function<void(const Reward&)> onReward;
  AdSize size;
  AdPosition position = AdPosition::Top;
};

// Guards every AdState. One lock for the whole SDK: its calls are few and short.
std::mutex& stateMutex();

// AdStates alive in the process: what was created and not yet released.
int liveAdStates();

}  // namespace engine::ads::detail
