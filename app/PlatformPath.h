#pragma once
// The demo's moving platforms: moves its object along waypoints at a steady speed, by its
// local position. A kinematic body on the object makes it geometry that carries the players
// standing on it and pushes those in its way: the elevator goes back and forth between its
// floors, pausing at each, and each pallet of the walkway runs its length and starts again.

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace app {

class PlatformPath : public engine::Component {
 public:
  enum class Mode : uint8_t {
    BackAndForth,  // to the last waypoint and back, pausing at both ends
    Loop,          // round the waypoints, the last joined to the first
    Restart,       // to the last, then at once from the first again (for a hidden return)
  };

  // --- Designer fields ---
  std::vector<engine::Vec3> waypoints;  // local positions (m); a path needs two or more
  float speed = 1.0f;                   // m/s along the path
  Mode mode = Mode::BackAndForth;
  float pause = 0.0f;  // s at each end, back and forth: first at the start, then at the far end
  float phase = 0.0f;  // s into the path's cycle at the first frame

  void onStart() override;
  void onUpdate() override;

  // Where the object is `seconds` into the cycle (local position), and how long a cycle takes.
  engine::Vec3 positionAt(double seconds) const;
  double cycle() const;

 private:
  float length() const;  // m along the waypoints, the closing leg of a loop included
  engine::Vec3 along(float distance) const;

  double startTime_ = 0;
  bool usable_ = false;
};

}  // namespace app
