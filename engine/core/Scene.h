#pragma once
// A loaded scene: owns its objects, keeps the per-frame lists of their components and a set of
// the components of each type that subsystems ask for, and answers lookups by name, by path and
// by component type.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ComponentSet.h"
#include "engine/core/GameObject.h"

namespace engine {

class Engine;
class RoutineScheduler;

class Scene {
 public:
  // `routines` runs the routines of the scene's components; `engine` is the one that owns it.
  Scene(Engine& engine, RoutineScheduler& routines, std::string name);
  // Unloading: every object is destroyed at once, with its destruction hooks and routines.
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  Engine& engine() const { return *engine_; }
  RoutineScheduler& routines() const { return *routines_; }

  // A new active object at the origin, at the root or under `parent`.
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // Destruction is deferred to the end of the frame (children and components go with the
  // object). Outside a frame it happens at the next frame's end.
  void destroy(GameObject& object);
  void destroy(Component& component);

  // --- Lookups ---
  // "Player/CameraHolder": names from a root object down; inactive objects are found too.
  GameObject* findByPath(std::string_view path) const;
  // The first active object with this name, in creation order.
  GameObject* findByName(std::string_view name) const;
  // The first component of type T, or derived from it, on an active object.
  template <class T>
  T* findObjectOfType() const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  size_t objectCount() const { return objects_.size(); }

  // --- What subsystems walk ---
  // Every component of type T (or derived from it) that has not been destroyed, in the order
  // they were added (engine/core/ComponentSet.h). Made on the first request, kept up to date
  // as components come and go.
  template <class T>
  const ComponentSet<T>& componentSet() const;
  // Changes whenever an object is created, moves to another parent or leaves the scene: the
  // order of a walk over the hierarchy, which caches of that order compare.
  uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  // The object's place in a depth-first walk over the roots (a parent before its children, an
  // earlier sibling and its descendants before a later one), for sorting what the hierarchy
  // orders. Numbered afresh after the hierarchy changed, on the first request.
  uint32_t hierarchyOrder(const GameObject& object) const;

  // --- Frame steps, called by the engine in its frame order ---
  void runStartHooks();
  void runUpdates();
  void runLateUpdates();
  void destroyPending() {
    if (!pendingObjects_.empty() || !pendingComponents_.empty()) destroyQueued();
  }
  // Runs the creation hooks of a freshly built scene, before its first frame.
  void finishLoading();

 private:
  friend class GameObject;
  Component& attach(GameObject& owner, std::unique_ptr<Component> component,
                    const ComponentTraits& traits);
  void activeChanged(GameObject& object);
  void create(Component& component);
  void destroyQueued();
  void destroyNow(GameObject& object);
  void destroyNow(Component& component);
  void parentChanged(GameObject& object);
  void compactLists();
  void numberHierarchy() const;
  static uint32_t numberFrom(const GameObject& object, uint32_t next);
  const ComponentSetBase& addSet(size_t index, std::unique_ptr<ComponentSetBase> set) const;

  Engine* engine_;
  RoutineScheduler* routines_;
  std::string name_;
  bool loading_ = true;
  bool unloading_ = false;
  std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
  std::vector<GameObject*> roots_;

  // Per-frame lists in the order components were added; destroyed entries are compacted out
  // at the end of the frame.
  std::vector<Component*> startQueue_;
  std::vector<Component*> updates_;
  std::vector<Component*> lateUpdates_;
  std::vector<Component*> createOrder_;  // for the creation hooks of a loaded scene
  std::vector<GameObject*> pendingObjects_;
  std::vector<Component*> pendingComponents_;
  bool listsDirty_ = false;

  uint32_t addedComponents_ = 0;  // numbers components in the order they were added
  uint64_t hierarchyVersion_ = firstVersion();
  // By detail::componentSetIndex<T>(); empty where no one has asked for that type here.
  mutable std::vector<std::unique_ptr<ComponentSetBase>> sets_;
  mutable uint64_t numberedVersion_ = 0;  // the hierarchy version hierarchyOrder numbered
};

template <class T>
const ComponentSet<T>& Scene::componentSet() const {
  static_assert(std::is_base_of_v<Component, T>, "sets hold components");
  const size_t index = detail::componentSetIndex<T>();
  if (index < sets_.size() && sets_[index])
    return static_cast<const ComponentSet<T>&>(*sets_[index]);
  return static_cast<const ComponentSet<T>&>(addSet(index, std::make_unique<ComponentSet<T>>()));
}

template <class T>
T* Scene::findObjectOfType() const {
  for (const auto& o : objects_)
    if (o->activeInHierarchy())
      if (T* t = o->getComponent<T>()) return t;
  return nullptr;
}

}  // namespace engine
