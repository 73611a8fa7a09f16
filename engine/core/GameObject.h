#pragma once
// A scene object: name, tag, layer, active flag, a transform and its components.
// Objects are made and owned by their Scene; everything else holds Ref<GameObject>.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeName.h"

namespace engine {

class Component;
class Scene;
struct ComponentTraits;

class GameObject final : public Object {
 public:
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  // One of the 32 scene layers, 0..31 (OutOfRangeError otherwise).
  int layer() const { return layer_; }
  void setLayer(int layer);

  // Its own flag, and whether it and all its ancestors are active.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  // "Root/Child/Name".
  std::string path() const;
  // Marked for destruction at the end of this frame.
  bool destroying() const { return destroying_; }

  // --- Components ---
  // Creates a T on this object. A type marked kDisallowMultiple may appear once per object:
  // a second one is refused with ArgumentError.
  template <class T>
  T& addComponent();
  // Attaches a component made elsewhere (the scene loader's factories).
  Component& addComponent(std::unique_ptr<Component> component, const ComponentTraits& traits);

  // The first component of type T (or derived from it) on this object.
  template <class T>
  T* getComponent() const;
  // On this object, then its descendants depth-first, skipping inactive objects unless asked.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  // On this object, then its ancestors, skipping inactive objects unless asked.
  template <class T>
  T* getComponentInParent(bool includeInactive = false) const;
  template <class T>
  void getComponents(std::vector<T*>& out) const;
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Changes whenever a component is added to or freed from this object, so that a lookup of a
  // sibling component can be kept until then.
  uint32_t componentsVersion() const { return componentsVersion_; }

 private:
  friend class Scene;
  friend class Transform;
  GameObject(Scene& scene, std::string name);

  // Called after the parent or an active flag changed: recomputes activeInHierarchy below here
  // and lets the scene react (creation hooks of newly active components, routines ended).
  // parentChanged also tells the scene that the hierarchy's order changed.
  void parentChanged();
  void hierarchyChanged();
  void refreshActive(bool parentActive);
  void notifyActiveChanged();

  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const;

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  bool dead_ = false;                    // destroyed; freed once the frame's lists are compacted
  bool activeChangePending_ = false;     // flipped by refreshActive, consumed by the notification
  mutable uint32_t hierarchyOrder_ = 0;  // kept by Scene::hierarchyOrder
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  uint32_t componentsVersion_ = 0;
};

}  // namespace engine

#include "engine/core/Component.h"

namespace engine {

template <class T>
T& GameObject::addComponent() {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  static_assert(std::is_default_constructible_v<T>, "components are made from data: no arguments");
  if constexpr (DisallowsMultiple<T>) {
    for (const auto& c : components_)
      if (typeid(*c) == typeid(T))
        throw ArgumentError("'" + name_ + "' already has a " + typeName<T>() +
                            "; only one is allowed on an object");
  }
  static constexpr ComponentTraits traits = componentTraits<T>();
  return static_cast<T&>(addComponent(std::make_unique<T>(), traits));
}

template <class T>
T* GameObject::getComponent() const {
  for (const auto& c : components_)
    if (T* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = getComponent<T>()) return t;
  for (const Transform* c : transform_.children())
    if (T* t = c->gameObject().getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
T* GameObject::getComponentInParent(bool includeInactive) const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    const GameObject& o = t->gameObject();
    if (!includeInactive && !o.activeInHierarchy_) continue;
    if (T* found = o.getComponent<T>()) return found;
  }
  return nullptr;
}

template <class T>
void GameObject::getComponents(std::vector<T*>& out) const {
  out.clear();
  for (const auto& c : components_)
    if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

template <class T>
void GameObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  out.clear();
  collectInChildren(out, includeInactive);
}

template <class T>
void GameObject::collectInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (const auto& c : components_)
    if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  for (const Transform* c : transform_.children())
    c->gameObject().collectInChildren(out, includeInactive);
}

}  // namespace engine
