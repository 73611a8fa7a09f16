/*
 * Turns an object by a kick and lets it settle back to rest. A kick runs as a routine that writes
 * the rotation once a frame until its time is up, while the late update keeps pulling the same
 * local rotation towards the identity.
 */
#include "camera/StabilizeKickback.h"

#include "engine/core/Transform.h"
#include "engine/loop/Engine.h"
#include "engine/reflection/Registration.h"

namespace Umbral::Player {

const engine::ComponentType* const StabilizeKickback::kRegistration =
    engine::registerComponent<StabilizeKickback>("StabilizeKickback", [](auto& t) {
      t.doc(
          "A kickback holder of the camera rig: eases its object's local rotation back to rest "
          "after every kick.");
      t.field("returnSpeed", &StabilizeKickback::returnSpeed).range(0, 1000).unit("1/s");
      t.operation("ApplyKickback", &StabilizeKickback::ApplyKickback);
    });

void StabilizeKickback::ApplyKickback(engine::Vec3 offset, float time, float speed) {
  returnSpeed = speed;
  startRoutine(StartKickback(offset, time));
}

// On scaled time: a paused game holds the kick where it is.
void StabilizeKickback::onLateUpdate() {
  engine::Transform& t = transform();
  t.setLocalRotation(engine::slerp(t.localRotation(), engine::kIdentity,
                                   engine::time().deltaTime() * returnSpeed));
}

engine::Routine StabilizeKickback::StartKickback(engine::Vec3 offset, float time) {
  const engine::Quat s = transform().localRotation();
  // Multiplying on the right applies the kick about the object's own axes as they stand at the
  // start.
  const engine::Quat e = s * engine::quatFromEuler(-offset);
  float t = 0;
  for (;;) {
    // No time at all reaches the end at once, rather than dividing by zero.
    t = time > 0 ? t + engine::time().deltaTime() / time : 1;
    // Blended from the fixed ends s and e, so the late update's pull between two steps does not
    // add up during the kick.
    transform().setLocalRotation(engine::slerp(s, e, t));
    co_await engine::NextFrame{};
    if (t >= 1) break;
  }
}

}  // namespace Umbral::Player
