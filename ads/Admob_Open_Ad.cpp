/*
 * Holds one app-open ad together with the time it expires. LoadAd empties the field and sends a
 * request; the completion, handed to the main thread, stores the ad, sets the expiry and
 * subscribes the handlers, which call LoadAd again after a close. ShowOpenAd reads that state when
 * the gate opens or the app returns to the foreground. It neither waits nor loads, and a completed
 * load does not show its ad by itself.
 */
#include "ads/Admob_Open_Ad.h"

#include "ads/FullScreenAdEvents.h"
#include "engine/reflection/Registration.h"

namespace {

using namespace engine::ads;
using Manager = Admob_Open_Ad;

[[maybe_unused]] const bool kAppStates = engine::registerEnum<Manager::AppState>(
    "AppState",
    {{"Background", Manager::AppState::Background}, {"Foreground", Manager::AppState::Foreground}});

[[maybe_unused]] const auto kRegistration =
    engine::registerComponent<Manager>("Admob_Open_Ad", [](auto& t) {
      t.doc(
          "The app-open ad, shown when the loading screen ends if it has loaded and is less than "
          "four hours old.");
      t.field("can_show_open_ad", &Manager::can_show_open_ad).runtimeOnly();
      t.operation("LoadAd", &Manager::LoadAd);
      t.operation("ShowOpenAd", &Manager::ShowOpenAd);
      t.operation("DestroyAd", &Manager::DestroyAd);
      t.operation("LogResponseInfo", &Manager::LogResponseInfo);
      t.operation("OnAppStateChanged", &Manager::OnAppStateChanged);
    });

[[maybe_unused]] const bool kGate = registerAdGate(AdGateOrder::AppOpen, []() -> AdGate* {
  return Singleton<Manager>::HasReference() ? &Singleton<Manager>::Instance() : nullptr;
});

constexpr FullScreenAdLines kLines{
    .paid = "App open ad paid {0} {1}.",
    .impression = "App open ad recorded an impression.",
    .clicked = "App open ad was clicked.",
    .opened = "App open ad full screen content opened.",
    .closed = "App open ad full screen content closed.",
    .failedToOpen = "App open ad failed to open full screen content with error : ",
    .reloadAfterFailedOpen = false,  // the ad stays held
};

// Missing response info becomes empty text, so callers can log the result without a test.
std::string textOf(const std::optional<ResponseInfo>& info) {
  return info ? info->toString() : std::string();
}

}  // namespace

// A monotonic clock rather than the local wall clock: a clock set back (or a change of time
// zone) must not make an old ad look fresh.
Manager::Clock Admob_Open_Ad::now() {
  return Clock(engine::time().realtimeSinceStartup());
}

void Admob_Open_Ad::onStart() {
  LoadAd();
}

void Admob_Open_Ad::OpenAdGate() {
  // Set before the call, since ShowOpenAd returns at once while the gate is shut.
  can_show_open_ad = true;
  ShowOpenAd();
}

void Admob_Open_Ad::LoadAd() {
  if (_appOpenAd) DestroyAd();
  const AdRequest request;
  AppOpenAd::load(_adUnitId, request,
                  onMainThread(*this, [](Manager& m, const std::shared_ptr<AppOpenAd>& ad,
                                         const std::optional<LoadAdError>& error) {
                    // Either failure leaves the held ad and its expiry as they are and starts no
                    // further load.
                    if (error) {
                      engine::log().error("App open ad failed to load an ad with error : {0}",
                                          error->toString());
                      return;
                    }
                    if (!ad) {
                      engine::log().error(
                          "Unexpected error: App open ad load event fired with  null ad and "
                          "null error.");
                      return;
                    }
                    engine::log().info("App open ad loaded with response : {0}",
                                       textOf(ad->responseInfo()));
                    // LoadAd emptied the field when it sent the request, but if two loads overlap,
                    // the other completion may have filled it since. That ad is destroyed before
                    // its pointer is replaced.
                    if (m._appOpenAd) m._appOpenAd->destroy();
                    m._appOpenAd = ad;
                    // The four hours count from this completion, not from the request: with the
                    // clock at 20 s the expiry is 20 + 14400 = 14420 s.
                    m._expireTime = now() + m.TIMEOUT;
                    m.RegisterEventHandlers(ad);
                  }));
}

void Admob_Open_Ad::ShowOpenAd() {
  if (!can_show_open_ad) return;
  // The expiry is empty until a load succeeds, so it is tested before it is read. The bound is
  // strict: an ad expiring at 14420 s can show at 14419.9 s but not at 14420 s.
  if (_appOpenAd && _appOpenAd->canShowAd() && _expireTime && now() < *_expireTime) {
    engine::log().info("Showing app open ad.");
    _appOpenAd->show();
  } else {
    engine::log().error("App open ad is not ready yet.");
  }
}

void Admob_Open_Ad::DestroyAd() {
  if (!_appOpenAd) return;
  engine::log().info("Destroying app open ad.");
  // The expiry stays set, which does no harm: ShowOpenAd tests the ad first, and the next
  // successful load overwrites the time.
  _appOpenAd->destroy();
  _appOpenAd.reset();
}

void Admob_Open_Ad::LogResponseInfo() {
  if (_appOpenAd) engine::log().info("{0}", textOf(_appOpenAd->responseInfo()));
}

void Admob_Open_Ad::OnAppStateChanged(AppState state) {
  engine::log().info("App State changed to : {0}",
                     state == AppState::Foreground ? "Foreground" : "Background");
  // The show gate still applies, so a return to the foreground during the loading screen shows
  // nothing.
  if (state == AppState::Foreground) ShowOpenAd();
}

void Admob_Open_Ad::RegisterEventHandlers(const std::shared_ptr<AppOpenAd>& ad) {
  subscribeAdEvents(*this, ad, kLines, &Manager::LoadAd);
}
