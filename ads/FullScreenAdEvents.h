#pragma once
// What the interstitial, rewarded and app-open managers share: the event handlers each loaded
// ad gets (one log line per event, in each manager's own words, and the manager's reload after
// the ad closes and, where the manager asks, after it fails to open), and the load of the two
// managers whose completions are alike. Every handler is handed to the main thread
// (ads/MainThreadHandover.h).

#include <memory>
#include <optional>
#include <string>

#include "ads/MainThreadHandover.h"
#include "engine/core/Log.h"
#include "engine/sdk/Ads.h"

struct FullScreenAdLines {
  const char* paid;  // "{0}" the amount, "{1}" the currency
  const char* impression;
  const char* clicked;
  const char* opened;
  const char* closed;
  const char* failedToOpen;  // an error line, followed by the error's text
  bool reloadAfterFailedOpen;
};

template <class Manager, class Ad>
void subscribeAdEvents(Manager& manager, const std::shared_ptr<Ad>& ad,
                       const FullScreenAdLines& lines, void (Manager::*reload)()) {
  using engine::ads::AdError;
  using engine::ads::AdValue;
  const FullScreenAdLines l = lines;
  ad->subscribe({
      .paid = onMainThread(manager, ad,
                           [l](Manager&, const AdValue& v) {
                             engine::log().info(fmt::runtime(l.paid), v.value, v.currencyCode);
                           }),
      .impression = onMainThread(
          manager, ad,
          [l](Manager&) { engine::log().write(engine::LogLevel::Info, l.impression); }),
      .clicked = onMainThread(
          manager, ad, [l](Manager&) { engine::log().write(engine::LogLevel::Info, l.clicked); }),
      .opened = onMainThread(
          manager, ad, [l](Manager&) { engine::log().write(engine::LogLevel::Info, l.opened); }),
      .closed = onMainThread(manager, ad,
                             [l, reload](Manager& m) {
                               engine::log().write(engine::LogLevel::Info, l.closed);
                               (m.*reload)();
                             }),
      .failedToOpen = onMainThread(manager, ad,
                                   [l, reload](Manager& m, const AdError& error) {
                                     engine::log().write(
                                         engine::LogLevel::Error,
                                         std::string(l.failedToOpen) + error.toString());
                                     if (l.reloadAfterFailedOpen) (m.*reload)();
                                   }),
  });
}

// The load of the interstitial and rewarded managers: a fresh request, and a completion that
// logs the failure (an error, or no ad) and stops, or logs the ad's response, keeps the ad in
// `field` (releasing one held there first) and subscribes its handlers.
struct LoadLines {
  const char* failed;  // an error line, "{0}" the error's text
  const char* loaded;  // "{0}" the response info
};

template <class Manager, class Ad>
void loadAd(Manager& manager, const std::string& adUnitId, const LoadLines& lines,
            std::shared_ptr<Ad> Manager::*field,
            void (Manager::*subscribe)(const std::shared_ptr<Ad>&)) {
  const LoadLines l = lines;
  Ad::load(adUnitId, engine::ads::AdRequest{},
           onMainThread(manager, [l, field, subscribe](
                                     Manager& m, const std::shared_ptr<Ad>& ad,
                                     const std::optional<engine::ads::LoadAdError>& error) {
             if (error || !ad) {
               engine::log().error(fmt::runtime(l.failed),
                                   error ? error->toString() : std::string());
               return;
             }
             const auto info = ad->responseInfo();
             engine::log().info(fmt::runtime(l.loaded), info ? info->toString() : std::string());
             if (m.*field) (m.*field)->destroy();
             m.*field = ad;
             (m.*subscribe)(ad);
           }));
}
