#pragma once
// The ads SDK's service: the local ad network (its thread, engine/sdk/AdNetwork.h) and the
// screen it shows ads on.
//
// The network serves the project's own creatives (engine/sdk/AdCreatives.h). A load completes
// after `loadLatency` plus up to `latencyJitter` seconds, and a share `failRate` of loads gets
// no fill. On screen, a loaded banner sits at its position over the game; a full-screen ad
// covers it and pauses the game (time, audio, input) until it is closed: its close button
// appears after a countdown, and a rewarded ad grants its reward when watched to its end.
// Presses on an ad are clicks; the close button, or Escape (a phone's back key), closes it.
// Events follow as a network raises them: opened when the ad takes the screen, an impression
// and its paid value soon after, clicked on the first press on the ad, closed when it leaves.
//
// It runs in the overlay part of frame step 5, before the game's canvas and while paused:
// it hands the network its clock, takes presses on the ads, and counts the countdowns on
// unscaled time. It draws nothing itself: the renderer draws screen() over the canvas.

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/sdk/AdNetwork.h"
#include "engine/sdk/Ads.h"
#include "engine/ui/Widget.h"

namespace engine::ads {

struct AdsSettings {
  double loadLatency = 0.25;           // s before a load completes
  double latencyJitter = 0.25;         // s, up to this much more, drawn per load
  double failRate = 0.0;               // share of loads that get no fill, 0..1
  double openFailRate = 0.0;           // share of shows that fail to take the screen, 0..1
  float interstitialCountdown = 5.0f;  // s before an interstitial can be closed
  float rewardedLength = 10.0f;        // s a rewarded ad plays before its reward
  float appOpenCountdown = 3.0f;       // s before an app-open ad can be closed
  std::string currencyCode = "USD";
  uint64_t seed = 1;  // the network's draws (fill, latency, creative)
  // Waits each frame for the network's due work, so runs repeat exactly. Default: when the
  // engine runs at a fixed step.
  std::optional<bool> lockstep;
  // Tests of the hand-over between threads: the network's thread yields up to this many
  // times before each task.
  int threadJitter = 0;
};

// What the ads put on the screen this frame, for the renderer (main thread). Rectangles are
// pixels from the bottom-left, as the input's.
struct AdScreen {
  struct Banner {
    Rect rect;
    int creative = 0;
  };
  struct FullScreen {
    AdFormat format = AdFormat::Interstitial;  // Banner: the page a banner's click opened
    int creative = 0;
    Rect rect;         // the whole screen
    Rect closeButton;  // where the close button is, or will be
    bool closable = false;
    float secondsLeft = 0.0f;  // of the countdown (rewarded: until the reward)
    float progress = 1.0f;     // share of the countdown gone, 0..1
    bool rewarded = false;     // the reward was granted
  };
  std::optional<Banner> banner;
  std::optional<FullScreen> fullScreen;
};

class AdsSystem final : public FrameSystem {
 public:
  // Registers for the overlay step of `engine`. One may exist at a time; settings out of
  // range are refused with ArgumentError.
  explicit AdsSystem(Engine& engine, AdsSettings settings = {});
  // Stops the network's thread (nothing is called after this) and ends a pause it holds.
  ~AdsSystem() override;
  AdsSystem(const AdsSystem&) = delete;
  AdsSystem& operator=(const AdsSystem&) = delete;

  // The SDK of the running engine, or null.
  static AdsSystem* current();

  const AdsSettings& settings() const { return settings_; }
  const AdScreen& screen() const { return screen_; }
  // Density-independent pixels to screen pixels: a phone-sized screen of 360 dp in height.
  float density() const;

  void runFrameStep() override;
  // Waits until the network's thread has run everything due by now (tests, tools; lockstep
  // does this every frame).
  void settle() { network_.settle(); }

  // --- For the ad objects (engine/sdk/Ads.cpp) ---
  void initialize(std::function<void(const InitializationStatus&)> completion);
  // Loads into `state` and calls `completion` on the network's thread.
  void load(std::shared_ptr<detail::AdState> state,
            std::function<void(std::optional<LoadAdError>)> completion);
  void show(const std::shared_ptr<detail::AdState>& state);
  void addBanner(std::shared_ptr<detail::AdState> state);

 private:
  struct Showing {
    std::shared_ptr<detail::AdState> state;  // the ad, or the banner whose page this is
    AdFormat format;
    int creative;
    float elapsed = 0.0f;  // unscaled s on the screen
    bool clicked = false;
    bool rewarded = false;
  };

  // --- Steps of a frame, in order ---
  void followFullScreen(float dt);
  void chooseBanner();
  void takePresses();
  void layOut();

  // --- Helpers ---
  float countdown(AdFormat format) const;
  // A full-screen ad takes the screen: the game pauses and the cursor is freed; and back.
  void takeScreen();
  void giveScreenBack();
  void press(Vec2 pixel);
  void close();
  void openBannerPage(const std::shared_ptr<detail::AdState>& banner);
  void raiseFullScreen(const std::shared_ptr<detail::AdState>& state,
                       std::function<void(const FullScreenEvents&)> call, double delay = 0.0);
  void raiseBanner(const std::shared_ptr<detail::AdState>& state,
                   std::function<void(const BannerEvents&)> call, double delay = 0.0);
  void raiseImpression(const std::shared_ptr<detail::AdState>& state, AdFormat format,
                       int creative);

  Engine& engine_;
  AdsSettings settings_;
  bool lockstep_;
  std::mt19937_64 mainRandom_;  // draws made on the main thread (opening a shown ad)
  AdScreen screen_;
  std::optional<Showing> showing_;
  bool holdsPause_ = false;
  std::pair<CursorLock, bool> cursorBefore_{CursorLock::None, true};  // lock, visible
  std::vector<std::shared_ptr<detail::AdState>> banners_;             // in creation order
  std::shared_ptr<detail::AdState> bannerShown_;
  int bannerCreative_ = 0;  // bannerShown_'s, read under the lock when it was chosen
  AdNetwork network_;       // last: its thread stops first
};

}  // namespace engine::ads
