/*
 * Stands in for an ad network and the screen it shows ads on. The ad objects call load(), show()
 * and addBanner(); each frame step then moves the network's clock, times the ad on screen, picks a
 * banner, handles presses and rebuilds screen_ for the renderer. What covers the game is held in
 * showing_, which changes only in show() and the frame step. An AdState is shared with the
 * network's thread, so its status is read and written under stateMutex(). Callbacks are not made
 * directly: they are posted to network_, which runs them on its own thread.
 */
#include "engine/sdk/AdsSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Errors.h"
#include "engine/sdk/AdCreatives.h"
#include "engine/sdk/AdState.h"

namespace engine::ads {
namespace {

using detail::AdState;
using detail::Status;

// Set at the end of a successful construction and cleared by the destructor, so a constructor that
// throws leaves it as it was.
AdsSystem* gCurrent = nullptr;

constexpr float kScreenHeightDp = 360.0f;  // the height of the phone screen the layout is for
constexpr float kCloseButtonDp = 40.0f;
constexpr float kCloseMarginDp = 8.0f;
constexpr double kImpressionDelay = 0.25;  // s after an ad appears
constexpr int kNoFill = 3;

// Refused settings, and a second SDK, before the network's thread is started.
const AdsSettings& checked(const AdsSettings& s) {
  if (gCurrent) throw ArgumentError("Only one ads SDK may run at a time");
  auto seconds = [](double v) { return std::isfinite(v) && v >= 0.0; };
  // A NaN fails both comparisons and is refused with the values outside 0..1; both ends are
  // allowed.
  auto share = [](double v) { return v >= 0.0 && v <= 1.0; };
  if (!seconds(s.loadLatency) || !seconds(s.latencyJitter))
    throw ArgumentError("Ad load latencies must be finite seconds >= 0");
  if (!share(s.failRate) || !share(s.openFailRate))
    throw ArgumentError("Ad fail rates must be shares of 0..1");
  if (!seconds(s.interstitialCountdown) || !seconds(s.rewardedLength) ||
      !seconds(s.appOpenCountdown))
    throw ArgumentError("Ad countdowns must be finite seconds >= 0");
  return s;
}

}  // namespace

// checked() runs while settings_ is initialised, so bad settings throw before network_ exists.
// lockstep_ and the members after it read settings_, which must therefore stay declared before
// them. The XOR gives the main thread's generator a seed different from the network's.
AdsSystem::AdsSystem(Engine& engine, AdsSettings settings)
    : engine_(engine),
      settings_(checked(settings)),
      lockstep_(settings_.lockstep.value_or(engine.time().isFixedStep())),
      mainRandom_(settings_.seed ^ 0x5bd1e995u),
      network_(settings_.seed, settings_.threadJitter) {
  gCurrent = this;
  engine_.addSystem(FrameStep::Overlay, *this);
}

// The pause and the cursor are given back here, or the engine would stay paused after an ad that
// was still up. network_ is destroyed after this body but before the other members, because its
// tasks use settings_ through `this`.
AdsSystem::~AdsSystem() {
  engine_.removeSystem(*this);
  giveScreenBack();
  gCurrent = nullptr;
}

void AdsSystem::takeScreen() {
  // A second call while the screen is held would save the already freed cursor as the one to
  // restore, so it does nothing. The flag also matches each pause() with one resume().
  if (holdsPause_) return;
  holdsPause_ = true;
  engine_.pause();
  // A locked cursor (mouse look) could not reach the close button.
  Input& in = engine_.input();
  cursorBefore_ = {in.cursorLock(), in.cursorVisible()};
  in.setCursorLock(CursorLock::None);
  in.setCursorVisible(true);
}

void AdsSystem::giveScreenBack() {
  if (!holdsPause_) return;
  holdsPause_ = false;
  engine_.resume();
  engine_.input().setCursorLock(cursorBefore_.first);
  engine_.input().setCursorVisible(cursorBefore_.second);
}

AdsSystem* AdsSystem::current() {
  return gCurrent;
}

float AdsSystem::density() const {
  // A screen 1080 pixels high gives 1080 / 360 = 3 pixels per dp.
  return static_cast<float>(engine_.input().screenHeight()) / kScreenHeightDp;
}

// Seconds until the ad can be closed. For a rewarded ad this is the same length that earns the
// reward, so the close button does not come before the reward is due.
float AdsSystem::countdown(AdFormat format) const {
  switch (format) {
    case AdFormat::Interstitial:
      return settings_.interstitialCountdown;
    case AdFormat::Rewarded:
      return settings_.rewardedLength;
    case AdFormat::AppOpen:
      return settings_.appOpenCountdown;
    case AdFormat::Banner:
      break;
  }
  return 0.0f;  // a banner's page closes at once
}

// --- Calls of the ad objects ----------------------------------------------------------------

void AdsSystem::initialize(std::function<void(const InitializationStatus&)> completion) {
  if (!completion) return;
  // Posted even though there is nothing to wait for, so the completion comes on the network's
  // thread like the other callbacks.
  network_.post(0.0, [completion = std::move(completion)] {
    completion({true, "The local ad network is ready."});
  });
}

// Marks the ad as loading, then posts two tasks: the first draws the outcome, the second applies
// it once the latency has passed. Both hold the shared state, so it outlives an ad object dropped
// in the meantime.
void AdsSystem::load(std::shared_ptr<AdState> state,
                     std::function<void(std::optional<LoadAdError>)> completion) {
  {
    std::lock_guard lock(detail::stateMutex());
    if (state->status == Status::Destroyed) return;
    state->status = Status::Loading;
  }
  // The network decides on its own thread: how long the load takes, whether it fills, what.
  network_.post(0.0, [this, state, completion = std::move(completion)]() mutable {
    // The draws for latency, fill and creative are separate statements, which fixes their order
    // for a given seed. With the default settings a draw of 0.5 waits 0.25 + 0.5 * 0.25 = 0.375 s.
    const double latency = settings_.loadLatency + network_.draw() * settings_.latencyJitter;
    const bool fill = network_.draw() >= settings_.failRate;
    const auto count = static_cast<double>(creatives(state->format).size());
    // Scales the draw to an index: with 3 creatives, 0.5 gives 1. The min keeps a draw of 1, or
    // one rounded up to it, on the last creative.
    const int pick =
        std::min(static_cast<int>(network_.draw() * count), static_cast<int>(count) - 1);
    network_.post(latency, [state, completion = std::move(completion), fill, pick] {
      std::optional<LoadAdError> error;
      std::vector<BannerEvents> handlers;
      {
        std::lock_guard lock(detail::stateMutex());
        // The ad may have been destroyed during the latency. Its state is then left alone, and no
        // banner handlers are copied.
        const bool gone = state->status == Status::Destroyed;
        if (!fill) {
          error = LoadAdError{kNoFill, "No fill."};
          if (!gone) state->status = Status::Failed;
        } else if (!gone) {
          state->status = Status::Loaded;
          state->creative = pick;
          // loads is raised only below, hence the + 1: the first load of ad 7, with loads at 0, is
          // named local-7-1.
          state->response =
              ResponseInfo{.responseId = fmt::format("local-{0}-{1}", state->id, state->loads + 1),
                           .creative = creative(state->format, pick).name};
          ++state->loads;
        }
        if (!gone) handlers = state->bannerEvents;
      }
      if (state->format != AdFormat::Banner) {
        if (completion) completion(std::move(error));  // exactly once, whatever happened
        return;
      }
      // Runs after the lock is released, on a copy of the handlers, so a handler may start a
      // reload, which takes the same mutex.
      for (const BannerEvents& e : handlers) {
        if (error && e.loadFailed) e.loadFailed(*error);
        if (!error && e.loaded) e.loaded();
      }
    });
  });
}

// Either puts the ad on screen or raises failedToOpen with the first reason found. A destroyed ad
// gets neither, and a refusal leaves the status unchanged, so an ad refused with code 4 or 5 is
// still loaded and can be shown later.
void AdsSystem::show(const std::shared_ptr<AdState>& state) {
  std::optional<AdError> error;
  int pick = 0;
  {
    std::lock_guard lock(detail::stateMutex());
    switch (state->status) {
      case Status::Destroyed:
        return;
      case Status::Loaded:
        break;
      case Status::Showing:
      case Status::Used:
        error = AdError{1, "The ad has already been shown."};
        break;
      default:
        error = AdError{2, "The ad is not ready to be shown."};
        break;
    }
    if (!error && showing_) error = AdError{4, "Another ad is on the screen."};
    // The draw is made only when nothing else refused the ad, so earlier refusals do not shift the
    // random sequence. A rate of 0 never fails, since no draw is below 0.
    if (!error &&
        std::uniform_real_distribution<double>(0.0, 1.0)(mainRandom_) < settings_.openFailRate)
      error = AdError{5, "The ad could not take the screen."};
    if (!error) state->status = Status::Showing;
    pick = state->creative;
  }
  if (error) {
    raiseFullScreen(state, [e = *error](const FullScreenEvents& h) {
      if (h.failedToOpen) h.failedToOpen(e);
    });
    return;
  }
  showing_ = Showing{state, state->format, pick};
  takeScreen();
  raiseFullScreen(state, [](const FullScreenEvents& h) {
    if (h.opened) h.opened();
  });
  raiseImpression(state, state->format, pick);
  // Lays out at once, so screen() already holds the ad before the next frame step.
  layOut();
}

void AdsSystem::addBanner(std::shared_ptr<AdState> state) {
  banners_.push_back(std::move(state));
}

// --- Raising events on the network's thread ---------------------------------------------------

void AdsSystem::raiseFullScreen(const std::shared_ptr<AdState>& state,
                                std::function<void(const FullScreenEvents&)> call, double delay) {
  // The status is checked when the task runs, not when it is posted: an ad destroyed in between
  // raises nothing. Handlers are copied under the lock and called outside it, so they can call
  // back into the SDK.
  network_.post(delay, [state, call = std::move(call)] {
    std::vector<FullScreenEvents> handlers;
    {
      std::lock_guard lock(detail::stateMutex());
      if (state->status == Status::Destroyed) return;
      handlers = state->fullScreenEvents;
    }
    for (const FullScreenEvents& h : handlers)
      call(h);
  });
}

void AdsSystem::raiseBanner(const std::shared_ptr<AdState>& state,
                            std::function<void(const BannerEvents&)> call, double delay) {
  network_.post(delay, [state, call = std::move(call)] {
    std::vector<BannerEvents> handlers;
    {
      std::lock_guard lock(detail::stateMutex());
      if (state->status == Status::Destroyed) return;
      handlers = state->bannerEvents;
    }
    for (const BannerEvents& h : handlers)
      call(h);
  });
}

void AdsSystem::raiseImpression(const std::shared_ptr<AdState>& state, AdFormat format, int pick) {
  // The value is fixed now and carried in the task, so a reload during the delay cannot change
  // what is paid. Impression and paid share one task, which keeps them in that order for each
  // handler.
  const AdValue value{creative(format, pick).value, settings_.currencyCode};
  if (format == AdFormat::Banner) {
    raiseBanner(
        state,
        [value](const BannerEvents& h) {
          if (h.impression) h.impression();
          if (h.paid) h.paid(value);
        },
        kImpressionDelay);
    return;
  }
  raiseFullScreen(
      state,
      [value](const FullScreenEvents& h) {
        if (h.impression) h.impression();
        if (h.paid) h.paid(value);
      },
      kImpressionDelay);
}

// --- The frame step -----------------------------------------------------------------------------

void AdsSystem::runFrameStep() {
  network_.advanceClock(engine_.time().unscaledTime());
  followFullScreen(engine_.time().unscaledDeltaTime());
  chooseBanner();
  takePresses();
  layOut();
  if (lockstep_) network_.settle();
}

void AdsSystem::followFullScreen(float dt) {
  if (!showing_) return;
  bool gone;
  {
    std::lock_guard lock(detail::stateMutex());
    gone = showing_->state->status == Status::Destroyed;
  }
  // An ad destroyed while on screen just leaves it; no closed event is posted.
  if (gone) {
    showing_.reset();
    giveScreenBack();
    return;
  }
  showing_->elapsed += dt;
  if (showing_->format == AdFormat::Rewarded && !showing_->rewarded &&
      showing_->elapsed >= settings_.rewardedLength) {
    // Set before posting, so the reward is granted once however long the ad stays up.
    showing_->rewarded = true;
    const Creative& c = creative(AdFormat::Rewarded, showing_->creative);
    network_.post(0.0, [state = showing_->state, reward = Reward{c.rewardType, c.rewardAmount}] {
      std::function<void(const Reward&)> onReward;
      {
        std::lock_guard lock(detail::stateMutex());
        if (state->status == Status::Destroyed) return;
        onReward = state->onReward;
      }
      if (onReward) onReward(reward);
    });
  }
}

void AdsSystem::chooseBanner() {
  std::lock_guard lock(detail::stateMutex());
  std::erase_if(banners_, [](const auto& b) { return b->status == Status::Destroyed; });
  bannerShown_.reset();
  // The newest loaded banner is the one on top.
  for (auto it = banners_.rbegin(); it != banners_.rend(); ++it)
    if ((*it)->status == Status::Loaded) {
      bannerShown_ = *it;
      // A reload on the network's thread may change it: the frame keeps its own copy.
      bannerCreative_ = (*it)->creative;
      break;
    }
  // Each load counts as one impression when its banner is first chosen. When a reload takes loads
  // from 1 to 2, impressions still holds 1, so the event is raised and both become 2; later frames
  // find them equal.
  if (bannerShown_ && bannerShown_->impressions != bannerShown_->loads) {
    bannerShown_->impressions = bannerShown_->loads;
    raiseImpression(bannerShown_, AdFormat::Banner, bannerShown_->creative);
  }
}

// Presses are tested against screen_ as the last layOut() left it, which is what the player saw
// when pressing.
void AdsSystem::takePresses() {
  const Input& in = engine_.input();
  for (int i = 0; i < in.touchCount(); ++i)
    if (in.touch(i).phase == TouchPhase::Began) press(in.touch(i).position);
  // Touches raise the primary button too; a press must not count twice.
  if (in.getMouseButtonDown(0) && in.touchCount() == 0) press(in.mousePosition());
  if (in.getKeyDown(Key::Escape) && showing_ && screen_.fullScreen && screen_.fullScreen->closable)
    close();
}

void AdsSystem::press(Vec2 pixel) {
  if (showing_) {
    // A banner page opened by an earlier touch of this frame has no layout yet, so a second touch
    // is ignored.
    if (!screen_.fullScreen) return;
    if (screen_.fullScreen->closable && screen_.fullScreen->closeButton.contains(pixel)) {
      close();
    } else if (!showing_->clicked && showing_->format != AdFormat::Banner) {
      // Only the first press on a full-screen ad is a click. A banner's page raises none, since
      // the press that opened it was already counted.
      showing_->clicked = true;
      raiseFullScreen(showing_->state, [](const FullScreenEvents& h) {
        if (h.clicked) h.clicked();
      });
    }
    return;
  }
  if (bannerShown_ && screen_.banner && screen_.banner->rect.contains(pixel))
    openBannerPage(bannerShown_);
}

void AdsSystem::openBannerPage(const std::shared_ptr<AdState>& banner) {
  raiseBanner(banner, [](const BannerEvents& h) {
    if (h.clicked) h.clicked();
    if (h.opened) h.opened();
  });
  showing_ = Showing{banner, AdFormat::Banner, bannerCreative_};
  takeScreen();
}

void AdsSystem::close() {
  // Copied because the reset drops showing_'s hold on the state, which the events below still
  // need.
  const Showing shown = *showing_;
  showing_.reset();
  giveScreenBack();
  if (shown.format == AdFormat::Banner) {
    raiseBanner(shown.state, [](const BannerEvents& h) {
      if (h.closed) h.closed();
    });
    return;
  }
  {
    std::lock_guard lock(detail::stateMutex());
    // Only a showing ad becomes used; one destroyed by now must keep that status.
    if (shown.state->status == Status::Showing) shown.state->status = Status::Used;
  }
  raiseFullScreen(shown.state, [](const FullScreenEvents& h) {
    if (h.closed) h.closed();
  });
}

// Rebuilds screen_ from nothing, with y counted upwards. On a 1920 x 1080 screen a 320 x 50 dp
// banner is 960 x 150 pixels with its left edge at 480, and its bottom edge at 930 when placed at
// the top.
void AdsSystem::layOut() {
  const float w = static_cast<float>(engine_.input().screenWidth());
  const float h = static_cast<float>(engine_.input().screenHeight());
  const float dp = density();
  screen_.banner.reset();
  if (bannerShown_ && !showing_) {
    const Vec2 size{static_cast<float>(bannerShown_->size.width) * dp,
                    static_cast<float>(bannerShown_->size.height) * dp};
    const float left = std::round((w - size.x) * 0.5f);
    const float bottom = bannerShown_->position == AdPosition::Top ? h - size.y : 0.0f;
    screen_.banner =
        AdScreen::Banner{{{left, bottom}, {left + size.x, bottom + size.y}}, bannerCreative_};
  }
  screen_.fullScreen.reset();
  if (showing_) {
    // With a wait of 5 s and 2 s elapsed, secondsLeft is 3 and progress 0.4. A wait of 0 is
    // closable at once and skips the division.
    const float wait = countdown(showing_->format);
    const float button = kCloseButtonDp * dp, margin = kCloseMarginDp * dp;
    screen_.fullScreen = AdScreen::FullScreen{
        .format = showing_->format,
        .creative = showing_->creative,
        .rect = {{0.0f, 0.0f}, {w, h}},
        .closeButton = {{w - margin - button, h - margin - button}, {w - margin, h - margin}},
        .closable = showing_->elapsed >= wait,
        .secondsLeft = std::max(0.0f, wait - showing_->elapsed),
        .progress = wait > 0.0f ? std::min(showing_->elapsed / wait, 1.0f) : 1.0f,
        .rewarded = showing_->rewarded,
    };
  }
}

}  // namespace engine::ads
