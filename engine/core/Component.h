#pragma once
// The base of every behaviour attached to a scene object.
//
// The engine calls the hooks over a component's life in this order: onCreate once its object
// is active (for a loaded scene, every creation hook runs before any first frame); onStart
// before its first update; onUpdate every frame; onLateUpdate after all updates; onDestroy
// when it or its object is destroyed. Updates run only while the component is enabled and its
// object active in the hierarchy. Every hook runs inside the engine's error guard.

#include <cstdint>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Collider;
struct ControllerHit;

class Component : public Object {
 public:
  Component() = default;

  // --- Hooks (do nothing by default) ---
  virtual void onCreate() {}
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onLateUpdate() {}
  virtual void onDestroy() {}
  // The component became active and enabled, or stopped being so (by its enabled flag or its
  // object's activation), after its creation hook.
  virtual void onEnable() {}
  virtual void onDisable() {}
  // Physics: a capsule mover on this object touched something during its move (called inside
  // the move, once per touched collider); a trigger overlap began, goes on, or ended (called
  // at the physics step on the components of both objects).
  virtual void onControllerHit(const ControllerHit& /*hit*/) {}
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerStay(Collider& /*other*/) {}
  virtual void onTriggerExit(Collider& /*other*/) {}

  // --- The object it is attached to (valid from onCreate on, not in a constructor) ---
  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  template <class T>
  T* getComponent() const;
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent(bool includeInactive = false) const;

  // --- Timed routines owned by this component ---
  // Runs the routine's first step inside this call. The routine ends when its body returns,
  // when it is stopped, or when this component's object is destroyed or deactivated.
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

  // Marks the component or an object for destruction at the end of the frame.
  void destroy(Component& component) const;
  void destroy(GameObject& object) const;

 private:
  friend class GameObject;
  friend class Scene;

  GameObject* gameObject_ = nullptr;
  // What every frame's updates read, then the rest packed so that a component stays small.
  bool enabled_ = true;
  bool objectActive_ = true;     // mirrors gameObject_->activeInHierarchy() for the frame lists
  bool started_ = false;         // onStart has run
  bool created_ : 1 = false;     // onCreate has run
  bool destroying_ : 1 = false;  // marked for destruction at the end of the frame
  bool dead_ : 1 = false;        // destroyed; freed once the frame's lists are compacted
  uint32_t addedOrder_ = 0;      // the scene's count of components added, when this one was
};

// Which per-frame lists a component type joins, worked out from its overrides at compile time
// so that components without an update cost nothing per frame.
struct ComponentTraits {
  bool hasUpdate = false;
  bool hasLateUpdate = false;
  bool disallowMultiple = false;
};

template <class T>
concept DisallowsMultiple = requires {
  requires T::kDisallowMultiple;
};

template <class T>
constexpr ComponentTraits componentTraits() {
  static_assert(std::is_base_of_v<Component, T>);
  return {
      .hasUpdate = !std::is_same_v<decltype(&T::onUpdate), void (Component::*)()>,
      .hasLateUpdate = !std::is_same_v<decltype(&T::onLateUpdate), void (Component::*)()>,
      .disallowMultiple = DisallowsMultiple<T>,
  };
}

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {

template <class T>
T* Component::getComponent() const {
  return gameObject_->getComponent<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
  return gameObject_->getComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::getComponentInParent(bool includeInactive) const {
  return gameObject_->getComponentInParent<T>(includeInactive);
}

}  // namespace engine
