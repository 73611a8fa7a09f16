#pragma once
// A loaded scene: owns its objects, keeps the per-frame lists of their components, and answers
// lookups by name, by path and by component type.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

  // --- Frame steps, called by the engine in its frame order ---
  void runStartHooks();
  void runUpdates();
  void runLateUpdates();
  void destroyPending();
  // Runs the creation hooks of a freshly built scene, before its first frame.
  void finishLoading();

 private:
  friend class GameObject;
  Component& attach(GameObject& owner, std::unique_ptr<Component> component,
                    const ComponentTraits& traits);
  void activeChanged(GameObject& object);
  void create(Component& component);
  void destroyNow(GameObject& object);
  void destroyNow(Component& component);
  void rootsChanged(GameObject& object);
  void compactLists();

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
};

template <class T>
T* Scene::findObjectOfType() const {
  for (const auto& o : objects_)
    if (o->activeInHierarchy())
      if (T* t = o->getComponent<T>()) return t;
  return nullptr;
}

}  // namespace engine
