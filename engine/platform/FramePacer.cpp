/*
 * Measures each frame from start to start and, while a target rate is set, sleeps until a deadline
 * that advances by one interval per frame.
 */
#include "engine/platform/FramePacer.h"

#include <chrono>
#include <thread>

namespace engine {

namespace {
using Seconds = std::chrono::duration<double>;
}

double SteadyPacerClock::now() {
  return Seconds(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SteadyPacerClock::sleepUntil(double deadline) {
  const auto at = std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(Seconds(deadline)));
  std::this_thread::sleep_until(at);
}

FramePacer::FramePacer(PacerClock& clock) : clock_(clock) {
  frameStart_ = clock_.now();
  deadline_ = frameStart_;
}

void FramePacer::setTargetFrameRate(int rate) {
  if (rate < 1) rate = -1;
  if (rate == rate_) return;
  rate_ = rate;
  interval_ = rate > 0 ? 1.0 / rate : 0.0;
  // At a rate of 50, a frame that began at 10.00 s becomes due at 10.02 s.
  deadline_ = frameStart_ + interval_;
}

double FramePacer::finishFrame() {
  double now = clock_.now();
  if (interval_ > 0.0) {
    if (now - deadline_ > interval_) {
      // More than a frame behind (a stall, a breakpoint, a slow load): start afresh from now.
      deadline_ = now;
    } else if (now < deadline_) {
      clock_.sleepUntil(deadline_);
      // Read again so that the duration includes the wait and any overshoot.
      now = clock_.now();
    }
  }
  const double duration = now - frameStart_;
  frameStart_ = now;
  // A frame due at 10.02 that ends at 10.03 still leaves the next due at 10.04.
  deadline_ = interval_ > 0.0 ? deadline_ + interval_ : now;
  return duration;
}

}  // namespace engine
