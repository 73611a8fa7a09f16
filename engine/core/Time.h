#pragma once
// Frame time: scaled, unscaled and smoothed frame durations, the time scale, game time, real
// time since start-up and the frame count.
//
// Two clocks: real time (the caller passes each frame's measured duration and real time runs
// on a steady clock), or a fixed step for headless runs and tests. With a fixed step every
// time is derived from the frame count rather than summed, so it does not drift: 1/60 s steps
// reach 0.5 s at frame 30 exactly.

#include <chrono>
#include <cstdint>

namespace engine {

class Time {
 public:
  // fixedStep > 0: the fixed-step clock; 0: real time.
  explicit Time(double fixedStep = 0.0);

  // Scaled duration of this frame: min(real frame time, maximumDeltaTime) x timeScale (s).
  float deltaTime() const { return deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  // The real duration this frame was given (s), to the last bit: a recording of play keeps it
  // so that a replay runs the same frames.
  double realDeltaTime() const { return realDelta_; }
  // The scaled frame time, smoothed over recent frames (s); paused frames leave it as it was.
  float smoothDeltaTime() const { return smoothDeltaTime_; }

  // 1 is normal speed, 0 pauses game time. Negative or non-finite values are refused with
  // ArgumentError and the old value kept.
  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale);
  // Upper bound of one frame's real duration before scaling (s, > 0).
  float maximumDeltaTime() const { return maximumDeltaTime_; }
  void setMaximumDeltaTime(float seconds);

  // Scaled game time since the first frame began (s).
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  // Unscaled time that stands still while the game is paused (s): the clock sounds play on,
  // so that a sound paused with the game goes on where it stopped.
  double unpausedTime() const;
  // Real time since start-up (s): live on the real clock, the frame's start on the fixed one.
  // Runs on while the game is paused.
  double realtimeSinceStartup() const;
  // The frame being run: 1 in the first frame, 0 while a scene loads before it.
  int64_t frameCount() const { return frameCount_; }

  // While paused, game time stands still (the scaled frame time is 0) whatever the time scale,
  // which is kept for when the pause ends. The engine sets this between frames.
  bool paused() const { return paused_; }
  void setPaused(bool paused);

  bool isFixedStep() const { return fixedStep_ > 0.0; }
  double fixedStep() const { return fixedStep_; }

  // Frame step 1. `realDelta` is the real duration of the previous frame (s); ignored with a
  // fixed step.
  void beginFrame(double realDelta);

 private:
  void startSegment();

  double fixedStep_;
  float timeScale_ = 1.0f;
  bool paused_ = false;
  double pausedTime_ = 0.0;   // real clock: unscaled seconds spent paused
  int64_t pausedFrames_ = 0;  // fixed step: frames spent paused (times come from counts)
  float maximumDeltaTime_ = 1.0f / 3.0f;
  float deltaTime_ = 0.0f;
  float unscaledDeltaTime_ = 0.0f;
  double realDelta_ = 0.0;
  float smoothDeltaTime_ = 0.0f;
  double time_ = 0.0;
  double unscaledTime_ = 0.0;
  int64_t frameCount_ = 0;
  // Fixed step: game time = segmentTime_ + unpaused frames since segmentFrame_ x scaled step,
  // where a segment starts whenever the time scale or the maximum frame time changes.
  double segmentTime_ = 0.0;
  int64_t segmentFrame_ = 0;
  int64_t segmentPausedFrames_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace engine
