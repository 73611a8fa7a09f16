/*
 * Counts frames and real time, shows a rounded rate whenever updateInterval has passed, and shows
 * the mean of those rates whenever avgUpdateInterval has passed. onUpdate drives both: refreshRate
 * adds each rate to a sum that refreshAverage later consumes and clears.
 */
#include "shell/FPSCounter.h"

#include <fmt/format.h>

#include <iterator>

#include "engine/core/Errors.h"
#include "engine/loop/Engine.h"
#include "engine/math/Math.h"
#include "engine/reflection/Registration.h"

namespace {

[[maybe_unused]] const auto kRegistration =
    engine::registerComponent<FPSCounter>("FPSCounter", [](auto& t) {
      t.doc("Shows the current and the five-second average frame rate in two labels.");
      t.field("fpsText", &FPSCounter::fpsText).doc("The label that shows the current frame rate.");
      t.field("avgFpsText", &FPSCounter::avgFpsText)
          .doc("The label that shows the five-second average.");
      t.field("updateInterval", &FPSCounter::updateInterval).unit("s");
      t.field("avgUpdateInterval", &FPSCounter::avgUpdateInterval).unit("s");
    });

// Writes into the label's own string, whose capacity stays: a refresh allocates nothing.
template <class... Args>
void show(const engine::Ref<engine::Label>& ref, const char* field,
          fmt::format_string<Args...> format, Args&&... args) {
  engine::Label* l = ref.get();
  if (!l)
    throw engine::MissingReferenceError(
        fmt::format("The label {0} of FPSCounter is not set", field));
  l->text.clear();
  fmt::format_to(std::back_inserter(l->text), format, std::forward<Args>(args)...);
}

}  // namespace

void FPSCounter::onUpdate() {
  // Unscaled time keeps the rate true while the game is paused or slowed.
  const float dt = engine::time().unscaledDeltaTime();
  frameCount += 1;
  timePassed += dt;
  avgTimePassed += dt;
  // The rate goes first, so when both fall due in one frame the new rate is part of the average.
  if (timePassed >= updateInterval) refreshRate();
  if (avgTimePassed >= avgUpdateInterval) refreshAverage();
}

void FPSCounter::refreshRate() {
  // Divides by the time measured, not by updateInterval: 61 frames in 1.02 s give 59.8, shown as
  // 60.
  const int rate = engine::roundToEvenInt(static_cast<float>(frameCount) / timePassed);
  show(fpsText, "fpsText", "FPS: {0}", rate);
  frameCount = 0;
  timePassed = 0.0f;
  totalFPS += rate;
  updateCount += 1;
}

// The early return leaves avgTimePassed standing, so each later frame tries again until a rate
// arrives.
void FPSCounter::refreshAverage() {
  // With no rate shown yet there is nothing to average: the label waits for the first rate
  // rather than showing 0 / 0.
  if (updateCount == 0) return;
  // Each rounded rate weighs the same: 60, 58, 61, 60 and 59 sum to 298, and 298 / 5 = 59.6 shows
  // as 60.
  const int average = engine::roundToEvenInt(static_cast<float>(totalFPS) / updateCount);
  show(avgFpsText, "avgFpsText", "Avg FPS (5s): {0}", average);
  totalFPS = 0;
  updateCount = 0;
  avgTimePassed = 0.0f;
}
