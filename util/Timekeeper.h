#pragma once
// The real duration of a frame, whatever the game's time scale, so that the view keeps
// turning and smoothing at normal speed while the game is slowed or paused.

namespace Quillmark::Helpers {

class Timekeeper {
 public:
  // Call once per frame, at the start of the owner's update, before reading deltaTime.
  void UpdateTime();
  // Seconds: the frame time divided by the time scale; at time scale 0, the real time since
  // the update before the latest one.
  float deltaTime() const;

 private:
  float prevRealTime = 0;  // real time since start-up at the update before the latest one (s)
  float thisRealTime = 0;  // real time since start-up at the latest update (s)
};

}  // namespace Quillmark::Helpers
