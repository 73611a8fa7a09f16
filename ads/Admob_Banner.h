#pragma once
// The banner: once ads are enabled, a standard banner at the top of the screen, loaded once,
// with every event of its view written to the log.

#include <memory>
#include <string>

#include "engine/sdk/Ads.h"
#include "shell/AdGate.h"
#include "shell/Singleton.h"

class Admob_Banner : public Singleton<Admob_Banner>, public AdGate {
 public:
  // Show gate, opened by the game manager when the loading screen ends (run-time only).
  bool can_show_ad = false;

  Admob_Banner();

  // Loads a banner, creating the view first when there is none. Nothing while the gate is shut.
  void LoadAd();
  // A new view at the top of the screen, replacing any existing one.
  void CreateBannerView();
  // Removes the current view, if any.
  void DestroyBannerView();

  void onStart() override;
  void OpenAdGate() override;

 private:
  void ListenToAdEvents();

  std::string _adUnitId;
  std::shared_ptr<engine::ads::BannerView> _bannerView;
};
