/*
 * Implements the game's ad handles as thin fronts over a shared AdState, passing loads, shows and
 * new banners to the current AdsSystem. The handle and the load callback hold the same state
 * through shared pointers, and its mutable fields are accessed under one mutex. Destroying a
 * handle marks the state Destroyed and empties its handlers, while the memory lasts until the last
 * holder lets go. When no AdsSystem is current, the calls report kNotRunning themselves.
 */
#include "engine/sdk/Ads.h"

#include <fmt/format.h>

#include "engine/sdk/AdState.h"
#include "engine/sdk/AdsSystem.h"

namespace engine::ads {

namespace detail {
namespace {
// Atomic because the last reference to a state may be dropped on either thread, without
// stateMutex() held.
std::atomic<int> gLive{0};
std::atomic<uint64_t> gNextId{1};
}  // namespace

AdState::AdState(AdFormat f, std::string unit)
    : format(f), adUnitId(std::move(unit)), id(gNextId++) {
  ++gLive;
}

AdState::~AdState() {
  --gLive;
}

std::mutex& stateMutex() {
  static std::mutex mutex;
  return mutex;
}

int liveAdStates() {
  return gLive.load();
}
}  // namespace detail

namespace {

using detail::Status;

// The domain is not given, so it keeps AdError's default.
const AdError kNotRunning{0, "The ads SDK is not running."};

// Marks the state released; true when it was not already.
bool release(detail::AdState& state) {
  std::lock_guard lock(detail::stateMutex());
  // Makes release repeatable: an explicit destroy() followed by the destructor does the work once.
  // The response is kept, so responseInfo() still answers afterwards.
  if (state.status == Status::Destroyed) return false;
  state.status = Status::Destroyed;
  state.fullScreenEvents.clear();
  state.bannerEvents.clear();
  state.onReward = nullptr;
  return true;
}

}  // namespace

std::string AdError::toString() const {
  return fmt::format("Code: {0}, Message: {1}, Domain: {2}", code, message, domain);
}

std::string ResponseInfo::toString() const {
  return fmt::format("Response ID: {0}, Network: {1}, Creative: {2}", responseId, network,
                     creative);
}

void initialize(std::function<void(const InitializationStatus&)> completion) {
  if (AdsSystem* sdk = AdsSystem::current()) {
    sdk->initialize(std::move(completion));
    return;
  }
  // With no SDK to run it later, the completion is called before initialize returns, with ready
  // false.
  if (completion) completion({false, kNotRunning.message});
}

// --- Full-screen ads ----------------------------------------------------------------------

FullScreenAd::FullScreenAd(std::shared_ptr<detail::AdState> state) : state_(std::move(state)) {}

FullScreenAd::~FullScreenAd() {
  release(*state_);
}

AdFormat FullScreenAd::format() const {
  return state_->format;
}

void FullScreenAd::subscribe(FullScreenEvents events) {
  std::lock_guard lock(detail::stateMutex());
  // Handlers offered after destruction are dropped, so the list that release emptied stays empty.
  if (state_->status != Status::Destroyed) state_->fullScreenEvents.push_back(std::move(events));
}

bool FullScreenAd::canShowAd() const {
  std::lock_guard lock(detail::stateMutex());
  // True for Loaded alone: an ad that is loading, failed, on screen or already used answers false.
  return state_->status == Status::Loaded;
}

void FullScreenAd::destroy() {
  release(*state_);
}

bool FullScreenAd::destroyed() const {
  std::lock_guard lock(detail::stateMutex());
  return state_->status == Status::Destroyed;
}

std::optional<ResponseInfo> FullScreenAd::responseInfo() const {
  std::lock_guard lock(detail::stateMutex());
  return state_->response;
}

void FullScreenAd::showAd(std::function<void(const Reward&)> onReward) {
  {
    std::lock_guard lock(detail::stateMutex());
    // Stored before the show request, so the callback is in place by the time the SDK can grant a
    // reward. Interstitial and app-open ads pass an empty one.
    state_->onReward = std::move(onReward);
  }
  if (AdsSystem* sdk = AdsSystem::current()) {
    sdk->show(state_);
    return;
  }
  std::vector<FullScreenEvents> handlers;
  {
    std::lock_guard lock(detail::stateMutex());
    // Copied so the handlers run with the mutex released. It is not recursive, so a handler that
    // called canShowAd() or destroy() under it would deadlock.
    handlers = state_->fullScreenEvents;
  }
  for (const FullScreenEvents& e : handlers)
    if (e.failedToOpen) e.failedToOpen(kNotRunning);
}

// Makes the ad objects for the load completions (their constructors are private).
class AdLoader {
 public:
  template <class Ad>
  static void load(AdFormat format, const std::string& adUnitId, LoadCompletion<Ad> completion) {
    // The lambda below keeps this state alive during the load, since no ad object exists until the
    // load succeeds. After an error no ad is made, and the state goes once its last holder does.
    auto state = std::make_shared<detail::AdState>(format, adUnitId);
    AdsSystem* sdk = AdsSystem::current();
    if (!sdk) {
      if (completion) completion(nullptr, kNotRunning);
      return;
    }
    sdk->load(state, [state, completion = std::move(completion)](std::optional<LoadAdError> error) {
      if (!completion) return;
      if (error) {
        completion(nullptr, std::move(error));
        return;
      }
      // Plain new, because make_shared is no friend of the ad classes and cannot reach their
      // constructors. From here the ad's lifetime decides when the state is released.
      completion(std::shared_ptr<Ad>(new Ad(state)), std::nullopt);
    });
  }
};

void InterstitialAd::load(const std::string& adUnitId, const AdRequest& /*request*/,
                          LoadCompletion<InterstitialAd> completion) {
  AdLoader::load<InterstitialAd>(AdFormat::Interstitial, adUnitId, std::move(completion));
}

void RewardedAd::load(const std::string& adUnitId, const AdRequest& /*request*/,
                      LoadCompletion<RewardedAd> completion) {
  AdLoader::load<RewardedAd>(AdFormat::Rewarded, adUnitId, std::move(completion));
}

void AppOpenAd::load(const std::string& adUnitId, const AdRequest& /*request*/,
                     LoadCompletion<AppOpenAd> completion) {
  AdLoader::load<AppOpenAd>(AdFormat::AppOpen, adUnitId, std::move(completion));
}

// --- Banner views -------------------------------------------------------------------------

BannerView::BannerView(const std::string& adUnitId, AdSize size, AdPosition position)
    : state_(std::make_shared<detail::AdState>(AdFormat::Banner, adUnitId)) {
  // Size and position are written without the lock, so both must be set before addBanner shares
  // the state with the SDK.
  state_->size = size;
  state_->position = position;
  if (AdsSystem* sdk = AdsSystem::current()) sdk->addBanner(state_);
}

BannerView::~BannerView() {
  release(*state_);
}

void BannerView::subscribe(BannerEvents events) {
  std::lock_guard lock(detail::stateMutex());
  if (state_->status != Status::Destroyed) state_->bannerEvents.push_back(std::move(events));
}

void BannerView::loadAd(const AdRequest& /*request*/) {
  AdsSystem* sdk = AdsSystem::current();
  if (!sdk) {
    std::vector<BannerEvents> handlers;
    {
      std::lock_guard lock(detail::stateMutex());
      // Copied for the same reason as in showAd: a loadFailed handler may call back into this
      // view.
      handlers = state_->bannerEvents;
    }
    for (const BannerEvents& e : handlers)
      if (e.loadFailed) e.loadFailed(kNotRunning);
    return;
  }
  // No completion is passed: the view already exists, and its subscribed handlers hear the
  // outcome.
  sdk->load(state_, nullptr);
}

void BannerView::destroy() {
  release(*state_);
}

bool BannerView::destroyed() const {
  std::lock_guard lock(detail::stateMutex());
  return state_->status == Status::Destroyed;
}

std::optional<ResponseInfo> BannerView::responseInfo() const {
  std::lock_guard lock(detail::stateMutex());
  return state_->response;
}

}  // namespace engine::ads
