/*
 * Recovers real frame durations from the engine's scaled clock, keeping the last two real-time
 * readings for when the time scale is 0.
 */
#include "util/Timekeeper.h"

#include "engine/loop/Engine.h"

namespace Quillmark::Helpers {

void Timekeeper::UpdateTime() {
  prevRealTime = thisRealTime;
  thisRealTime = static_cast<float>(engine::time().realtimeSinceStartup());
}

float Timekeeper::deltaTime() const {
  const engine::Time& t = engine::time();
  // Scale 0.5 with a scaled frame of 0.01 s gives 0.02 s; at 0 there is nothing to divide by.
  if (t.timeScale() > 0.0f) return t.deltaTime() / t.timeScale();
  return static_cast<float>(t.realtimeSinceStartup()) - prevRealTime;
}

}  // namespace Quillmark::Helpers
