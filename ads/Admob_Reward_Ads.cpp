/*
 * Keeps one rewarded ad ready and logs the reward when it is earned. onStart requests the ad
 * without waiting for the gate, and the shared loadAd puts it in _rewardedAd and has
 * RegisterEventHandlers subscribe to it. A close or a failed opening leads back to LoadRewardedAd,
 * which releases the used ad before asking for the next. The reward does not come through those
 * handlers but through a callback given to each show.
 */
#include "ads/Admob_Reward_Ads.h"

#include "ads/FullScreenAdEvents.h"
#include "engine/reflection/Registration.h"

namespace {

using namespace engine::ads;
using Manager = Admob_Reward_Ads;

[[maybe_unused]] const auto kRegistration =
    engine::registerComponent<Manager>("Admob_Reward_Ads", [](auto& t) {
      t.doc(
          "Rewarded ads: loads one as the scene starts, shows it from its button and logs the "
          "reward earned.");
      t.field("can_show_ad", &Manager::can_show_ad).runtimeOnly();
      t.field("show_ad_button", &Manager::show_ad_button);
      t.operation("LoadRewardedAd", &Manager::LoadRewardedAd);
      t.operation("ShowRewardedAd", &Manager::ShowRewardedAd);
    });

[[maybe_unused]] const bool kGate = registerAdGate(AdGateOrder::Rewarded, []() -> AdGate* {
  return Singleton<Manager>::HasReference() ? &Singleton<Manager>::Instance() : nullptr;
});

constexpr FullScreenAdLines kLines{
    .paid = "Rewarded ad paid {0} {1}.",
    .impression = "Rewarded ad recorded an impression.",
    .clicked = "Rewarded ad was clicked.",
    .opened = "Rewarded ad full screen content opened.",
    .closed = "Rewarded Ad full screen content closed.",
    .failedToOpen = "Rewarded ad failed to open full screen content with error : ",
    .reloadAfterFailedOpen = true,
};

}  // namespace

Admob_Reward_Ads::Admob_Reward_Ads() : _adUnitId("umbral-local/rewarded") {}

void Admob_Reward_Ads::onStart() {
  initialize([](const InitializationStatus&) {});
  LoadRewardedAd();
  // Without a button no click is wired; loading does not depend on it.
  if (show_ad_button)
    show_ad_button->onClick.add(
        *this, [this] { ShowRewardedAd(); }, "Admob_Reward_Ads.ShowRewardedAd");
}

void Admob_Reward_Ads::LoadRewardedAd() {
  // The field is emptied before the request, so until the new ad arrives ShowRewardedAd finds
  // nothing and returns.
  if (_rewardedAd) {
    _rewardedAd->destroy();
    _rewardedAd.reset();
  }
  engine::log().info("Loading the rewarded ad.");
  loadAd(*this, _adUnitId,
         {.failed = "Rewarded ad failed to load an ad with error : {0}",
          .loaded = "Rewarded ad loaded with response : {0}"},
         &Manager::_rewardedAd, &Manager::RegisterEventHandlers);
}

void Admob_Reward_Ads::ShowRewardedAd() {
  if (!can_show_ad) return;
  if (!_rewardedAd || !_rewardedAd->canShowAd()) return;  // the rewarded ad stays silent
  // The callback is bound to this ad as well as to the manager: it runs on the main thread, and
  // only if the manager still exists and the ad has not been destroyed by then.
  _rewardedAd->show(onMainThread(*this, _rewardedAd, [](Manager&, const Reward& reward) {
    engine::log().info("Rewarded ad rewarded the user. Type: {0}, amount: {1}.", reward.type,
                       reward.amount);
  }));
}

void Admob_Reward_Ads::RegisterEventHandlers(const std::shared_ptr<RewardedAd>& ad) {
  subscribeAdEvents(*this, ad, kLines, &Manager::LoadRewardedAd);
}
