/*
 * Keeps one banner view and logs what happens to it. Opening the gate sets can_show_ad and calls
 * LoadAd, which creates a view if none is held and sends it a request. A view gets its event
 * handlers as it is created, so they are in place before the request goes out. The handlers run on
 * the main thread and only write to the log, so a failed load starts no new request from here.
 */
#include "ads/Admob_Banner.h"

#include "ads/MainThreadHandover.h"
#include "engine/core/Log.h"
#include "engine/reflection/Registration.h"

namespace {

using namespace engine::ads;

[[maybe_unused]] const auto kRegistration =
    engine::registerComponent<Admob_Banner>("Admob_Banner", [](auto& t) {
      t.doc("The banner at the top of the screen, once ads are enabled.");
      t.field("can_show_ad", &Admob_Banner::can_show_ad).runtimeOnly();
      t.operation("LoadAd", &Admob_Banner::LoadAd);
      t.operation("CreateBannerView", &Admob_Banner::CreateBannerView);
      t.operation("DestroyBannerView", &Admob_Banner::DestroyBannerView);
    });

// Runs during static initialization, before the scene's component can be counted on, so it
// registers a lookup rather than an object. The lookup gives null while there is no instance.
[[maybe_unused]] const bool kGate = registerAdGate(AdGateOrder::Banner, []() -> AdGate* {
  return Singleton<Admob_Banner>::HasReference() ? &Singleton<Admob_Banner>::Instance() : nullptr;
});

}  // namespace

Admob_Banner::Admob_Banner() : _adUnitId("umbral-local/banner-top") {}

void Admob_Banner::onStart() {
  initialize([](const InitializationStatus&) {});
}

void Admob_Banner::OpenAdGate() {
  can_show_ad = true;
  LoadAd();
}

void Admob_Banner::LoadAd() {
  if (!can_show_ad) return;
  // A view already held is reused, so calling this again sends another request through the same
  // view without subscribing its handlers twice.
  if (!_bannerView) CreateBannerView();
  const AdRequest request;
  engine::log().info("Loading banner ad. fuck");
  _bannerView->loadAd(request);
}

void Admob_Banner::CreateBannerView() {
  engine::log().info("Creating banner view");
  // Assigning over the pointer alone would drop the old view without this class calling destroy()
  // on it.
  if (_bannerView) DestroyBannerView();
  _bannerView = std::make_shared<BannerView>(_adUnitId, AdSize::banner(), AdPosition::Top);
  ListenToAdEvents();
}

void Admob_Banner::DestroyBannerView() {
  if (!_bannerView) return;
  engine::log().info("Destroying banner view.");
  // destroy() comes before the release, so handlers already queued for the main thread find the
  // view destroyed or gone and do nothing.
  _bannerView->destroy();
  _bannerView.reset();
}

void Admob_Banner::ListenToAdEvents() {
  const std::shared_ptr<BannerView>& view = _bannerView;
  view->subscribe({
      .loaded = onMainThread(*this, view,
                             [weak = std::weak_ptr<BannerView>(view)](Admob_Banner&) {
                               // The view holds this handler, so capturing a shared pointer would
                               // keep the view alive through itself. The weak one is locked only
                               // for the call, and missing response info is logged as empty text.
                               const auto live = weak.lock();
                               const auto info = live ? live->responseInfo() : std::nullopt;
                               engine::log().info("Banner view loaded an ad with response : {0}",
                                                  info ? info->toString() : std::string());
                             }),
      .loadFailed = onMainThread(*this, view,
                                 [](Admob_Banner&, const LoadAdError& error) {
                                   engine::log().error(
                                       "Banner view failed to load an ad with error : {0}",
                                       error.toString());
                                 }),
      .paid = onMainThread(*this, view,
                           [](Admob_Banner&, const AdValue& value) {
                             engine::log().info("Banner view paid {0} {1}.", value.value,
                                                value.currencyCode);
                           }),
      .impression = onMainThread(
          *this, view,
          [](Admob_Banner&) { engine::log().info("Banner view recorded an impression."); }),
      .clicked = onMainThread(
          *this, view, [](Admob_Banner&) { engine::log().info("Banner view was clicked."); }),
      .opened = onMainThread(
          *this, view,
          [](Admob_Banner&) { engine::log().info("Banner view full screen content opened."); }),
      .closed = onMainThread(
          *this, view,
          [](Admob_Banner&) { engine::log().info("Banner view full screen content closed."); }),
  });
}
