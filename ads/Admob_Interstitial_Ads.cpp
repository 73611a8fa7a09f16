/*
 * Keeps one interstitial ad in hand: onStart requests it whether or not the gate is open, and
 * can_show_ad holds back only the showing. The shared loadAd stores the finished ad in
 * _interstitialAd on the main thread and then calls RegisterEventHandlers. Those handlers log the
 * ad's events and call LoadInterstitialAd again after a close or a failed opening, while a failed
 * load is only logged.
 */
#include "ads/Admob_Interstitial_Ads.h"

#include "ads/FullScreenAdEvents.h"
#include "engine/reflection/Registration.h"

namespace {

using namespace engine::ads;
using Manager = Admob_Interstitial_Ads;

[[maybe_unused]] const auto kRegistration =
    engine::registerComponent<Manager>("Admob_Interstitial_Ads", [](auto& t) {
      t.doc(
          "Interstitial ads: loads one as the scene starts and shows it from its button once ads "
          "are enabled.");
      t.field("can_show_ad", &Manager::can_show_ad).runtimeOnly();
      t.field("show_ad_button", &Manager::show_ad_button);
      t.operation("LoadInterstitialAd", &Manager::LoadInterstitialAd);
      t.operation("ShowInterstitialAd", &Manager::ShowInterstitialAd);
    });

[[maybe_unused]] const bool kGate = registerAdGate(AdGateOrder::Interstitial, []() -> AdGate* {
  return Singleton<Manager>::HasReference() ? &Singleton<Manager>::Instance() : nullptr;
});

constexpr FullScreenAdLines kLines{
    .paid = "Interstitial ad paid {0} {1}.",
    .impression = "Interstitial ad recorded an impression.",
    .clicked = "Interstitial ad was clicked.",
    .opened = "Interstitial ad full screen content opened.",
    .closed = "Interstitial Ad full screen content closed.",
    .failedToOpen = "Interstitial ad failed to open full screen content with error : ",
    .reloadAfterFailedOpen = true,
};

}  // namespace

Admob_Interstitial_Ads::Admob_Interstitial_Ads() : _adUnitId("umbral-local/interstitial") {}

void Admob_Interstitial_Ads::onStart() {
  initialize([](const InitializationStatus&) {});
  LoadInterstitialAd();
  // The button is optional: with none set, no click is wired and the ad still loads.
  if (show_ad_button)
    show_ad_button->onClick.add(
        *this, [this] { ShowInterstitialAd(); }, "Admob_Interstitial_Ads.ShowInterstitialAd");
}

void Admob_Interstitial_Ads::LoadInterstitialAd() {
  // On a reload the field still holds the ad that has just closed. It can be destroyed from within
  // its own handler because the main-thread handover keeps a shared pointer to it for the length
  // of the call.
  if (_interstitialAd) {
    _interstitialAd->destroy();
    _interstitialAd.reset();
  }
  engine::log().info("Loading the interstitial ad.");
  loadAd(*this, _adUnitId,
         {.failed = "interstitial ad failed to load an ad with error : {0}",
          .loaded = "Interstitial ad loaded with response : {0}"},
         &Manager::_interstitialAd, &Manager::RegisterEventHandlers);
}

void Admob_Interstitial_Ads::ShowInterstitialAd() {
  if (!can_show_ad) return;
  // The error line covers a load still under way, a load that failed and a held ad that cannot be
  // shown; none of them starts a new load here.
  if (_interstitialAd && _interstitialAd->canShowAd()) {
    engine::log().info("Showing interstitial ad.");
    _interstitialAd->show();
  } else {
    engine::log().error("Interstitial ad is not ready yet.");
  }
}

void Admob_Interstitial_Ads::RegisterEventHandlers(const std::shared_ptr<InterstitialAd>& ad) {
  subscribeAdEvents(*this, ad, kLines, &Manager::LoadInterstitialAd);
}
