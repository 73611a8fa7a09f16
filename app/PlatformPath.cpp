/*
 * Registers the platform component with the engine's reflection, and computes its position from
 * elapsed time rather than by adding up steps, so uneven frames cause no drift. onStart fixes the
 * start time and decides whether the path can be followed; onUpdate then turns the time into a
 * distance, which along() walks leg by leg into a point. Nothing but the start time and that
 * verdict is kept between frames.
 */
#include "app/PlatformPath.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/reflection/Registration.h"

namespace app {
namespace {

[[maybe_unused]] const bool kModes = engine::registerEnum<PlatformPath::Mode>(
    "PlatformPathMode", {{"BackAndForth", PlatformPath::Mode::BackAndForth},
                         {"Loop", PlatformPath::Mode::Loop},
                         {"Restart", PlatformPath::Mode::Restart}});

[[maybe_unused]] const auto kPlatformPath =
    engine::registerComponent<PlatformPath>("PlatformPath", [](auto& t) {
      t.doc(
           "The demo's moving platforms: moves its object along waypoints at a steady speed; a "
           "kinematic body beside it carries the player.")
          .exampleOnly();

      t.field("waypoints", &PlatformPath::waypoints).unit("m");
      t.field("speed", &PlatformPath::speed).range(0, 1000).unit("m/s");
      t.field("mode", &PlatformPath::mode);
      t.field("pause", &PlatformPath::pause).range(0, 1e6).unit("s");
      t.field("phase", &PlatformPath::phase).range(0, 1e6).unit("s");
    });

}  // namespace

void PlatformPath::onStart() {
  startTime_ = engine::time().time();
  usable_ = waypoints.size() >= 2 && speed > 0 && length() > 0;
  if (!usable_)
    engine::log().error(
        "ArgumentError: The platform path on '{}' stays put: it needs two or more distinct "
        "waypoints and a speed > 0",
        gameObject().path());
}

void PlatformPath::onUpdate() {
  if (usable_) transform().setLocalPosition(positionAt(engine::time().time() - startTime_));
}

float PlatformPath::length() const {
  float sum = 0;
  for (size_t i = 1; i < waypoints.size(); ++i)
    sum += glm::length(waypoints[i] - waypoints[i - 1]);
  if (mode == Mode::Loop && waypoints.size() > 1)
    sum += glm::length(waypoints.front() - waypoints.back());
  return sum;
}

double PlatformPath::cycle() const {
  const double travel = length() / speed;
  return mode == Mode::BackAndForth ? 2 * (travel + pause) : travel;
}

engine::Vec3 PlatformPath::along(float distance) const {
  // The count is unsigned, so an empty path would wrap to a huge number here; positionAt returns
  // before that.
  const size_t legs = mode == Mode::Loop ? waypoints.size() : waypoints.size() - 1;
  for (size_t i = 0; i < legs; ++i) {
    const engine::Vec3 a = waypoints[i], b = waypoints[(i + 1) % waypoints.size()];
    const float leg = glm::length(b - a);
    // With legs of 4 m and 3 m, a distance of 5 leaves 1 after the first, so the point lies a
    // third along the second. A zero-length leg yields its start instead of dividing by zero.
    if (distance <= leg) return leg > 0 ? a + (b - a) * (distance / leg) : a;
    distance -= leg;
  }
  // Reached when rounding leaves a distance just past the last leg.
  return mode == Mode::Loop ? waypoints.front() : waypoints.back();
}

engine::Vec3 PlatformPath::positionAt(double seconds) const {
  if (waypoints.empty()) return transform().localPosition();
  if (waypoints.size() < 2 || !(speed > 0)) return waypoints.front();
  const double period = cycle();
  if (!(period > 0)) return waypoints.front();
  // Wraps the time into one cycle, from 0 up to but not including the period; a negative time
  // counts as 0.
  const double t = std::fmod(std::max(0.0, seconds + phase), period);
  if (mode != Mode::BackAndForth) return along(static_cast<float>(t * speed));
  // Paused at the first waypoint, out to the last, paused there, and back.
  const double travel = length() / speed;
  const float full = length();
  if (t < pause) return waypoints.front();
  if (t < pause + travel) return along(static_cast<float>((t - pause) * speed));
  if (t < 2 * pause + travel) return waypoints.back();
  // For 6 m at 2 m/s with 1 s pauses the cycle is 8 s: t = 2 gives 2 m out, and t = 6 gives 6 - (6
  // - 5) * 2 = 4 m from the start.
  return along(full - static_cast<float>((t - 2 * pause - travel) * speed));
}

}  // namespace app
