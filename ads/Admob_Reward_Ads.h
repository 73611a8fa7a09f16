#pragma once
// Rewarded ads: one loads as the scene starts, shows from its button once ads are enabled,
// logs the reward the user earns by watching it to its end, and the next loads after the
// shown one closes or fails to open.

#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/sdk/Ads.h"
#include "engine/ui/Button.h"
#include "shell/AdGate.h"
#include "shell/Singleton.h"

class Admob_Reward_Ads : public Singleton<Admob_Reward_Ads>, public AdGate {
 public:
  // Show gate, opened by the game manager when the loading screen ends (run-time only).
  bool can_show_ad = false;
  // --- Designer fields ---
  engine::Ref<engine::Button> show_ad_button;  // asks for the ad

  Admob_Reward_Ads();

  // Releases the held ad and loads a new one.
  void LoadRewardedAd();
  // Shows the loaded ad; also the button's click.
  void ShowRewardedAd();

  void onStart() override;
  void OpenAdGate() override { can_show_ad = true; }

 private:
  void RegisterEventHandlers(const std::shared_ptr<engine::ads::RewardedAd>& ad);

  std::string _adUnitId;
  std::shared_ptr<engine::ads::RewardedAd> _rewardedAd;
};
