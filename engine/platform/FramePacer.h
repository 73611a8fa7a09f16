#pragma once
// The pace of frames in a window. With a target frame rate each frame starts at an absolute
// deadline, the previous deadline plus one interval, so rounding and sleep overshoot never add
// up into drift; a frame that ends more than a whole interval late gives up the lost time and
// starts the schedule again from now, rather than rushing a burst of frames to catch up.
// Without a target the pacer only measures: the buffer swap waits for the display instead.

#include <cstdint>

namespace engine {

// Seconds on a monotonic clock, and a way to wait for one of them. Tests pass a clock of their
// own that moves only when told to.
class PacerClock {
 public:
  virtual ~PacerClock() = default;
  virtual double now() = 0;
  // Returns at `deadline` or soon after; at once when it has passed.
  virtual void sleepUntil(double deadline) = 0;
};

// The steady clock of the process, sleeping the thread.
class SteadyPacerClock final : public PacerClock {
 public:
  double now() override;
  void sleepUntil(double deadline) override;
};

class FramePacer {
 public:
  // Starts the first frame now, unpaced.
  explicit FramePacer(PacerClock& clock);

  // Frames per second; below 1 leaves the pace to the display. A new rate takes effect from the
  // start of the frame in progress: its deadline is that start plus the new interval.
  void setTargetFrameRate(int rate);
  int targetFrameRate() const { return rate_; }
  bool paced() const { return interval_ > 0.0; }

  // Called when a frame's work (and its buffer swap) is done: waits for the next deadline when
  // paced, starts the next frame and returns the real duration of the frame just ended, start to
  // start (s).
  double finishFrame();

  // When the frame in progress started, and when the next one is due (its start when unpaced).
  double frameStart() const { return frameStart_; }
  double nextDeadline() const { return deadline_; }

 private:
  PacerClock& clock_;
  int rate_ = -1;
  double interval_ = 0.0;  // s; 0 when unpaced
  double frameStart_ = 0.0;
  double deadline_ = 0.0;
};

}  // namespace engine
