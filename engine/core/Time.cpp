#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Errors.h"

namespace engine {

namespace {
// Weight of the newest frame in the smoothed frame time.
constexpr float kSmoothing = 0.2f;
}  // namespace

Time::Time(double fixedStep) : fixedStep_(fixedStep) {
  if (!(fixedStep >= 0.0) || !std::isfinite(fixedStep))
    throw ArgumentError("The fixed step must be a finite number of seconds >= 0, not " +
                        std::to_string(fixedStep));
}

void Time::setTimeScale(float scale) {
  if (!(scale >= 0.0f) || !std::isfinite(scale))
    throw ArgumentError("The time scale must be finite and >= 0, not " + std::to_string(scale));
  startSegment();
  timeScale_ = scale;
}

void Time::setMaximumDeltaTime(float seconds) {
  if (!(seconds > 0.0f) || !std::isfinite(seconds))
    throw ArgumentError("The maximum frame time must be finite and > 0, not " +
                        std::to_string(seconds));
  startSegment();
  maximumDeltaTime_ = seconds;
}

void Time::setPaused(bool paused) {
  // No new segment: paused frames are left out of the segment's count instead, so game time
  // after a pause is the very number it would have been without it.
  paused_ = paused;
}

void Time::startSegment() {
  segmentTime_ = time_;
  segmentFrame_ = frameCount_;
  segmentPausedFrames_ = 0;
}

double Time::realtimeSinceStartup() const {
  if (isFixedStep()) return static_cast<double>(frameCount_) * fixedStep_;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double Time::unpausedTime() const {
  if (isFixedStep()) return static_cast<double>(frameCount_ - pausedFrames_) * fixedStep_;
  return unscaledTime_ - pausedTime_;
}

void Time::beginFrame(double realDelta) {
  ++frameCount_;
  if (isFixedStep()) realDelta = fixedStep_;
  realDelta = std::max(realDelta, 0.0);
  const double clamped = std::min(realDelta, static_cast<double>(maximumDeltaTime_));
  const double scaled = paused_ ? 0.0 : clamped * timeScale_;

  realDelta_ = realDelta;
  unscaledDeltaTime_ = static_cast<float>(realDelta);
  deltaTime_ = static_cast<float>(scaled);
  if (paused_) {
    pausedTime_ += realDelta;
    ++pausedFrames_;
    ++segmentPausedFrames_;
  }
  if (isFixedStep()) {
    unscaledTime_ = static_cast<double>(frameCount_) * fixedStep_;
    const int64_t played = frameCount_ - segmentFrame_ - segmentPausedFrames_;
    time_ = segmentTime_ + static_cast<double>(played) * clamped * timeScale_;
  } else {
    unscaledTime_ += realDelta;
    time_ += scaled;
  }
  // A paused frame is no frame of the game: the smoothed time keeps the game's pace, so the
  // game does not start again as if it had run slowly.
  if (paused_) return;
  smoothDeltaTime_ = frameCount_ == 1
                         ? deltaTime_
                         : smoothDeltaTime_ + (deltaTime_ - smoothDeltaTime_) * kSmoothing;
}

}  // namespace engine
