#pragma once
// The app-open ad: loads as the scene starts and is shown when the loading screen ends,
// provided it has loaded and is less than four hours old; the next loads after it closes.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/sdk/Ads.h"
#include "shell/AdGate.h"
#include "shell/Singleton.h"

class Admob_Open_Ad : public Singleton<Admob_Open_Ad>, public AdGate {
 public:
  enum class AppState : int32_t { Background = 0, Foreground = 1 };

  // Show gate, opened by the game manager when the loading screen ends (run-time only).
  bool can_show_open_ad = false;

  // Releases the held ad and loads a new one.
  void LoadAd();
  // Shows the held ad if the gate is open and the ad is ready and unexpired.
  void ShowOpenAd();
  // Releases the held ad, if any.
  void DestroyAd();
  // Writes the held ad's response info to the log; nothing when no ad is held.
  void LogResponseInfo();
  // The application moved to the background or the foreground. Nothing subscribes it to the
  // platform's notifications, so in the game the ad shows only when the loading screen ends.
  void OnAppStateChanged(AppState state);

  void onStart() override;
  void OpenAdGate() override;

 private:
  using Clock = std::chrono::duration<double>;  // the engine's real time since start-up

  void RegisterEventHandlers(const std::shared_ptr<engine::ads::AppOpenAd>& ad);
  static Clock now();

  static constexpr const char* _adUnitId = "umbral-local/app-open";
  const Clock TIMEOUT = std::chrono::hours(4);
  std::optional<Clock> _expireTime;
  std::shared_ptr<engine::ads::AppOpenAd> _appOpenAd;
};
