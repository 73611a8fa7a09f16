#pragma once
// The mobile ads SDK as the game sees it: requests, ad objects of four formats, their events.
//
// The ad network behind it is local (AdsSystem, engine/sdk/AdsSystem.h): it serves the
// project's own creatives after a latency and fails with a rate that its settings give.
//
// Threads, as with a real ads SDK: load completions, event handlers and the reward callback
// are called on the SDK's own thread, never on the main thread, so a handler that touches
// game state must hand itself to the main thread (Engine::mainThread()). Loading, showing,
// asking whether an ad can show and destroying are main-thread calls. Handlers are
// subscribed before the ad is shown; an ad object raises nothing once destroyed.
//
// Ad objects are shared: the SDK's completion hands one over and the game holds it until it
// destroys it or lets it go (which destroys it too), so an ad the game has dropped is never
// leaked.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine::ads {

namespace detail {
struct AdState;
}

enum class AdFormat : uint8_t { Banner, Interstitial, Rewarded, AppOpen };

// A default request: no targeting, no extras.
struct AdRequest {};

// Why a load failed or an ad could not take the screen.
struct AdError {
  int code = 0;
  std::string message;
  std::string domain = "local-ad-network";

  std::string toString() const;  // "Code: 3, Message: No fill., Domain: local-ad-network"
};
using LoadAdError = AdError;

// What the network answered a load with.
struct ResponseInfo {
  std::string responseId;
  std::string network = "LocalAdNetwork";
  std::string creative;

  std::string toString() const;
};

// Revenue of an impression: micro-units of the currency (1,500 is 0.0015).
struct AdValue {
  int64_t value = 0;
  std::string currencyCode;
};

struct Reward {
  std::string type;
  double amount = 0.0;
};

struct InitializationStatus {
  bool ready = false;
  std::string description;
};

struct AdSize {
  int width = 320;  // density-independent pixels
  int height = 50;
  static constexpr AdSize banner() { return {320, 50}; }
};

enum class AdPosition : uint8_t { Top, Bottom };

// Handlers of a full-screen ad; any may be empty. Called on the SDK's thread.
struct FullScreenEvents {
  std::function<void(const AdValue&)> paid;
  std::function<void()> impression;
  std::function<void()> clicked;
  std::function<void()> opened;
  std::function<void()> closed;
  std::function<void(const AdError&)> failedToOpen;
};

// Handlers of a banner view; any may be empty. Called on the SDK's thread. A click opens the
// ad's page over the game (opened), and leaving it raises closed.
struct BannerEvents {
  std::function<void()> loaded;
  std::function<void(const LoadAdError&)> loadFailed;
  std::function<void(const AdValue&)> paid;
  std::function<void()> impression;
  std::function<void()> clicked;
  std::function<void()> opened;
  std::function<void()> closed;
};

// Starts the SDK; the callback runs on the SDK's thread once it is ready. Repeated calls are
// harmless: each callback is called.
void initialize(std::function<void(const InitializationStatus&)> completion);

// The part that interstitial, rewarded and app-open ads share.
class FullScreenAd {
 public:
  virtual ~FullScreenAd();
  FullScreenAd(const FullScreenAd&) = delete;
  FullScreenAd& operator=(const FullScreenAd&) = delete;

  AdFormat format() const;
  // Adds a set of handlers (any thread).
  void subscribe(FullScreenEvents events);
  // Holds a loaded ad that has not been shown or destroyed.
  bool canShowAd() const;
  // Releases the ad; it leaves the screen if it is showing and raises nothing more.
  void destroy();
  bool destroyed() const;
  std::optional<ResponseInfo> responseInfo() const;

 protected:
  explicit FullScreenAd(std::shared_ptr<detail::AdState> state);
  // Takes the screen, or raises failedToOpen (on the SDK's thread) when it cannot.
  void showAd(std::function<void(const Reward&)> onReward);

  std::shared_ptr<detail::AdState> state_;
};

// The completion of a load: exactly one call, with the ad or with the error.
template <class Ad>
using LoadCompletion = std::function<void(std::shared_ptr<Ad>, std::optional<LoadAdError>)>;

class InterstitialAd final : public FullScreenAd {
 public:
  static void load(const std::string& adUnitId, const AdRequest& request,
                   LoadCompletion<InterstitialAd> completion);
  void show() { showAd({}); }

 private:
  friend class AdLoader;
  using FullScreenAd::FullScreenAd;
};

class RewardedAd final : public FullScreenAd {
 public:
  static void load(const std::string& adUnitId, const AdRequest& request,
                   LoadCompletion<RewardedAd> completion);
  // `onReward` runs on the SDK's thread when the user has watched the ad to its end.
  void show(std::function<void(const Reward&)> onReward) { showAd(std::move(onReward)); }

 private:
  friend class AdLoader;
  using FullScreenAd::FullScreenAd;
};

class AppOpenAd final : public FullScreenAd {
 public:
  static void load(const std::string& adUnitId, const AdRequest& request,
                   LoadCompletion<AppOpenAd> completion);
  void show() { showAd({}); }

 private:
  friend class AdLoader;
  using FullScreenAd::FullScreenAd;
};

// A banner on the screen: once loaded the SDK shows it at its position until it is destroyed.
class BannerView {
 public:
  BannerView(const std::string& adUnitId, AdSize size, AdPosition position);
  // Destroys the view.
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  void subscribe(BannerEvents events);
  // Fetches an ad for the view; raises loaded or loadFailed for this request.
  void loadAd(const AdRequest& request);
  // Takes the view off the screen and releases it.
  void destroy();
  bool destroyed() const;
  std::optional<ResponseInfo> responseInfo() const;

 private:
  std::shared_ptr<detail::AdState> state_;
};

}  // namespace engine::ads
