/*
 * Forwards a component's calls to its object and that object's scene, so they need the object
 * attached first. Routines are started under the component's handle, which is how
 * stopAllRoutines() finds them.
 */
#include "engine/core/Component.h"

#include "engine/core/Scene.h"

namespace engine {

Transform& Component::transform() const {
  return gameObject_->transform();
}

Scene& Component::scene() const {
  return gameObject_->scene();
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The new flag is kept even when no hook may run yet, as before onCreate or on an inactive
  // object.
  if (!created_ || !objectActive_ || dead_) return;
  callGuarded([this, enabled] { enabled ? onEnable() : onDisable(); });
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && objectActive_;
}

RoutineId Component::startRoutine(Routine routine) {
  if (!gameObject_->activeInHierarchy())
    throw ArgumentError("A routine cannot start on '" + gameObject_->name() +
                        "' while the object is inactive");
  return scene().routines().start(std::move(routine), handle());
}

void Component::stopRoutine(RoutineId id) {
  scene().routines().stop(id);
}

void Component::stopAllRoutines() {
  scene().routines().stopAll(handle());
}

void Component::destroy(Component& component) const {
  // Uses the scene of the component being destroyed, not of the caller.
  component.scene().destroy(component);
}

void Component::destroy(GameObject& object) const {
  object.scene().destroy(object);
}

}  // namespace engine
